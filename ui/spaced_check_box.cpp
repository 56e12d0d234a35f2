#include "ui/spaced_check_box.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace quorvan::ui {
namespace {

QRect captionRect(const QCheckBox& box) {
  QStyleOptionButton option;
  option.initFrom(&box);
  option.text = box.text();
  return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
}

}  // namespace

bool SpacedCheckBox::hasSpaceRuns(const QString& caption) {
  return caption.contains(QStringLiteral("  "));
}

std::vector<SpacedCheckBox::Piece> SpacedCheckBox::pieces() const {
  const QFontMetrics metrics = fontMetrics();
  const QRect area = captionRect(*this);
  // The line the text takes, centred as the style centres it.
  const int lineTop = area.center().y() - metrics.height() / 2;
  const int lineBottom = lineTop + metrics.height();
  std::vector<QRect> boxes;
  if (parentWidget() != nullptr) {
    for (const QLineEdit* box :
         parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
      const QRect place = box->geometry().translated(-pos());
      if (place.top() < lineBottom && place.bottom() >= lineTop) boxes.push_back(place);
    }
  }
  const int room = metrics.horizontalAdvance(QLatin1Char(' '));

  std::vector<Piece> pieces;
  int x = area.left();
  int runStart = -1;  // where the run of spaces before the next word began, if any
  static const QRegularExpression kWordsAndSpaces(QStringLiteral("[^ ]+| +"));
  for (const QRegularExpressionMatch& match : kWordsAndSpaces.globalMatch(text())) {
    const QString part = match.captured();
    if (part.front() == QLatin1Char(' ')) {
      runStart = x;
      x += metrics.horizontalAdvance(part);
      continue;
    }
    const int width = metrics.horizontalAdvance(part);
    if (runStart >= 0) {
      // Past every box over the run or over this word; a box may end after another starts.
      for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& box : boxes) {
          if (box.left() < x + width && box.right() >= runStart && x <= box.right()) {
            x = box.right() + 1 + room;
            moved = true;
          }
        }
      }
    }
    pieces.push_back({part, x});
    x += width;
    runStart = -1;
  }
  return pieces;
}

void SpacedCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect area = captionRect(*this);
  // The box alone; with no caption to frame, the style shows the focus on the box itself.
  option.text.clear();
  painter.drawControl(QStyle::CE_CheckBox, option);
  for (const Piece& piece : pieces()) {
    const QRect at(piece.x, area.top(), fontMetrics().horizontalAdvance(piece.text), area.height());
    style()->drawItemText(&painter, at, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          piece.text, QPalette::WindowText);
  }
}

bool SpacedCheckBox::hitButton(const QPoint& position) const {
  if (QCheckBox::hitButton(position)) return true;
  const std::vector<Piece> drawn = pieces();
  if (drawn.empty()) return false;
  const int end = drawn.back().x + fontMetrics().horizontalAdvance(drawn.back().text);
  return rect().contains(position) && position.x() < end;
}

}  // namespace quorvan::ui
