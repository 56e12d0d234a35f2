#pragma once
// The window program: the engine state, the real desktop and the main window, until the user
// closes it.
#include <QString>
#include <QStringList>
#include <optional>

class QApplication;
class QCommandLineParser;

namespace quorvan {
struct EngineState;
}

namespace quorvan::ui {

// What the command line asks: `quorvan [FILE]`, FILE as a desktop's "open with" passes it.
struct CommandLine {
  std::optional<QString> file;  // imported once the window is up
  bool help = false;
  QString error;  // a usage error, said on standard error; the program does not start
};
// Reads `arguments` (QCoreApplication::arguments()) with `parser`, which then prints the help.
CommandLine readCommandLine(QCommandLineParser& parser, const QStringList& arguments);

int runProgram(QApplication& app);

class MainWindow;
// Shows `window`, imports `file` if there is one, and runs `app` until the user closes the
// window. When a job of `state` still runs then, the process ends at once with the program's
// status (platform/interrupts.h: the job's temporary files go, nothing half-written is
// published); otherwise returns that status.
int runUntilClosed(QApplication& app, MainWindow& window, const EngineState& state,
                   const std::optional<QString>& file);

}  // namespace quorvan::ui
