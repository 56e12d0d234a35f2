#pragma once
// How a file name is shown.
//
// A path is the system's bytes, whatever they encode (a name unzipped from a Windows archive is
// GBK bytes; a name may hold any byte but "/" and NUL). The tool opens files by exactly these
// bytes, and shows them as UTF-8 where they are UTF-8; any other byte, and a control character,
// is shown as \xHH (a backslash, "x" and two upper-case hexadecimal digits). Any thread may call
// these functions.
#include <string>
#include <string_view>

namespace quorvan::platform {

// The name as the terminal and the window show it (UTF-8).
std::string shownFileName(std::string_view path);

// The shown name inside a GBK message: each character GBK has in GBK, any other in its
// four-byte GB18030 form, which gbkToUtf8Lossy turns back into the character. A message that
// names a file keeps every character of the name.
std::string fileNameInMessage(std::string_view path);

// Whether the paths given to the file functions (files.h) are the system's bytes, as the batch
// tool takes them from its command line and the window from its dialogs (each turns this on
// at start-up, before any job thread), or GBK texts converted to the system's UTF-8 at the file
// functions (off, the default).
void takePathsAsSystemBytes(bool enabled);
bool pathsAreSystemBytes();

// The path form of a file name the tool makes from a GBK text (the removed lines' date and
// time): the same characters in UTF-8 when paths are the system's bytes, the text otherwise.
std::string pathFromGbkText(std::string_view gbkText);

// A path inside a GBK message: fileNameInMessage(path) when paths are the system's bytes, the
// GBK path itself otherwise.
std::string pathInMessage(std::string_view path);

}  // namespace quorvan::platform
