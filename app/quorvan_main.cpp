// The window program.
#include <QApplication>

#include "platform/interrupts.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  // First thing: no temporary file exists before the handler does.
  quorvan::platform::removeTemporariesOnSignal();
  QApplication app(argc, argv);
  return quorvan::ui::runProgram(app);
}
