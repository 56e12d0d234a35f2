#pragma once
// The window program: the engine state, the real desktop and the main window, until the user
// closes it.
#include <QString>
#include <QStringList>
#include <optional>

class QApplication;
class QCommandLineParser;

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

}  // namespace quorvan::ui
