#pragma once
// The main window's own controls: form name, kind, caption, place and size. Plain data (UTF-8
// literals), read once when the window is built. The radio buttons and the settings pages come
// from the operation table, each operation declaring its own.
#include <span>
#include <string_view>

#include "core/panel.h"

namespace quorvan::ui {

inline constexpr std::string_view kWindowTitle = "Quorvan文本处理工具V" QUORVAN_VERSION;
inline constexpr int kWindowWidth = 1123;
inline constexpr int kWindowHeight = 724;
inline constexpr Place kListPlace{0, 0, 1119, 500};
inline constexpr Place kProgressPlace{1, 501, 1115, 23};
inline constexpr Place kOperationGroupPlace{1, 519, 1115, 105};
inline constexpr Place kSettingsTabsPlace{-2, 623, 1118, 72};
// A line of status below the settings, in the room the window has there.
inline constexpr Place kStatusPlace{4, 698, 1111, 22};
// The list gives up height, down to this, when the window is smaller than its own size.
inline constexpr int kListMinimumHeight = 120;
// Every page's group box, in the settings tab control.
inline constexpr Place kPanelPlace{3, -4, 1115, 72};

inline constexpr std::string_view kProgressBar = "进度条1";
inline constexpr std::string_view kProgressTimer = "时钟1";
inline constexpr std::string_view kFileDialog = "通用对话框1";
inline constexpr std::string_view kListMenu = "Menu";

// The operation group "分组框1", without its radio buttons.
std::span<const ControlSpec> operationGroupControls();

// The number of settings pages, and the controls of the group box on page `page`
// (0 ... pageCount() - 1).
int pageCount();
std::span<const ControlSpec> pageControls(int page);

}  // namespace quorvan::ui
