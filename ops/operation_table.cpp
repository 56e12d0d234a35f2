/*
 * Answers lookups over kOperationList: a batch command to its descriptor, the distinct settings
 * panels in page order, and the fixed tables of common options and file jobs. settingsPanels
 * builds its list once, on first call, into a function-local static, so the span it returns stays
 * valid for the rest of the program.
 */
#include "ops/operation_table.h"

#include <algorithm>
#include <vector>

#include "core/columns.h"
#include "core/job_frame.h"
#include "io/import_export.h"

namespace quorvan {
namespace {

constexpr CommandOption kCommon[] = {
    {.name = "-d,--delimiter",
     .caption = "分隔符",
     .values = {{{kDelimiterBoxName, ValueKind::Text, "TEXT", true}}}},
};

const FileJobEntry kFileJobs[] = {
    {kImportButton, "导入", kImportSteps},
    {kExportButton, "导出", kExportSteps},
    {kRemovedLinesButton, "显示上一次被剔除数据", kWriteRemovedLinesSteps},
};

// Each distinct panel of the table at the index of its page.
std::vector<const Panel*> panelsByPage() {
  std::vector<const Panel*> panels;
  for (const OperationDescriptor* operation : kOperationList) {
    const Panel* panel = operation->panel;
    // Several operations show one panel, so panels are compared by pointer and only the first
    // sighting is kept.
    if (std::find(panels.begin(), panels.end(), panel) == panels.end()) panels.push_back(panel);
  }
  std::sort(panels.begin(), panels.end(),
            [](const Panel* a, const Panel* b) { return a->page < b->page; });
  return panels;
}

}  // namespace

const OperationDescriptor* findOperationByCommand(std::string_view command) {
  // A linear walk in list order, so when two operations share a command the earlier entry is the
  // one returned.
  for (const OperationDescriptor* operation : kOperationList) {
    if (operation->command == command) return operation;
  }
  return nullptr;
}

std::span<const Panel* const> settingsPanels() {
  static const std::vector<const Panel*> panels = panelsByPage();
  return panels;
}

std::span<const CommandOption> commonCommandOptions() { return kCommon; }

std::span<const FileJobEntry> fileJobTable() { return kFileJobs; }

}  // namespace quorvan
