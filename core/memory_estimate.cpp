#include "core/memory_estimate.h"

#include <algorithm>
#include <string>

namespace quorvan {
namespace {

constexpr uint64_t kHandle = sizeof(LineHandle);

}  // namespace

uint64_t importNeeds(LinesSize file) { return file.bytes + file.lines * kHandle; }

uint64_t operationNeeds(const OperationDescriptor& operation, LinesSize lines, LinesSize read) {
  const MemoryCost& cost = operation.memory;
  const uint64_t perLine = uint64_t(cost.handles) * kHandle + uint64_t(cost.bytes);
  // The files a step reads come in as an import's lines, and cost what the step's lines cost.
  const uint64_t allLines = lines.lines + read.lines;
  return (cost.newTexts ? lines.bytes : 0) + allLines * perLine +
         (read.bytes > 0 ? importNeeds(read) : 0);
}

LinesSize fileLinesSize(platform::InputFile& file) {
  const auto size = uint64_t(std::max<int64_t>(file.size(), 0));
  std::string start(size_t(1) << 20, '\0');
  const int64_t got = size == 0 ? 0 : file.read(start.data(), start.size());
  if (got <= 0) return {size, 0};
  const auto ends = uint64_t(std::count(start.begin(), start.begin() + got, '\n'));
  // The whole file seen: its line ends, and a last line without one.
  if (uint64_t(got) >= size) return {size, ends + (start[size_t(got) - 1] != '\n' ? 1 : 0)};
  return {size, (ends + 1) * size / uint64_t(got)};
}

LinesSize linesSizeOf(const LineList& lines) {
  uint64_t bytes = 0;
  for (const LineHandle& line : lines) bytes += line.view().size();
  return {bytes, uint64_t(lines.count())};
}

}  // namespace quorvan
