/*
 * Writes a line list through platform::AtomicFileWriter, so the target is replaced only when
 * commit succeeds. Opening, the optional byte order mark, each line and the commit can each fail,
 * and each failure returns false with the writer's reason.
 */
#include "io/line_writer.h"

#include "core/encoding.h"
#include "core/progress.h"
#include "platform/files.h"

namespace quorvan {

bool writeLinesToFile(TextView path, const LineList& lines, bool byteOrderMark,
                      std::atomic<int32_t>& progress, std::string& reason) {
  platform::AtomicFileWriter writer;
  if (!writer.open(path)) {
    reason = writer.reason();
    return false;
  }
  Progress steps(progress, lines.count());
  const bool written = (!byteOrderMark || writer.write(kUtf8ByteOrderMark)) &&
                       lines.visitInOrder([&](TextView line, size_t index) {
                         if (!writer.writeLine(line)) return false;
                         // index + 1 is the number of lines written so far, which reaches the
                         // count that Progress was given.
                         steps.at(double(index) + 1);
                         return true;
                       });
  if (!written) {
    reason = writer.reason();
    return false;
  }
  if (!writer.commit()) {
    reason = writer.reason();
    return false;
  }
  return true;
}

}  // namespace quorvan
