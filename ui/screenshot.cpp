/*
 * Renders the main window to a PNG with nobody at the screen. A Desktop that answers every dialog
 * at once hands the import button the input file, and a loop pumps events until the import has
 * reported and the job gate is idle. Then the delimiter, the requested page's operation, a column
 * and a row are set, the progress timer is given time, and the window is grabbed.
 */
#include "ui/screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <cstdio>

#include "core/columns.h"
#include "core/engine_state.h"
#include "core/job_frame.h"
#include "ops/operation_table.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/program_font.h"
#include "ui/virtual_list.h"

namespace quorvan::ui {
namespace {

// Answers the import dialog with the given file and takes every message away at once.
class UnattendedDesktop final : public Desktop {
 public:
  explicit UnattendedDesktop(QString file) : file_(std::move(file)) {}

  std::optional<QString> chooseFile(QWidget*, const FileDialogSpec&) override { return file_; }
  QStringList chooseFiles(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
  void showMessage(QWidget*, const QString& text, MessageIcon) override { report(text); }
  void showModelessMessage(QWidget*, const QString& text, MessageIcon,
                           std::function<void()> dismissed, const MessageAction&) override {
    report(text);
    // Called at once, as if the user had closed the box, so nothing waits for a dismissal that
    // never comes.
    dismissed();
    // Counted after dismissal; the wait loop below treats the first message as the sign that the
    // import has reported.
    ++messages_;
  }
  void dismissAll() override {}
  // Every question is answered yes.
  bool askYesNo(QWidget*, const QString&, Answer) override { return true; }
  void setClipboardText(const QString&) override {}
  bool openUrl(const QString&) override { return false; }
  void runModal(QDialog&) override {}
  // The picture shows the window at its own size, whatever screen draws it.
  QRect availableArea(QWidget*) override { return QRect(0, 0, 1920, 1080); }
  QVariant setting(const QString&) override { return {}; }
  void setSetting(const QString&, const QVariant&) override {}

  int messages() const { return messages_; }

 private:
  static void report(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

  QString file_;
  int messages_ = 0;
};

}  // namespace

// Returns 0 when the PNG is written, 1 when the import times out or the file cannot be saved.
int renderScreenshot(const QString& inputFile, const QString& outputPng, int page) {
  QApplication::setFont(programFont());
  EngineState state;
  UnattendedDesktop desktop(inputFile);
  MainWindow window(state, desktop);
  window.show();

  // The click reaches chooseFile, which returns the input file without a dialog.
  window.control<QPushButton>(kImportButton)->click();
  QElapsedTimer waited;
  waited.start();
  // Both are needed: the message can arrive while the gate is still busy. After 30000 ms of
  // waiting the run gives up.
  while (desktop.messages() == 0 || state.gate.busy()) {
    if (waited.elapsed() > 30000) {
      std::fprintf(stderr, "the import did not finish\n");
      return 1;
    }
    // Pumping events lets queued job results and timers run on this thread; the short sleep keeps
    // the loop from spinning.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }

  window.control<QLineEdit>(kDelimiterBoxName)->setText(QStringLiteral(","));
  // Only the first operation whose panel sits on the requested page is picked; with none, no radio
  // button is clicked.
  for (const OperationDescriptor* operation : operationTable()) {
    if (operation->panel->page != page) continue;
    window.control<QRadioButton>(operation->radio.formName)->click();
    break;
  }
  // The column box may be absent from the window, so it is set only when found.
  if (auto* column = window.control<QLineEdit>(kMobileColumnBox))
    column->setText(QStringLiteral("1"));
  // The list selects only in single-selection mode and only a row below its count, so this needs
  // at least three imported rows.
  window.listView().selectItem(2);
  // Let the progress timer show the finished import.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 50);

  if (!window.grab().save(outputPng)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(outputPng));
    return 1;
  }
  return 0;
}

}  // namespace quorvan::ui
