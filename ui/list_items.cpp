/*
 * Answers one list cell by copying bytes into the zero-filled buffer: column 0 gets the 1-based
 * row number, any other column the row's line, each cut by fittingLength so the terminating zero
 * still fits.
 */
#include "ui/list_items.h"

#include <cstring>

#include "core/numbers.h"

namespace quorvan::ui {

size_t fittingLength(TextView line, Encoding encoding) {
  constexpr size_t room = kItemTextBufferSize - 1;
  if (line.size() <= room) return line.size();
  size_t pos = 0;
  while (pos < line.size()) {
    size_t length = characterLength(line, pos, encoding);
    // Stops before a character that would pass the room, e.g. a 2-byte character starting at byte
    // 1022 ends the text at 1022 bytes.
    if (pos + length > room) break;
    pos += length;
  }
  return pos;
}

void fillListItem(const LineList& lines, ListItemRequest& request, char* buffer,
                  Encoding encoding) {
  request.encoding = encoding;
  // The encoding is set even when the row is out of range and the cell stays empty.
  if (request.row < 0 || request.row >= lines.count()) return;
  if (request.column == 0) {
    const Text number = numberToText(double(request.row) + 1.0);
    std::memcpy(buffer, number.data(), fittingLength(number, Encoding::Gbk));
    return;
  }
  const TextView line = lines.at(request.row + 1);
  // An empty line may have no bytes at all behind it; the buffer's zero fill already says "".
  if (!line.empty()) std::memcpy(buffer, line.data(), fittingLength(line, encoding));
}

}  // namespace quorvan::ui
