/*
 * Serves the main window's fixed operation-group control table, and one settings page per entry of
 * settingsPanels(), whose count sets pageCount().
 */
#include "ui/window_layout.h"

#include "core/columns.h"
#include "core/job_frame.h"
#include "ops/operation_table.h"

namespace quorvan::ui {
namespace {

using K = ControlKind;

constexpr ControlSpec kOperationGroup[] = {
    {"标签1", K::Label, "分隔符", 9, 17, 48, 16},
    {kDelimiterBoxName, K::Edit, "", 51, 16, 64, 20, Input::Text},
    {kImportButton, K::Button, "导入", 8, 43, 107, 24},
    {kExportButton, K::Button, "导出", 8, 70, 107, 24},
    {"分隔条1", K::Separator, "", 122, 6, 2, 97},
    {"分隔条2", K::Separator, "", 1016, 7, 2, 97},
    {kStartButton, K::Button, "开始处理", 1024, 14, 78, 33},
    {kRemovedLinesButton, K::Button, "显示上一次被剔除数据", 1024, 50, 78, 46},
};

}  // namespace

std::span<const ControlSpec> operationGroupControls() { return kOperationGroup; }

int pageCount() { return int(settingsPanels().size()); }

std::span<const ControlSpec> pageControls(int page) {
  // A page outside 0 ... pageCount() - 1 gets an empty span instead of an index past
  // settingsPanels(); with three panels, for example, both -1 and 3 give no controls.
  return page >= 0 && page < pageCount() ? settingsPanels()[size_t(page)]->controls
                                         : std::span<const ControlSpec>();
}

}  // namespace quorvan::ui
