#include "ui/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "core/engine_state.h"
#include "core/job_runner.h"
#include "platform/files.h"
#include "ui/main_window.h"
#include "ui/program_font.h"
#include "ui/qt_desktop.h"
#include "ui/translations.h"

namespace quorvan::ui {

CommandLine readCommandLine(QCommandLineParser& parser, const QStringList& arguments) {
  parser.setApplicationDescription(
      QStringLiteral("Quorvan文本处理工具：打开窗口，并导入给出的文件。"));
  const QCommandLineOption help = parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("文件"), QStringLiteral("启动后导入的文本文件"),
                               QStringLiteral("[文件]"));
  CommandLine command;
  if (!parser.parse(arguments)) {
    command.error = parser.errorText();
    return command;
  }
  command.help = parser.isSet(help);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    command.error = QStringLiteral("只能导入一个文件：") + files.join(QLatin1Char(' '));
  } else if (!files.isEmpty()) {
    command.file = files.front();
  }
  return command;
}

int runProgram(QApplication& app) {
  platform::ignoreWriteSignals();
  installChineseTranslations(app);
  // The desktop entry that the window belongs to, for its icon and name in the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("quorvan"));
  QCommandLineParser parser;
  const CommandLine command = readCommandLine(parser, QApplication::arguments());
  if (!command.error.isEmpty()) {
    std::fprintf(stderr, "quorvan: %s\n", qPrintable(command.error));
    return 2;
  }
  if (command.help) parser.showHelp(0);
  QApplication::setFont(programFont());
  // The engine state outlives the window, which waits for its jobs when it goes.
  EngineState state;
  QtDesktop desktop;
  MainWindow window(state, desktop);
  return runUntilClosed(app, window, state, command.file);
}

int runUntilClosed(QApplication& app, MainWindow& window, const EngineState& state,
                   const std::optional<QString>& file) {
  // A job's message is a window of its own; the program ends with the main window all the same.
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit);
  window.show();
  if (file) window.importFile(*file);
  const int status = app.exec();
  // Closed while a job runs: the window is gone, and the user does not wait for the job.
  endNowIfAJobRuns(state, status);
  return status;
}

}  // namespace quorvan::ui
