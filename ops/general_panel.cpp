/*
 * Defines the general panel, whose only control is a red note asking for a delimiter before any
 * operation runs.
 */
#include "ops/general_panel.h"

namespace quorvan {
namespace {

constexpr ControlSpec kControls[] = {
    {"标签21", ControlKind::RedLabel,
     "注：很多操作都需要您输入分隔符，请提前填入分隔符，如果只有一列就随便输入一个", 320, 32, 479,
     16},
};

}  // namespace

const Panel kGeneralPanel{"分组框2", 0, kControls};

}  // namespace quorvan
