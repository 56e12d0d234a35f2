#pragma once
// The read-only boxes that the "打开" buttons fill: each holds the system's bytes of its paths
// (several joined by "|") and shows them as the window shows a path, so that a name outside
// UTF-8 reaches the job as it is on disk.
#include <QLineEdit>

#include "core/text.h"

namespace quorvan::ui {

void makePathBox(QLineEdit& box);
bool isPathBox(const QLineEdit& box);
void setPaths(QLineEdit& box, TextView bytes);
Text pathsIn(const QLineEdit& box);

}  // namespace quorvan::ui
