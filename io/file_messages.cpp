/*
 * Builds the GBK texts and job outcomes that the file jobs end with. Each read or write failure
 * goes through pathMessage. cannotReadMessage turns a ReadOutcome's kind into a reason.
 * readFailure and importedOutcome wrap these messages into JobOutcomes, and a successful import's
 * message takes encodingNote and stoppedEarlyNote after its line count.
 */
#include "io/file_messages.h"

#include "core/numbers.h"
#include "platform/file_names.h"

namespace quorvan {

namespace {

// The prefix, the path, and the reason on a line of its own.
Text pathMessage(std::string_view utf8Prefix, TextView path, std::string_view reason) {
  Text text = gbk(utf8Prefix);
  text.append(platform::pathInMessage(path));
  // With an empty reason no line break is added, so the message ends at the path.
  if (!reason.empty()) {
    text += '\n';
    text.append(reason);
  }
  return text;
}

}  // namespace

Text cannotReadMessage(TextView path, std::string_view reason) {
  return pathMessage("注意：无法读取文件：", path, reason);
}

Text cannotReadMessage(TextView path, const ReadOutcome& outcome) {
  switch (outcome.kind) {
    case ReadOutcome::Kind::Utf16:
      return cannotReadMessage(path, gbk("文件是 UTF-16 编码，请先转换为 GBK 编码。"));
    case ReadOutcome::Kind::TooManyLines:
      return cannotReadMessage(path, gbk("文件的行数超过 2147483647 行。"));
    case ReadOutcome::Kind::OutOfMemory:
      return cannotReadMessage(path, gbk("内存不足。"));
    case ReadOutcome::Kind::Unconvertible:
      return cannotReadMessage(
          path, gbk("文件是 ") + encodingName(outcome.found.encoding) + gbk(" 编码，其第 ") +
                    numberToText(outcome.unconvertibleLine) + gbk(" 行无法转换为当前数据的编码。"));
    // Failed, and any kind not listed above, uses the reason the outcome carries; for Failed that
    // is the file's reason().
    default:
      return cannotReadMessage(path, outcome.reason);
  }
}

Text cannotWriteMessage(TextView path, std::string_view reason) {
  return pathMessage("注意：无法写入文件：", path, reason);
}

Text encodingNote(const FileEncoding& found) {
  if (found.encoding == Encoding::Gbk) return Text();
  return gbk(found.byteOrderMark ? "\n文件是 UTF-8 编码（带字节顺序标记）。"
                                 : "\n文件是 UTF-8 编码。");
}

Text stoppedEarlyNote(const ReadOutcome& outcome) {
  if (outcome.kind != ReadOutcome::Kind::StoppedEarly) return Text();
  // stopOffset counts from 0, so adding one gives the byte's position counted from 1: a NUL at
  // offset 9 is reported as byte 10.
  return gbk("\n注意：文件在第 ") + numberToText(outcome.stopOffset + 1) +
         gbk(" 字节处有结束符（NUL 或 SUB），其后的数据没有读取！");
}

JobOutcome readFailure(TextView path, const ReadOutcome& outcome) {
  // Out of memory has an outcome of its own, without the path and reason that fileFailed carries.
  if (outcome.kind == ReadOutcome::Kind::OutOfMemory)
    return JobOutcome::outOfMemory(cannotReadMessage(path, outcome));
  return JobOutcome::fileFailed(cannotReadMessage(path, outcome), path, outcome.reason);
}

JobOutcome writeFailure(TextView path, std::string_view reason) {
  return JobOutcome::fileFailed(cannotWriteMessage(path, reason), path, std::string(reason));
}

}  // namespace quorvan

namespace quorvan {

JobOutcome importedOutcome(int32_t lines, const ReadOutcome& outcome) {
  const Text message = gbk("导入完毕，总数：") + numberToText(lines) + gbk(" 行！") +
                       encodingNote(outcome.found) + stoppedEarlyNote(outcome);
  // A stop at a NUL or SUB byte makes the import a warning, even though the lines read before it
  // are kept.
  return outcome.kind == ReadOutcome::Kind::StoppedEarly ? JobOutcome::warned(message)
                                                         : JobOutcome::done(message);
}

}  // namespace quorvan
