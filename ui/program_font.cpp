#include "ui/program_font.h"

#include <QStringList>

namespace quorvan::ui {

const QStringList& programFontFamilies() {
  // The Windows face first. Then sans-serif faces made for simplified Chinese, as Linux
  // distributions ship them (Noto Sans CJK SC is also packaged as Source Han Sans), best first.
  // Never whatever sorts first among the installed CJK faces: that may be a serif, a calligraphic
  // or a traditional-Chinese face.
  static const QStringList families{
      QStringLiteral("Microsoft YaHei"),    QStringLiteral("微软雅黑"),
      QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("Source Han Sans SC"),
      QStringLiteral("Source Han Sans CN"), QStringLiteral("WenQuanYi Micro Hei"),
      QStringLiteral("WenQuanYi Zen Hei"),
  };
  return families;
}

QFont programFont() {
  QFont font;
  font.setFamilies(programFontFamilies());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace quorvan::ui
