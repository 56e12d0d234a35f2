/*
 * Reads data boxes through the host in the lines' encoding, checks ahead of a job that each of
 * them converts, and reads number boxes from their GBK text.
 */
#include "core/data_texts.h"

#include <algorithm>

#include "core/columns.h"
#include "core/numbers.h"

namespace quorvan {

// A text edit box counts as data unless some control of the same panel declares that it fills it.
bool isDataBox(const Panel& panel, const ControlSpec& box) {
  if (box.kind != ControlKind::Edit || box.input != Input::Text) return false;
  return std::none_of(panel.controls.begin(), panel.controls.end(),
                      [&](const ControlSpec& c) { return c.fills == box.formName; });
}

Text dataText(JobHost& host, std::string_view box, Encoding encoding) {
  // A box whose text does not convert reads as the empty text.
  return host.controlTextIn(box, encoding).value_or(Text());
}

bool dataTextsFit(JobHost& host, const OperationDescriptor& operation, Encoding encoding) {
  // The delimiter is checked for every operation. An operation with no panel needs only that
  // check.
  if (!host.controlTextIn(kDelimiterBoxName, encoding)) return false;
  if (operation.panel == nullptr) return true;
  return std::all_of(operation.panel->controls.begin(), operation.panel->controls.end(),
                     [&](const ControlSpec& box) {
                       return !isDataBox(*operation.panel, box) ||
                              host.controlTextIn(box.formName, encoding).has_value();
                     });
}

int32_t integerInBox(JobHost& host, std::string_view box) {
  return toInt(host.controlText(box), Encoding::Gbk);
}

double realInBox(JobHost& host, std::string_view box) {
  return toNumber(host.controlText(box), Encoding::Gbk);
}

const Text& unencodableTextMessage() {
  static const Text message = gbk("注意：输入的文字中有 GBK 无法表示的字符！");
  return message;
}

}  // namespace quorvan
