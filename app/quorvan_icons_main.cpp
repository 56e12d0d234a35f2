// Draws the program's icon for the installed icon theme: quorvan-icons FOLDER writes
// FOLDER/NxN/apps/quorvan.png for each size.
#include <QDir>
#include <cstdio>

#include "ui/artwork.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvan-icons FOLDER\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int size : quorvan::ui::iconSizes()) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = folder + QStringLiteral("/quorvan.png");
    if (!QDir().mkpath(folder) || !quorvan::ui::iconImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "quorvan-icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
