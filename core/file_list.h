#pragma once
// A box that names several files at once (merge's list). The window's box holds the names
// joined by "|", as the user reads and types them; the batch tool ends each name with a NUL
// byte, the one byte no file name holds, so that its names may hold "|" too.
#include <vector>

#include "core/text.h"

namespace quorvan {

// The names, each ended by a NUL byte.
inline Text fileListText(const std::vector<Text>& names) {
  Text listed;
  for (const Text& name : names) {
    listed += name;
    listed += '\0';
  }
  return listed;
}

// The names in a list: ended by NUL bytes when it holds one, else cut at every byte "|" (a
// name is the system's bytes, which may hold GBK's lead bytes without their trail bytes).
// As splitViews cuts: nothing after the last cut is no name.
inline std::vector<TextView> filesInList(TextView listed) {
  const char cut = listed.find('\0') != TextView::npos ? '\0' : '|';
  std::vector<TextView> names;
  size_t from = 0;
  for (size_t at; (at = listed.find(cut, from)) != TextView::npos; from = at + 1) {
    names.push_back(listed.substr(from, at - from));
  }
  if (from < listed.size()) names.push_back(listed.substr(from));
  return names;
}

}  // namespace quorvan
