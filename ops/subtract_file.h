#pragma once
// File comparison removal: "文本对比剔除" and "文本对比剔除(按列对比)".
//
// Both sort the working lines and the comparison file's entries, then walk the two sorted
// lists once together; a line whose text (or source-column value) occurs among the entries
// goes to removedLines. The lines that stay come back sorted ascending.
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/operation_descriptor.h"
#include "core/shell_sort.h"
#include "core/text.h"
#include "io/counted_reading.h"
#include "io/line_reader.h"

namespace quorvan {

// Form names of the two panels.
inline constexpr std::string_view kSubtractPathBox = "编辑框26";
inline constexpr std::string_view kSubtractByColumnPathBox = "编辑框27";
inline constexpr std::string_view kSubtractSourceColumnBox = "编辑框28";
inline constexpr std::string_view kSubtractCompareColumnBox = "编辑框29";

// The settings of both subtractions, converted once. Whole lines: the file only, the columns
// 0. By column: the file, the column of the working lines and the file's column, and the
// delimiter in the lines' encoding. Nothing is judged here; checkSubtractSettings does that.
struct SubtractSettings {
  Text comparePath;  // GBK, as the box holds it
  int32_t sourceColumn = 0;
  int32_t compareColumn = 0;
  Text delimiter;
  Encoding encoding = Encoding::Gbk;  // of the lines and the delimiter
};

// The settings as each panel holds them.
SubtractSettings readSubtractSettings(JobHost& host, Encoding encoding);
SubtractSettings readSubtractByColumnSettings(JobHost& host, Encoding encoding);

// How a job with these settings is refused (nothing changes, the list view is not emptied),
// or nothing when it may run. Whole lines: no file there is refused without a word
// ("注意：没有对比文件！"); by column: no file, a column below 1 or no delimiter is said
// ("注意：没有分隔符或列位置错误！").
std::optional<JobOutcome> checkSubtractSettings(const SubtractSettings& settings);
std::optional<JobOutcome> checkSubtractByColumnSettings(const SubtractSettings& settings);

// Reads the comparison file into `entries` (emptied first), to the true end of the file
// whatever its line ends: every non-empty line (column 0), or the non-empty value of `column`
// of each line. Progress runs from 0 to `scale` by the counted bytes (length + 2 per stored
// entry and per skipped line, 2 per empty line). The file's encoding is found from its bytes and
// its lines are put into `encoding`, the working lines' (a line that cannot be is an
// Unconvertible outcome). On an outcome that is not usable the entries read so far stay: the
// caller empties the list.
ReadOutcome readCompareFile(TextView path, LineList& entries, TextView delimiter, int32_t column,
                            Encoding encoding, int32_t scale, std::atomic<int32_t>& progress,
                            size_t blockSize = LineReader::kDefaultBlock);

// The subtractions, for settings that passed their check: the list view emptied, the file read,
// the lines split into those that stay and those removed.
JobOutcome subtractWholeLines(Job& job, const SubtractSettings& settings);
JobOutcome subtractByColumn(Job& job, const SubtractSettings& settings);

// The job bodies: the settings read and checked, then the subtraction.
JobOutcome SubtractFile(Job& job);
JobOutcome SubtractFileByColumn(Job& job);

extern const OperationDescriptor kSubtractFileOperation;
extern const OperationDescriptor kSubtractFileByColumnOperation;

}  // namespace quorvan
