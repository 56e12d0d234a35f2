#pragma once
// The messages of the jobs that read and write files (GBK).
#include <string_view>

#include "core/job_outcome.h"
#include "core/text.h"
#include "io/counted_reading.h"

namespace quorvan {

// "注意：无法读取文件：" + path, then the reason on a line of its own.
Text cannotReadMessage(TextView path, std::string_view reason);
// The message for a read whose outcome is not usable.
Text cannotReadMessage(TextView path, const ReadOutcome& outcome);
// How a job ends when a file it reads is not usable: out of memory, or a file that could not
// be read, with cannotReadMessage as its message.
JobOutcome readFailure(TextView path, const ReadOutcome& outcome);
// How a job ends when a file could not be written, with cannotWriteMessage as its message.
JobOutcome writeFailure(TextView path, std::string_view reason);
// "注意：无法写入文件：" + path, then the reason on a line of its own.
Text cannotWriteMessage(TextView path, std::string_view reason);
// The line added to import's message for a UTF-8 file, "文件是 UTF-8 编码。" (with the byte order
// mark: "文件是 UTF-8 编码（带字节顺序标记）。"); empty for GBK.
Text encodingNote(const FileEncoding& found);
// The line added to a closing message when a NUL or SUB byte ended the data early (empty when
// the file was read to its end).
Text stoppedEarlyNote(const ReadOutcome& outcome);
// How an import of `lines` lines ends: "导入完毕，总数：N 行！" with the notes above, a warning
// when the data ended early.
JobOutcome importedOutcome(int32_t lines, const ReadOutcome& outcome);

}  // namespace quorvan
