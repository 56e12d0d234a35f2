#pragma once
// A settings panel of the window as plain data (UTF-8 literals): the group box, its page of the
// settings tab control and its controls with their places. Each operation declares the panel
// it reads beside its body, so the engine's form names and the window's controls are one list.
#include <span>
#include <string_view>

namespace quorvan {

enum class ControlKind { Label, RedLabel, WrappedLabel, Edit, Button, CheckBox, Separator };

// What an edit box takes from the keyboard.
enum class Input { Text, Integer, Decimal, ReadOnly };

// What an "打开" button asks for, and so what it writes into the box it fills.
enum class Browse {
  None,
  TextFile,   // one file to read
  TextFiles,  // one or more files to read, joined with "|"
  Folder,     // a folder to write into
};

struct Place {
  int x, y, width, height;
};

struct ControlSpec {
  std::string_view formName;
  ControlKind kind;
  std::string_view caption;
  int x, y, width, height;
  Input input = Input::Text;
  Browse browse = Browse::None;
  std::string_view fills{};  // the edit box a browse button fills
};

// A group box filling one page of "选择夹2". Several operations may share one panel.
struct Panel {
  std::string_view formName;  // "分组框17"
  int page;                   // its page of the tab control
  std::span<const ControlSpec> controls;
};

// An operation's radio button in "分组框1".
struct RadioButton {
  std::string_view formName{};  // "单选框6"
  std::string_view caption{};
  Place place{};
};

}  // namespace quorvan
