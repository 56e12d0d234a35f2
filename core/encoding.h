#pragma once
// Which encoding a file's bytes are in, and turning data texts from one encoding into the other.
//
// A file is UTF-8 when it starts with the UTF-8 byte order mark, or when its bytes are valid
// UTF-8 and hold at least one sequence of two or more bytes; any other file is GBK. A file of
// ASCII only reads the same either way and counts as GBK.
#include <optional>

#include "core/text.h"
#include "core/utf8_check.h"

namespace quorvan {

// What the user asked for: decide from the bytes, or take the file as the encoding named.
enum class EncodingChoice : unsigned char { Auto, Gbk, Utf8 };

inline constexpr TextView kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct FileEncoding {
  Encoding encoding = Encoding::Gbk;
  bool byteOrderMark = false;  // the file starts with the UTF-8 mark (not part of its lines)
};

// The encoding of a file that begins with `bytes`. `whole` says whether they are the whole file;
// when they are not, a sequence cut off at their end counts as valid. `checked`, when given, is
// checkUtf8 of the whole file, made as it was read.
FileEncoding detectEncoding(TextView bytes, bool whole, EncodingChoice choice,
                            std::optional<Utf8Check> checked = std::nullopt);

// Whether `bytes` are valid UTF-8 holding a sequence of two or more bytes; `cutAtEnd` accepts a
// sequence that the end of the bytes cuts off.
bool holdsUtf8(TextView bytes, bool cutAtEnd);

// The text in the other encoding, or nothing when a character of it has no code there (or, from
// UTF-8, a byte is not UTF-8).
std::optional<Text> convertText(TextView text, Encoding from, Encoding to);

// "GBK" or "UTF-8", for messages.
const char* encodingName(Encoding encoding);

}  // namespace quorvan
