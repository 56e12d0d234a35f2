/*
 * Spill files are unnamed temporary files holding length-prefixed records. create makes each file
 * in the chosen folder and unlinks it at once, so only its descriptor keeps it. RecordWriter
 * buffers records into the file; after a rewind, RecordReader reads them back and compares the
 * bytes read back with the bytes written to tell a clean end from a shortened file. readWhole
 * loads a file in one block, sizeText and roomRefusal word disk-space messages, and mostOpenFiles
 * sets how many files a merge may hold open.
 */
#include "spill/spill_file.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/file_messages.h"
#include "platform/available_memory.h"
#include "platform/interrupts.h"
#include "platform/reasons.h"
#include "platform/syscalls.h"

namespace quorvan::spill {

namespace {

SpillError systemError(int error) { return SpillError{platform::systemReason(error)}; }

}  // namespace

std::unique_ptr<SpillFile> SpillFile::create(const SpillPlace& place, SpillError& error) {
  std::string name = place.folder;
  // A folder given with or without its trailing slash gives the same path.
  if (name.empty() || name.back() != '/') name += '/';
  name += "quorvan-spill-XXXXXX";
  int fd;
  {
    // Named for as long as it takes to unlink it, and no signal comes in between.
    platform::PublishingSection section;
    platform::TemporaryName held;
    // mkstemp replaces the trailing X's in name in place and creates the file exclusively.
    fd = platform::sysCalls().mkstemp(name.data());
    if (fd < 0) {
      error = systemError(errno);
      return nullptr;
    }
    held.hold(name);
    // Unlinked at once: the file's space stays in use until its descriptor closes in the
    // destructor.
    platform::sysCalls().unlink(name.c_str());
    held.release();
  }
  return std::unique_ptr<SpillFile>(new SpillFile(fd));
}

SpillFile::~SpillFile() { platform::sysCalls().close(fd_); }

bool SpillFile::write(const char* bytes, size_t size, SpillError& error) {
  while (size > 0) {
    const ssize_t done = platform::sysCalls().write(fd_, bytes, size);
    // An interrupted write is retried and short writes loop; a write of zero bytes is reported as
    // no space left.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error = systemError(done < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += done;
    size -= size_t(done);
    // written_ is what a reader checks against readBack to detect a file shortened underneath it.
    written_ += uint64_t(done);
  }
  return true;
}

bool SpillFile::rewind(SpillError& error) {
  readBack_ = 0;
  // readBack_ is reset here, so the truncation check starts over for each read of the file.
  if (lseek(fd_, 0, SEEK_SET) == 0) return true;
  error = systemError(errno);
  return false;
}

int64_t SpillFile::read(char* bytes, size_t size, SpillError& error) {
  for (;;) {
    const ssize_t done = platform::sysCalls().read(fd_, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    // Returns the byte count, 0 at end of file, or a negative value with error set.
    if (done < 0) error = systemError(errno);
    if (done > 0) readBack_ += uint64_t(done);
    return done;
  }
}

void RecordWriter::put(TextView bytes) {
  // After one failed write, later records are dropped and flush keeps returning false, so a single
  // check at flush covers them all.
  if (failed_) return;
  // A record that does not fit in the rest of the buffer flushes what is held first. Example: with
  // capacity 1 MiB, 900 KiB held and a 200 KiB record, the 900 KiB are written and then the record
  // is buffered.
  if (buffer_.size() + bytes.size() > capacity_) {
    if (!flush()) return;
    if (bytes.size() >= capacity_) {
      // A record larger than the buffer goes straight through.
      failed_ = !file_->write(bytes.data(), bytes.size(), error_);
      return;
    }
  }
  buffer_.append(bytes);
}

bool RecordWriter::flush() {
  if (failed_) return false;
  failed_ = !file_->write(buffer_.data(), buffer_.size(), error_);
  buffer_.clear();
  return !failed_;
}

RecordReader::RecordReader(SpillFile& file, size_t bufferSize) : file_(&file) {
  // At least 64 bytes; ensure grows the buffer when a record is larger.
  buffer_.resize(std::max<size_t>(bufferSize, 64));
}

bool RecordReader::ensure(size_t size) {
  // Unread bytes move to the front before each read, so the free tail is as large as possible. A
  // TextView from an earlier call may point at moved bytes, so it holds only until the next call.
  while (end_ - begin_ < size) {
    if (failed_ || atEnd_) return false;
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (buffer_.size() < size) buffer_.resize(size);
    const int64_t got = file_->read(buffer_.data() + end_, buffer_.size() - end_, error_);
    if (got < 0) {
      failed_ = true;
      return false;
    }
    // A read of zero marks end of file; the next pass of the loop then returns false if the bytes
    // are still short.
    if (got == 0) atEnd_ = true;
    end_ += size_t(got);
  }
  return true;
}

RecordReader::Status RecordReader::fail(const char* why) {
  if (error_.reason.empty()) error_.reason = gbk(why);
  failed_ = true;
  return Status::Failed;
}

bool RecordReader::varint(uint64_t& value) {
  value = 0;
  // Lengths are stored seven bits per byte, low groups first, with the top bit meaning more bytes
  // follow. Example: bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300. Running past ten bytes counts as
  // a failure.
  for (int shift = 0; shift < 64; shift += 7) {
    if (!ensure(1)) return false;
    const auto byte = static_cast<unsigned char>(buffer_[begin_++]);
    value |= uint64_t(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  failed_ = true;
  return false;
}

RecordReader::Status RecordReader::end() {
  if (failed_) return fail("临时文件无法读取");
  // Shortened to a record's boundary, it would end cleanly, its last records lost.
  if (file_->readBack() < file_->written()) return fail("临时文件被截短");
  return Status::End;
}

RecordReader::Status RecordReader::text(TextView& bytes) {
  // No byte left at a record boundary may be a clean end; end() decides.
  if (!ensure(1)) return end();
  uint64_t size = 0;
  // A record cut short: the file was shortened by someone else.
  if (!varint(size) || !ensure(size_t(size))) return fail("临时文件被截短");
  bytes = TextView(buffer_.data() + begin_, size_t(size));
  begin_ += size_t(size);
  return Status::Record;
}

RecordReader::Status RecordReader::numberedText(uint64_t& number, TextView& bytes) {
  if (!ensure(1)) return end();
  if (!varint(number)) return fail("临时文件被截短");
  const Status status = text(bytes);
  // A number with no text after it means a shortened file, not an end.
  return status == Status::End ? fail("临时文件被截短") : status;
}

std::unique_ptr<char[]> readWhole(SpillFile& file, SpillError& error) {
  if (!file.rewind(error)) return nullptr;
  const uint64_t size = file.written();
  // Allocates one byte more than was written; the reads fill only the written bytes.
  auto bytes = std::make_unique_for_overwrite<char[]>(size_t(size) + 1);
  uint64_t done = 0;
  while (done < size) {
    const int64_t got = file.read(bytes.get() + done, size_t(size - done), error);
    if (got < 0) return nullptr;
    // A read of zero before all written bytes came back means the file was shortened.
    if (got == 0) {
      error.reason = gbk("临时文件被截短");
      return nullptr;
    }
    done += uint64_t(got);
  }
  return bytes;
}

Text sizeText(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  // Under 1024 bytes the count is shown whole. Above that it is divided by 1024 until it is below
  // 1024 or the unit reaches TiB. Example: 5,000,000 bytes give 4882.8 KiB, then 4.8 MiB.
  if (bytes < 1024) return std::to_string(bytes) + gbk(" 字节");
  double value = double(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

Text roomRefusal(const SpillPlace& place, uint64_t needed) {
  std::string reason;
  const std::optional<uint64_t> free = platform::freeSpaceOf(place.folder, reason);
  // When free space cannot be found, the folder is reported as unwritable; enough space gives an
  // empty text.
  if (!free) return cannotWriteMessage(place.shownFolder, reason);
  if (*free >= needed) return {};
  return gbk("注意：临时文件夹的空间不足：") + place.shownFolder + gbk("\n需要 ") +
         sizeText(needed) + gbk("，只有 ") + sizeText(*free) + gbk("。可用 -T 另选文件夹。");
}

namespace {
size_t testMostOpenFiles = 0;
}  // namespace

void setMostOpenFilesForTesting(size_t files) { testMostOpenFiles = files; }

size_t mostOpenFiles() {
  // A test override, when set, replaces the system limit.
  if (testMostOpenFiles > 0) return testMostOpenFiles;
  rlimit limit{};
  // Stays at 1024 when the limit cannot be read or is unlimited.
  size_t files = 1024;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    files = size_t(limit.rlim_cur);
  // Standard streams, the input, the outputs and their temporaries, and some to spare.
  constexpr size_t kKept = 16;
  // Half of what is left after kKept, kept between 2 and 1024. Example: a limit of 1024 gives
  // (1024 - 16) / 2 = 504.
  return std::clamp<size_t>(files > kKept ? (files - kKept) / 2 : 2, 2, 1024);
}

}  // namespace quorvan::spill
