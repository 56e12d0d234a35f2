#pragma once
// Paths between the desktop and the engine.
//
// The engine names files by the system's bytes (a name may hold any byte but "/" and NUL: UTF-8,
// GBK as unzipped from a Windows archive, or no encoding at all). Qt gives paths as QStrings,
// with U+FFFD for each byte that is not UTF-8; these functions turn them back into the bytes of
// the file they name, and bytes into what the window shows.
#include <QString>

#include "core/text.h"

namespace quorvan::ui {

// The system's bytes of a path that a dialog, a drop or the command line gave. A part of the
// path that Qt shows with U+FFFD is the one entry of its folder that Qt shows so; a part that
// no entry (or several) matches is kept as Qt spelled it.
Text systemPath(const QString& path);

// The path as the window shows it: UTF-8 where it is, each other byte as \xHH.
QString shownPath(TextView bytes);

// The path for Qt's own use (a dialog's start folder, the remembered data folder): exact for a
// UTF-8 path, close enough for a start folder otherwise.
QString qtPath(TextView bytes);

// The file:// address of a local folder, its bytes percent-encoded as they are.
QString folderUrl(TextView bytes);

}  // namespace quorvan::ui
