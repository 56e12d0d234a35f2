/*
 * Declares a final Desktop whose overrides cover file and folder choice, blocking and modeless
 * messages, questions, clipboard, URLs, modal runs, screen area and settings; the only state it
 * adds is a list of guarded message-box pointers.
 */
#pragma once
// QtDesktop: the real desktop, through Qt's dialogs, message boxes, clipboard and browser.
#include <QPointer>
#include <vector>

#include "ui/desktop.h"

// A forward declaration is enough for the QPointer member; the full type is needed only where the
// boxes are built.
class QMessageBox;

namespace quorvan::ui {

class QtDesktop final : public Desktop {
 public:
  ~QtDesktop() override;

  std::optional<QString> chooseFile(QWidget* owner, const FileDialogSpec& request) override;
  QStringList chooseFiles(QWidget* owner, const QString& title, const QString& filter,
                          const QString& folder) override;
  QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override;
  void showMessage(QWidget* owner, const QString& text, MessageIcon icon) override;
  void showModelessMessage(QWidget* owner, const QString& text, MessageIcon icon,
                           std::function<void()> dismissed, const MessageAction& action) override;
  void dismissAll() override;
  bool askYesNo(QWidget* owner, const QString& text, Answer preselected) override;
  void setClipboardText(const QString& text) override;
  bool openUrl(const QString& url) override;
  void runModal(QDialog& dialog) override;
  QRect availableArea(QWidget* owner) override;
  QVariant setting(const QString& key) override;
  void setSetting(const QString& key, const QVariant& value) override;

 private:
  // QPointer clears itself when its box is destroyed, so an entry may read as null later and must
  // be checked before use.
  std::vector<QPointer<QMessageBox>> open_;
};

// The title of every message box.
QString messageTitle();

}  // namespace quorvan::ui
