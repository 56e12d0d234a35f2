#pragma once
// Whether bytes are valid UTF-8, at memory speed.
//
// Valid means: every byte from 0x80 on belongs to a complete, shortest-form sequence of a code
// point from U+0080 to U+10FFFF that is not a surrogate, exactly as utf8SequenceLength reads
// them. Any thread may call these functions.
#include "core/text.h"

namespace quorvan {

struct Utf8Check {
  bool valid = true;
  bool nonAscii = false;  // some byte is 0x80 or more (meaningful only when valid)
};

// The check on this processor's widest path (32 bytes at a time where it has AVX2).
Utf8Check checkUtf8(TextView bytes);

// The same answer, one sequence at a time: the path of processors without AVX2, and the
// reference the wide path is tested against.
Utf8Check checkUtf8BySequences(TextView bytes);

// Whether the wide path exists here (tests compare the two paths only then).
bool hasWideUtf8Check();

// The check of a text that arrives piece by piece (a file read into one block), each piece
// checked just after it arrived, while the read has left it in the cache, rather than all of
// it again from memory afterwards. The answer is checkUtf8's on the whole text.
class Utf8Scan {
 public:
  // Checks what `text` (every byte arrived so far, from the text's start) holds beyond what
  // was checked before, except a sequence that its end may have cut, which waits for the rest.
  void advance(TextView text);
  // The check of the whole text, once all of it has arrived.
  Utf8Check finish(TextView text);

 private:
  // Checks text[checked_, end) and adds it to the result.
  void checkUpTo(TextView text, size_t end);

  size_t checked_ = 0;
  Utf8Check result_;
};

}  // namespace quorvan
