#pragma once
// Desktop: the window's one way to the user's desktop: file and folder dialogs, message boxes,
// the question before closing, the clipboard, the web browser and modal windows.
//
// The program uses QtDesktop; tests put a scripted one in its place to choose files, press
// OK or Yes, and read what was shown. Window thread only.
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/job_host.h"

class QDialog;
class QWidget;

namespace quorvan::ui {

// The answer a question offers when the user just presses Enter.
enum class Answer { Yes, No };

// The state of the window's shared file dialog for one opening: open or save, the filter in
// Qt's form ("文本文件 .txt (*.txt)"), the file name it offers, and the folder it starts in when
// it offers none (empty: the home folder).
struct FileDialogSpec {
  bool save = false;
  QString filter;
  QString fileName;
  QString folder;
};

// A button a message offers besides OK: its caption, and what a press does before the message
// closes. None when `label` is empty.
struct MessageAction {
  QString label;
  std::function<void()> run;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // A modal file dialog; the chosen path, or nothing when cancelled. An open dialog accepts
  // the name of a file that does not exist; a save dialog asks nothing about an existing file
  // (the window asks, once it knows the name it will write).
  virtual std::optional<QString> chooseFile(QWidget* owner, const FileDialogSpec& request) = 0;
  // A modal dialog for several existing files, starting in `folder` (empty: the home folder);
  // the paths in the dialog's order (empty: cancel).
  virtual QStringList chooseFiles(QWidget* owner, const QString& title, const QString& filter,
                                  const QString& folder) = 0;
  // A modal folder dialog; the chosen folder, or the empty text when cancelled.
  virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& start) = 0;

  // A message that blocks the window until it is dismissed.
  virtual void showMessage(QWidget* owner, const QString& text, MessageIcon icon) = 0;
  // A message that leaves the window usable but stays above its owner; several may be open.
  // `dismissed` runs once, when the user closes it or when dismissAll() takes it away. `action`,
  // when it has a label, is a second button beside OK.
  virtual void showModelessMessage(QWidget* owner, const QString& text, MessageIcon icon,
                                   std::function<void()> dismissed,
                                   const MessageAction& action) = 0;
  // Closes every modeless message still open (the program is ending).
  virtual void dismissAll() = 0;
  // A Yes / No question; true for Yes. `preselected` is the answer Enter gives.
  virtual bool askYesNo(QWidget* owner, const QString& text, Answer preselected) = 0;

  virtual void setClipboardText(const QString& text) = 0;
  // False when nothing on the desktop could open it (no browser or file manager).
  virtual bool openUrl(const QString& url) = 0;
  // Shows the dialog modally and returns when it is closed.
  virtual void runModal(QDialog& dialog) = 0;

  // The part of the screen a window of `owner`'s may take, in Qt's (scaled) pixels: the
  // screen without the desktop's panels.
  virtual QRect availableArea(QWidget* owner) = 0;
  // What the program remembers from one run to the next, by key; a null value when nothing is.
  virtual QVariant setting(const QString& key) = 0;
  virtual void setSetting(const QString& key, const QVariant& value) = 0;
};

}  // namespace quorvan::ui
