#pragma once
// The program's own pictures, drawn in code: the about window's picture and the window icon.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <span>

namespace quorvan::ui {

// 88 x 64: a sheet of lines passing through a funnel, the tool's picture.
QPixmap aboutPicture();
// The same picture centred in a square of `size` pixels, transparent around it. Needs no
// QGuiApplication, so that the build can draw the installed icons with it.
QImage iconImage(int size);
// The square sizes a desktop's icon theme looks for (hicolor/NxN/apps).
std::span<const int> iconSizes();
QIcon windowIcon();

}  // namespace quorvan::ui
