#pragma once
// Data texts: what the user types that an operation compares with, cuts from or puts into the
// lines (a delimiter, a find text, a pattern, a prefix). They reach the engine in the working
// lines' encoding; numbers and paths in boxes stay GBK.
#include <string_view>

#include "core/job.h"
#include "core/operation_descriptor.h"

namespace quorvan {

// Whether the box is a data box of the panel: a text box that no "打开" button fills.
bool isDataBox(const Panel& panel, const ControlSpec& box);

// The text of a data box in `encoding`. The empty text when a character of it has no code
// there: dispatch refuses such a job before its body runs (dataTextsFit).
Text dataText(JobHost& host, std::string_view box, Encoding encoding);
// The same in the working lines' encoding.
inline Text dataText(Job& job, std::string_view box) {
  return dataText(job.host, box, job.store.encoding);
}

// Whether the delimiter and every data box of the operation can be written in `encoding`.
bool dataTextsFit(JobHost& host, const OperationDescriptor& operation, Encoding encoding);

// The number in a number box, read from its GBK text as toInt and toNumber read.
int32_t integerInBox(JobHost& host, std::string_view box);
double realInBox(JobHost& host, std::string_view box);

// "注意：输入的文字中有 GBK 无法表示的字符！"
const Text& unencodableTextMessage();

}  // namespace quorvan
