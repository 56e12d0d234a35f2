#include "io/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvan {
namespace {

enum ByteClass : unsigned char { Plain = 0, LineEnd = 1, DataEnd = 2 };

constexpr std::array<unsigned char, 256> makeClasses() {
  std::array<unsigned char, 256> classes{};
  classes[0x0A] = LineEnd;
  classes[0x00] = DataEnd;
  classes[0x1A] = DataEnd;
  return classes;
}

constexpr auto kClasses = makeClasses();

// The first line or data end (LF, NUL, SUB) at or after `pos`, or `end`. Sixteen bytes are
// looked at with one compare; lead bytes are not stopped at, which is what makes long lines of
// Chinese text cheap to cut.
// Kept inline: it is the inner loop of cutting lines, in both walks.
[[gnu::always_inline]] inline size_t nextEndByte(const unsigned char* bytes, size_t pos,
                                                 size_t end) {
#if defined(__SSE2__)
  const __m128i lineEnd = _mm_set1_epi8('\n');
  const __m128i sub = _mm_set1_epi8(0x1A);
  const __m128i nul = _mm_setzero_si128();
  while (end - pos >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
    const __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lineEnd), _mm_cmpeq_epi8(chunk, nul)),
                     _mm_cmpeq_epi8(chunk, sub));
    const auto found = unsigned(_mm_movemask_epi8(ends));
    if (found != 0) return pos + size_t(__builtin_ctz(found));
    pos += 16;
  }
#endif
  while (pos < end && kClasses[bytes[pos]] < LineEnd) ++pos;
  return pos;
}

// The first end byte at or after `pos` that is not the trail byte of a GBK character, or `end`.
// `lineStart` is a character boundary. A byte that is no lead byte (below 0x81, or 0xFF) is a
// character or a trail byte, so the byte after it starts a character; an end byte therefore is
// a trail byte exactly when an odd number of lead bytes run up to it from such a byte (or from
// the line start).
size_t findStop(const unsigned char* bytes, size_t lineStart, size_t pos, size_t end) {
  for (;; ++pos) {
    pos = nextEndByte(bytes, pos, end);
    if (pos == end) return end;
    size_t run = 0;
    while (pos - run > lineStart && isGbkLeadByte(bytes[pos - run - 1])) ++run;
    if (run % 2 == 0) return pos;
  }
}

TextView withoutFinalCr(const char* begin, size_t size) {
  if (size > 0 && begin[size - 1] == '\r') --size;
  return TextView(begin, size);
}

}  // namespace

LineReader::LineReader(platform::InputFile& file, size_t blockSize)
    : file_(&file), blockSize_(blockSize == 0 ? 1 : blockSize) {}

LineReader::LineReader(TextView data) : blockSize_(0), end_(data.size()), eof_(true) {
  data_ = data.data();
}

LineReader::LineReader(TextView data, std::optional<Utf8Check> checked) : LineReader(data) {
  checked_ = checked;
}

bool LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    bufferOffset_ += int64_t(begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < blockSize_)
    buffer_.resize(std::max(buffer_.size() * 2, end_ + blockSize_));
  data_ = buffer_.data();
  int64_t got = file_->read(buffer_.data() + end_, blockSize_);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  if (got == 0) eof_ = true;
  end_ += size_t(got);
  return true;
}

bool LineReader::startsWithUtf16Mark() {
  while (bufferOffset_ == 0 && end_ < 2 && !eof_ && !failed_) {
    if (!fill()) return false;
  }
  if (bufferOffset_ != 0 || end_ < 2) return false;
  auto first = static_cast<unsigned char>(data_[0]);
  auto second = static_cast<unsigned char>(data_[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

TextView LineReader::beginning(bool& whole) {
  while (file_ && bufferOffset_ == 0 && end_ < blockSize_ && !eof_ && !failed_) {
    if (!fill()) break;
  }
  whole = eof_ && bufferOffset_ == 0;
  if (bufferOffset_ != 0 || data_ == nullptr) return {};
  return TextView(data_ + begin_, end_ - begin_);
}

void LineReader::skipBeginning(size_t n) {
  n = std::min(n, end_ - begin_);
  begin_ += n;
  consumed_ += int64_t(n);
}

bool LineReader::atFinalSub() {
  // The caller is done with the last line now, so the buffer may move.
  if (static_cast<unsigned char>(data_[begin_]) != 0x1A) return false;
  while (begin_ + 1 == end_ && !eof_) {
    if (!fill()) return false;
  }
  return begin_ + 1 == end_;
}

LineReader::Status LineReader::next(TextView& line) {
  if (failed_) return Status::Failed;
  if (stopped_) {
    // A SUB that is the very last byte is the old end-of-file mark of DOS text files: nothing
    // is left out.
    if (atFinalSub()) {
      stopped_ = false;
      stopOffset_ = -1;
      consumed_ += 1;
      begin_ = end_;
      return Status::End;
    }
    return failed_ ? Status::Failed : Status::Stopped;
  }
  size_t pos = begin_;
  for (;;) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_);
    // In UTF-8 no byte of a character is below 0x80: every end byte ends.
    pos = encoding_ == Encoding::Gbk ? findStop(bytes, begin_, pos, end_)
                                     : nextEndByte(bytes, pos, end_);
    if (pos < end_) {
      const char* start = data_ + begin_;
      size_t size = pos - begin_;
      if (kClasses[bytes[pos]] == LineEnd) {
        consumed_ += int64_t(size) + 1;
        begin_ = pos + 1;
        line = withoutFinalCr(start, size);
        return Status::Line;
      }
      // NUL or SUB: the readable data ends here; the bytes before it are the last line.
      consumed_ += int64_t(size);
      stopped_ = true;
      stopOffset_ = bufferOffset_ + int64_t(pos);
      begin_ = pos;
      line = withoutFinalCr(start, size);
      return Status::Line;
    }
    if (eof_) {
      if (begin_ == end_) return Status::End;
      const char* start = data_ + begin_;
      size_t size = end_ - begin_;
      consumed_ += int64_t(size);
      begin_ = end_;
      line = withoutFinalCr(start, size);
      return Status::Line;
    }
    size_t scanned = pos - begin_;
    if (!fill()) return Status::Failed;
    pos = begin_ + scanned;
  }
}

}  // namespace quorvan
