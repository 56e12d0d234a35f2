/*
 * Keeps each control's value in two maps keyed by form name: values_ holds the GBK text every
 * reader gets, and typed_ holds the UTF-8 as typed for text boxes. Because set erases a control's
 * typed entry, a later plain set never leaves an older typed text behind. apply turns a given
 * option into sets in a fixed order: untick, tick, fill, then the chosen words. textIn prefers the
 * typed UTF-8 when there is one.
 */
#include "core/control_values.h"

namespace quorvan {

void ControlValues::set(std::string_view control, Text value) {
  values_.insert_or_assign(std::string(control), std::move(value));
  if (auto typed = typed_.find(control); typed != typed_.end()) typed_.erase(typed);
}

// set runs first because it erases the typed entry. If the UTF-8 does not convert, the GBK box
// reads empty, but textIn still converts from the kept UTF-8.
void ControlValues::setTyped(std::string_view control, std::string utf8) {
  set(control, convertText(utf8, Encoding::Utf8, Encoding::Gbk).value_or(Text()));
  typed_.insert_or_assign(std::string(control), std::move(utf8));
}

void ControlValues::apply(const CommandOption& option, const GivenOption& given, bool again) {
  // Unticking comes first, so the option's own tick and words win over any box it also unticks. It
  // is skipped for a repeatable option given again at once, so that its words add up.
  if (!(again && option.repeatable)) {
    for (auto box : option.uncheckBoxes) {
      if (!box.empty()) set(box, "0");
    }
  }
  if (!option.checkBox.empty()) set(option.checkBox, "1");
  size_t next = 0;
  for (const auto& value : option.values) {
    if (value.box.empty()) continue;
    // `at` counts only used value slots, so given.values[at] pairs with the at-th used box.
    // given.values must hold one entry per used box, while `typed` is bounds-checked.
    const size_t at = next++;
    set(value.box, given.values[at]);
    // This is written after set, because set would erase it.
    if (at < given.typed.size() && given.typed[at])
      typed_.insert_or_assign(std::string(value.box), *given.typed[at]);
  }
  for (size_t choice : given.choices) set(option.choices[choice].checkBox, "1");
}

bool ControlValues::ticksAny(const CommandOption& option) const {
  bool ticked = !option.checkBox.empty() && checked(option.checkBox);
  for (const auto& choice : option.choices) ticked = ticked || checked(choice.checkBox);
  return ticked;
}

Text ControlValues::text(std::string_view control) const {
  auto found = values_.find(control);
  return found == values_.end() ? Text() : found->second;
}

std::optional<Text> ControlValues::textIn(std::string_view control, Encoding encoding) const {
  auto typed = typed_.find(control);
  // With no typed entry, the GBK text is converted. The result is empty-optional when it does not
  // fit `encoding`.
  if (typed == typed_.end()) return convertText(text(control), Encoding::Gbk, encoding);
  return convertText(typed->second, Encoding::Utf8, encoding);
}

ControlKindForSet controlForSet(std::span<const std::span<const CommandOption>> options,
                                std::string_view control) {
  // A control that two options name as different kinds is what the last one names.
  ControlKindForSet kind = ControlKindForSet::Unknown;
  // Every table is scanned to its end, so the last naming wins. For example, a box named as a
  // check box and later as an edit box reads as EditBox.
  auto see = [&](std::string_view name, ControlKindForSet as) {
    if (!name.empty() && name == control) kind = as;
  };
  for (std::span<const CommandOption> table : options) {
    for (const auto& option : table) {
      see(option.checkBox, ControlKindForSet::CheckBox);
      for (auto box : option.uncheckBoxes) see(box, ControlKindForSet::CheckBox);
      for (const auto& choice : option.choices) see(choice.checkBox, ControlKindForSet::CheckBox);
      for (const auto& value : option.values) see(value.box, ControlKindForSet::EditBox);
    }
  }
  return kind;
}

std::vector<NamedPath> namedPaths(std::span<const CommandOption> options,
                                  const ControlValues& values) {
  std::vector<NamedPath> paths;
  for (const auto& option : options) {
    for (const auto& value : option.values) {
      if (value.box.empty()) continue;
      if (value.kind != ValueKind::Path && value.kind != ValueKind::Folder) continue;
      Text text = values.text(value.box);
      // Paths come in table order. A repeatable option's "a|b" stays one entry, marked as a list.
      if (!text.empty()) paths.push_back({std::move(text), value.kind, option.repeatable});
    }
  }
  return paths;
}

std::string controlNames(const CommandOption& option) {
  std::string names;
  // For example, a check box, a value box and one word give "选择框4 编辑框12 mobile=选择框12".
  auto add = [&names](std::string_view form) {
    if (form.empty()) return;
    names += (names.empty() ? "" : " ") + std::string(form);
  };
  add(option.checkBox);
  for (const auto& value : option.values) add(value.box);
  for (const auto& choice : option.choices)
    add(std::string(choice.word) + "=" + std::string(choice.checkBox));
  return names;
}

}  // namespace quorvan
