#pragma once
// MainWindow: the program's window. The list of the working lines, the progress bar, the
// operation group with its nineteen radio buttons, and the settings pages; the list's context
// menu; the window's side of JobHost.
//
// Glue only: the operations are the engine's job bodies, started through startJob and
// dispatchOperation; the window gives them their settings by form name. Every control's
// object name is its form name. Window thread only, except host(), which jobs call from theirs.
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/engine_state.h"
#include "core/undo_history.h"
#include "ui/window_host.h"
#include "ui/window_layout.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QLineEdit;

namespace quorvan::ui {

class Desktop;
class VirtualList;

class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  // `state` and `desktop` must outlive the window. The window waits, when it goes, until every
  // job it started has returned.
  MainWindow(EngineState& state, Desktop& desktop);
  ~MainWindow() override;

  WindowHost& host() { return *host_; }
  VirtualList& listView() { return *list_; }
  QMenu& listMenu() { return *menu_; }
  // The control with this form name, or nullptr.
  QWidget* control(std::string_view formName) const;
  template <class Widget>
  Widget* control(std::string_view formName) const {
    return qobject_cast<Widget*>(control(formName));
  }
  int currentPage() const;
  // The undo steps kept (tests replace its memory gauge); the line of status below the settings.
  UndoHistory& history() { return history_; }
  QString statusText() const;

  void showSettingsPage(int page);
  // The "打开" buttons: each asks for what it browses for and fills its box.
  void chooseForBox(Browse browse, std::string_view targetBox);
  void chooseTextFile(std::string_view targetBox);
  void chooseTextFiles(std::string_view targetBox);
  void chooseFolder(std::string_view targetBox);
  void onCustomPrefixToggled(bool ticked);
  void onProgressTimer();
  // "开始处理": keeps what undoing the checked operation needs, then dispatches it.
  void startOperation();
  // "撤销" and "重做" (Ctrl+Z, Ctrl+Y): the lines as they were before the last step, or after
  // the step last undone. Not while a job runs.
  void undo();
  void redo();
  // Imports the file as "导入" does when the user chooses it, message included (a file named
  // on the command line, a file dropped on the list); false while a job runs.
  bool importFile(const QString& path);

  // The context menu and its commands. The menu opens at the mouse on a right click and at the
  // selected row from the keyboard.
  void showListMenu();
  void showListMenuAtSelection();
  void deleteSelectedLine();
  void copySelectedLine();
  void showFilterPage();
  void clearLines();
  void openDownloadPage();
  void showAbout();

 signals:
  // The user confirmed closing; the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Side;
  // Which file a running job writes, for the question asked before closing.
  enum class Writing { Nothing, Export, RemovedLines, Split };

  // Undo or redo: `step` of the history on the lines, `done` shown when it changed them.
  void stepThroughHistory(bool (UndoHistory::*step)(LineStore&), const QString& done);
  void buildControls();
  void buildListView();
  void buildMenu();
  void chainTabOrder();
  QWidget* makeControl(QWidget* parent, const ControlSpec& placed);
  void remember(QWidget* widget, std::string_view formName);
  bool startFileJob(size_t index);
  // The shared file dialog "通用对话框1": its state persists from one use to the next. With
  // `answer`, that is the name chosen, and no dialog shows.
  std::optional<Text> runFileDialog(const FileDialogRequest& request,
                                    std::optional<QString> answer = std::nullopt);
  // Whether the chosen save target may be replaced: asks the user when it exists.
  bool mayReplace(const Text& path);
  void refuse(const QString& text);
  // Places the controls for the window's size: the list (and the progress bar's width) takes
  // what the window has beyond its own size, or gives it up; the settings keep their layout.
  void layoutControls();
  // The size the window opens at: the remembered one, or its own, as far as the screen has room.
  void sizeToScreen();
  // Shrinks and moves a shown window whose frame would reach beyond the screen's free area.
  void keepOnScreen();
  void keepUndo(StepKind kind);
  // A job took (false) or gave back (true) the controls.
  void onJobControls(bool enabled);
  void updateActions();
  void updateTitle();
  void showStatus(const QString& text);
  void showLines();
  // The folder of the file last imported or exported, remembered across runs.
  QString dataFolder();
  void rememberDataFile(const QString& path);
  // Whether the split may go ahead over parts that exist: asks the user when some do.
  bool mayReplaceParts();
  QString closeQuestion() const;

  struct FileDialogState {
    bool save = false;
    Text filter;            // GBK, "description|pattern" pairs
    Text defaultExtension;  // without the dot
    QString fileName;       // the name chosen last
  };

  EngineState& state_;
  Desktop& desktop_;
  std::map<std::string, QWidget*, std::less<>> controls_;
  VirtualList* list_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QStackedWidget* settingsTabs_ = nullptr;
  QMenu* menu_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* remove_ = nullptr;
  QAction* clear_ = nullptr;
  UndoHistory history_;
  Writing writing_ = Writing::Nothing;
  QString writeTarget_;  // the file (or folder) it writes, as shown
  bool keptOnScreen_ = false;
  QTimer* timer_ = nullptr;  // "时钟1"
  FileDialogState dialog_;
  // The answer importFile gives to the import job's file dialog.
  std::optional<QString> pendingImport_;
  bool closing_ = false;
  std::unique_ptr<Side> side_;
  // Last, so that it goes first: it waits for the running jobs before anything else goes.
  std::unique_ptr<WindowHost> host_;
};

}  // namespace quorvan::ui
