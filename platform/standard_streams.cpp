/*
 * Gives closed standard streams a /dev/null descriptor and records which were closed. It also
 * provides buffered writers whose first failure is sticky: the reason and error number are kept,
 * the buffer is dropped and every later call returns false. Writes go through the replaceable
 * sysCalls() table.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/reasons.h"
#include "platform/syscalls.h"

namespace quorvan::platform {
namespace {

constexpr size_t kBlock = 1 << 20;

// Which of the three standard streams occupyClosedStandardStreams() found closed.
bool foundClosed[3] = {false, false, false};

}  // namespace

void occupyClosedStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    // Only EBADF means the descriptor is closed. Any other error leaves it alone.
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    foundClosed[fd] = true;
    // The lowest free number is fd itself: the lower ones are open by now.
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // The stream stays marked closed even though /dev/null now fills its number.
    if (null >= 0 && null != fd) close(null);
  }
}

bool wasClosed(StandardStream stream) { return foundClosed[int(stream)]; }

bool isTerminal(StandardStream stream) { return isatty(int(stream)) == 1; }

bool StreamWriter::fail(int error) {
  reason_ = systemReason(error);
  error_ = error;
  failed_ = true;
  buffer_.clear();
  return false;
}

bool StreamWriter::usable() {
  if (failed_) return false;
  // A stream that was closed at start fails even though /dev/null now occupies its number.
  if (foundClosed[fd_]) return fail(EBADF);
  if (fcntl(fd_, F_GETFD) < 0) return fail(errno);
  return true;
}

bool StreamWriter::write(std::string_view bytes) {
  if (failed_) return false;
  buffer_.append(bytes);
  // Bytes are held until the buffer reaches 1 MiB, then written out.
  return buffer_.size() < kBlock || flush();
}

bool StreamWriter::writeLine(std::string_view line) {
  if (failed_) return false;
  buffer_.append(line);
  buffer_.append("\r\n");
  return buffer_.size() < kBlock || flush();
}

bool StreamWriter::flush() {
  if (failed_) return false;
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t wrote = sysCalls().write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0) {
      // A write interrupted by a signal is retried. Partial writes loop until the whole buffer is
      // out.
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += size_t(wrote);
  }
  buffer_.clear();
  return true;
}

}  // namespace quorvan::platform
