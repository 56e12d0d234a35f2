#pragma once
// The three file jobs: "导入", "导出" and "显示上一次被剔除数据". Each runs on a job thread
// inside the file frame, its file chosen before the frame opens.
#include "core/job.h"
#include "platform/files.h"

namespace quorvan {

// "导入": the file dialog, then workingLines replaced with the non-empty lines of the chosen
// file. A file that cannot be read changes nothing and is reported with the error icon.
extern const JobSteps kImportSteps;
// The import's body after its dialog: reads `file`, already opened from `path` (or not open, its
// reason() saying why), into workingLines, with the same messages. The batch tool imports its
// input, which may be standard input, through this.
JobOutcome importFromFile(Job& job, TextView path, platform::InputFile& file);
// "导出": writes workingLines to the file the user chooses; a failure leaves that file as it was.
extern const JobSteps kExportSteps;
// "显示上一次被剔除数据": writes removedLines to a file named after the current date and time in
// the program's folder, or, when that folder is not writable, in the host's user data folder
// (created when missing).
extern const JobSteps kWriteRemovedLinesSteps;

// The import's file filter, "文本文件 .txt|*.txt" (GBK); merge and the comparison panels use it
// too.
const Text& textFileFilter();

}  // namespace quorvan
