/*
 * Reads one column of a line by walking the delimiter in the line's encoding, and joins columns
 * back with the delimiter between them. The two joinColumns overloads and joinNonBlankColumns all
 * go through one join template, which puts a delimiter after every column and then cuts the last
 * one off. Each refusal message is built once, on its first call.
 */
#include "core/columns.h"

#include "core/text_primitives.h"

namespace quorvan {
namespace {

// For example, columns "a" and "b" with delimiter "," give "a,b," and then "a,b".
template <class Piece>
Text join(std::span<const Piece> columns, TextView delimiter) {
  Text line;
  for (const auto& column : columns) {
    line.append(column);
    line.append(delimiter);
  }
  // textLeft(line, length - delimiter length): the final delimiter is cut off.
  return Text(textLeft(line, textLength(line) - textLength(delimiter)));
}

}  // namespace

TextView columnValue(TextView line, TextView delimiter, int32_t k, Encoding encoding) {
  // A column index of 0 or below, or an empty line, gives the empty view.
  if (k < 1 || line.empty()) return {};
  // Walk to column k without building the whole column list.
  if (delimiter.empty()) return k == 1 ? line : TextView();
  // Each delimiter is found from `start` with the walker that walkIn gives for the encoding. With
  // line "a,b" and k = 2, the first delimiter is found at 1, so start becomes 2. No delimiter is
  // found after that, so the rest, "b", is column 2. With k = 3 the result is empty.
  return walkIn(encoding, [&](auto walk) -> TextView {
    size_t start = 0;
    for (int32_t column = 1;; ++column) {
      const size_t at = findAtBoundary(line, delimiter, start, walk);
      if (at == TextView::npos) return column == k ? line.substr(start) : TextView();
      if (column == k) return line.substr(start, at - start);
      start = at + delimiter.size();
    }
  });
}

Text joinColumns(std::span<const TextView> columns, TextView delimiter) {
  return join(columns, delimiter);
}

Text joinColumns(std::span<const Text> columns, TextView delimiter) {
  return join(columns, delimiter);
}

// Blank columns are dropped, not kept empty, so no two delimiters end up side by side.
Text joinNonBlankColumns(std::span<const TextView> columns, TextView delimiter, Encoding encoding) {
  std::vector<TextView> kept;
  kept.reserve(columns.size());
  for (TextView column : columns) {
    // Trimming leaves nothing exactly when removeAllSpaces would: a column of spaces only.
    TextView trimmed = trimBothEnds(column, encoding);
    if (!trimmed.empty()) kept.push_back(trimmed);
  }
  return join(std::span<const TextView>(kept), delimiter);
}

const Text& noDelimiterMessage() {
  static const Text text = gbk("注意：没有分隔符！");
  return text;
}

const Text& badColumnMessage() {
  static const Text text = gbk("注意：列位置错误！");
  return text;
}

const Text& noDelimiterOrSuffixMessage() {
  static const Text text = gbk("注意：没有分隔符或需要加的后缀！");
  return text;
}

const Text& noDelimiterOrBadColumnMessage() {
  static const Text text = gbk("注意：没有分隔符或列位置错误！");
  return text;
}

}  // namespace quorvan
