#pragma once
// The carrier table a mobile filter uses: the file the batch tool is given (--carrier-table),
// else carriers.txt in the user's data folder when it is there (the window), else the built-in
// table; and reading such a file.
#include <optional>
#include <string_view>
#include <variant>

#include "core/job.h"
#include "core/job_outcome.h"
#include "core/text.h"
#include "ops/carrier_table.h"

namespace quorvan {

// The setting --carrier-table fills. No control of the window shows it: the window takes its
// table from the data folder instead.
inline constexpr std::string_view kCarrierTableSetting = "号段表文件";
inline constexpr std::string_view kCarrierTableFileName = "carriers.txt";
// The mobile page's label that says which table is in force.
inline constexpr std::string_view kCarrierTableLabel = "标签39";
inline constexpr std::string_view kBuiltInTableCaption = "号段表：内置（工信部，截至2023年3月底）";

// The path (GBK) of the table file in force, or the empty text for the built-in table:
// `givenPath` when there is one, else carriers.txt in `dataFolder` when that file is there.
Text carrierTableFileInForce(TextView givenPath, TextView dataFolder);

// What the mobile page's label says of the table at `path` (GBK; empty: the built-in table).
Text carrierTableCaption(TextView path);

// The table in a file: a file that cannot be read ends the job as a file failure, a table
// with a bad line as a refusal; either way the outcome's message names the file.
std::variant<CarrierTable, JobOutcome> readCarrierTableFile(TextView path);

// The table a mobile filter job uses, read as it starts (the frame open, nothing changed yet);
// `givenPath` is the kCarrierTableSetting the job read. The page's label is told which table
// it is. Nothing, with `refusal` set to how the job ends, when the file in force cannot be used.
std::optional<CarrierTable> carrierTableInForce(Job& job, TextView givenPath, JobOutcome& refusal);

}  // namespace quorvan
