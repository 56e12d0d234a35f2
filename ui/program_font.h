#pragma once
#include <QFont>

namespace quorvan::ui {

// The font families of every control, in order of preference: "Microsoft YaHei" where it
// exists, else the sans-serif Chinese faces common on Linux. A list, since fontconfig does not
// map the Windows name to anything.
const QStringList& programFontFamilies();
// The font of every control: the first installed family of that list, 12 pixels, normal weight.
QFont programFont();

}  // namespace quorvan::ui
