#pragma once
// LineStore: the working lines, the removed lines, the progress value and the last import.
//
// One instance lives in EngineState. Only the running job writes the lists; the window reads
// workingLines only while its list view shows rows, which jobs that change the lines prevent
// (clearItems first, setItemCount last). progressPercent has one writer (the job) and one
// reader (the window's timer): a relaxed atomic is enough.
#include <atomic>
#include <cstdint>

#include "core/encoding.h"
#include "core/line_list.h"
#include "core/text.h"

namespace quorvan {

struct LineStore {
  LineList workingLines;
  // Replaced, never appended to, by each operation that removes lines.
  LineList removedLines;
  std::atomic<int32_t> progressPercent{0};
  // Full path (GBK) of the file chosen by the last import; the split export names its files
  // after it.
  Text lastImportedPath;
  // The encoding of the working and removed lines, which every data text of a job is turned
  // into, and whether their file began with the UTF-8 byte order mark (files written from them
  // then begin with one too). Set by each import.
  Encoding encoding = Encoding::Gbk;
  bool byteOrderMark = false;
  // How import takes a file's encoding (the batch tool's choice; the window decides by the bytes).
  EncodingChoice importEncoding = EncodingChoice::Auto;

  void setProgress(int32_t percent) { progressPercent.store(percent, std::memory_order_relaxed); }
  int32_t progress() const { return progressPercent.load(std::memory_order_relaxed); }
};

}  // namespace quorvan
