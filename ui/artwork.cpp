/*
 * Paints the program's mark with QPainter, into an 88×64 picture for the about box and into square
 * icon images at a fixed list of sizes, which windowIcon gathers into one QIcon. drawMark places
 * every shape as a fraction of the rectangle it is given, so one drawing serves every size.
 */
#include "ui/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quorvan::ui {
namespace {

// A rounded sheet with text lines on the left, a funnel, and fewer, cleaner lines on the right.
void drawMark(QPainter& painter, const QRectF& area) {
  // Every coordinate below is origin plus a fraction of w or h, so the mark fills whatever
  // rectangle the caller passes.
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal w = area.width();
  const qreal h = area.height();
  const QPointF origin = area.topLeft();

  QLinearGradient sky(origin, origin + QPointF(0, h));
  sky.setColorAt(0, QColor(0x2f, 0x7d, 0xd1));
  sky.setColorAt(1, QColor(0x16, 0x4e, 0x9a));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sky);
  // Inset by one pixel so the antialiased rim of the rounded sheet stays inside the area.
  painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), h * 0.16, h * 0.16);

  painter.setPen(
      QPen(QColor(255, 255, 255, 200), std::max(h * 0.05, 1.0), Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 5; ++i) {
    const qreal y = origin.y() + h * (0.22 + 0.14 * i);
    // (i * 7) % 3 gives 0, 1, 2, 0, 1 for i = 0..4, so the five lines are 0.22, 0.28, 0.34, 0.22
    // and 0.28 of the width: ragged text.
    const qreal length = w * (0.22 + 0.06 * ((i * 7) % 3));
    painter.drawLine(QPointF(origin.x() + w * 0.10, y), QPointF(origin.x() + w * 0.10 + length, y));
  }

  QPainterPath funnel;
  funnel.moveTo(origin + QPointF(w * 0.44, h * 0.18));
  funnel.lineTo(origin + QPointF(w * 0.64, h * 0.18));
  funnel.lineTo(origin + QPointF(w * 0.57, h * 0.52));
  funnel.lineTo(origin + QPointF(w * 0.57, h * 0.80));
  funnel.lineTo(origin + QPointF(w * 0.51, h * 0.72));
  funnel.lineTo(origin + QPointF(w * 0.51, h * 0.52));
  funnel.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff, 0xc1, 0x3b));
  painter.drawPath(funnel);

  painter.setPen(QPen(Qt::white, std::max(h * 0.05, 1.0), Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    const qreal y = origin.y() + h * (0.36 + 0.14 * i);
    painter.drawLine(QPointF(origin.x() + w * 0.70, y), QPointF(origin.x() + w * 0.90, y));
  }
}

}  // namespace

QPixmap aboutPicture() {
  QPixmap picture(88, 64);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  drawMark(painter, QRectF(0, 0, 88, 64));
  return picture;
}

QImage iconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The mark is wider than tall, so in a square image it is drawn in a band 72% of the height,
  // with 14% left clear above and below.
  drawMark(painter, QRectF(0, size * 0.14, size, size * 0.72));
  return image;
}

std::span<const int> iconSizes() {
  // Static storage, so the returned span stays valid after the call.
  static constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

QIcon windowIcon() {
  QIcon icon;
  for (int size : iconSizes()) icon.addPixmap(QPixmap::fromImage(iconImage(size)));
  return icon;
}

}  // namespace quorvan::ui
