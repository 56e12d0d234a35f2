#include "ui/path_box.h"

#include "ui/system_paths.h"

namespace quorvan::ui {
namespace {

constexpr const char* kBytes = "systemPaths";

}  // namespace

void makePathBox(QLineEdit& box) {
  // Filled only by its dialog, with names that need not be GBK.
  box.setValidator(nullptr);
  box.setProperty(kBytes, QByteArray());
}

bool isPathBox(const QLineEdit& box) { return box.property(kBytes).isValid(); }

void setPaths(QLineEdit& box, TextView bytes) {
  box.setProperty(kBytes, QByteArray(bytes.data(), qsizetype(bytes.size())));
  box.setText(shownPath(bytes));
}

Text pathsIn(const QLineEdit& box) {
  const QByteArray held = box.property(kBytes).toByteArray();
  Text bytes(held.constData(), size_t(held.size()));
  if (box.text() == shownPath(bytes)) return bytes;
  // A text put in the box some other way (a test, an accessibility tool) names what it says.
  bytes.clear();
  for (const QString& path : box.text().split(QLatin1Char('|'))) {
    if (!bytes.empty()) bytes += '|';
    bytes += systemPath(path);
  }
  return bytes;
}

}  // namespace quorvan::ui
