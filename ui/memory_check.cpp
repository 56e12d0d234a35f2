#include "ui/memory_check.h"

#include "core/file_list.h"
#include "core/memory_estimate.h"
#include "core/text_primitives.h"
#include "platform/available_memory.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "spill/spill_file.h"

namespace quorvan::ui {
namespace {

QString sizeText(uint64_t bytes) {
  return QString::fromStdString(platform::gbkToUtf8Lossy(spill::sizeText(bytes)));
}

// "注意：内存不足，数据未改变！" with what the step needs and what is free.
std::optional<QString> refusalIfOver(const QString& step, uint64_t needed, uint64_t budget) {
  // No budget known: the system said nothing, and the step goes as it always went.
  if (budget == 0 || needed <= budget) return std::nullopt;
  return QStringLiteral(
             "注意：内存不足，数据未改变！\n%1约需 %2 内存，现在可用的只有 %3。\n"
             "这样大的文件请用批处理工具 quorvan-cli 处理，它能超出内存运行。")
      .arg(step, sizeText(needed), sizeText(budget));
}

// A regular file's bytes and estimated lines; nothing when it cannot be opened (the job says
// why) or is a stream.
std::optional<LinesSize> sizeOfFile(TextView path) {
  platform::InputFile file;
  if (!file.open(path)) return std::nullopt;
  return fileLinesSize(file);
}

// The files the operation's page names in the boxes its "打开" buttons fill, together.
LinesSize filesRead(const OperationDescriptor& operation, JobHost& host) {
  LinesSize total;
  if (operation.panel == nullptr) return total;
  for (const ControlSpec& placed : operation.panel->controls) {
    if (placed.browse != Browse::TextFile && placed.browse != Browse::TextFiles) continue;
    const Text listed = host.controlText(placed.fills);
    for (TextView path : filesInList(listed)) {
      if (const std::optional<LinesSize> file = sizeOfFile(path)) {
        total.bytes += file->bytes;
        total.lines += file->lines;
      }
    }
  }
  return total;
}

}  // namespace

std::optional<QString> importRefusal(TextView path) {
  const std::optional<LinesSize> file = sizeOfFile(path);
  if (!file) return std::nullopt;
  return refusalIfOver(QStringLiteral("导入这个文件"), importNeeds(*file),
                       platform::availableMemoryBudget());
}

std::optional<QString> operationRefusal(const OperationDescriptor& operation,
                                        const LineStore& store, JobHost& host) {
  const uint64_t budget = platform::availableMemoryBudget();
  const LinesSize read = filesRead(operation, host);
  const LineList& lines = store.workingLines;
  // The bytes the lines' arenas hold first: no line is looked at when even that fits.
  const LinesSize bound{lines.arenaBytes(), uint64_t(lines.count())};
  if (budget == 0 || operationNeeds(operation, bound, read) <= budget) return std::nullopt;
  const QString step = QStringLiteral("“%1”").arg(
      QString::fromUtf8(operation.radio.caption.data(), qsizetype(operation.radio.caption.size())));
  return refusalIfOver(step, operationNeeds(operation, linesSizeOf(lines), read), budget);
}

}  // namespace quorvan::ui
