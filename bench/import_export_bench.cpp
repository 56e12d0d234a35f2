// Import and export of 10 million mobile numbers (CR LF): the floor every operation stands on.
//
//   cmake -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVAN_BUILD_BENCH=ON
//   cmake --build build-bench && build-bench/bench/import_export_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/line_list.h"
#include "io/counted_reading.h"
#include "io/line_writer.h"
#include "platform/files.h"

namespace {

// The count the import is checked against; numbersFile writes exactly this many lines.
constexpr int kLines = 10'000'000;

const std::string& numbersFile() {
  // Built once per process; a file of this name already in the temporary folder is used as it
  // stands, so a stale one shows up only through the line count checked in BM_Import10M.
  static const std::string path = [] {
    std::string file = (std::filesystem::temp_directory_path() / "quorvan-bench-10m.txt").string();
    if (std::filesystem::exists(file)) return file;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    uint32_t state = 12345;
    std::string block;
    for (int i = 0; i < kLines; ++i) {
      // A linear congruential step from a fixed seed, so every build writes the same numbers: "13"
      // plus nine digits plus CR LF, 13 bytes a line, about 130 MB in all.
      state = state * 1664525u + 1013904223u;
      char line[16];
      std::snprintf(line, sizeof line, "13%09u\r\n", state % 1000000000u);
      block += line;
      // Lines gather in a block of just over 1 MiB before each write, so memory stays small
      // whatever kLines is.
      if (block.size() > (1 << 20)) {
        std::fwrite(block.data(), 1, block.size(), out);
        block.clear();
      }
    }
    // The last, partly filled block.
    std::fwrite(block.data(), 1, block.size(), out);
    std::fclose(out);
    return file;
  }();
  return path;
}

void importLines(quorvan::LineList& lines) {
  quorvan::platform::InputFile file;
  if (!file.open(numbersFile())) std::abort();
  // readCountedLines needs a progress counter; its value is not read here.
  std::atomic<int32_t> progress{0};
  quorvan::readCountedLines(file, lines, progress);
}

void BM_Import10M(benchmark::State& state) {
  for (auto _ : state) {
    quorvan::LineList lines;
    importLines(lines);
    if (lines.count() != kLines) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(lines);
  }
  // Throughput is reckoned from the input file's size times the iterations run.
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(numbersFile()));
}
BENCHMARK(BM_Import10M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export10M(benchmark::State& state) {
  quorvan::LineList lines;
  // The import runs once, outside the timed loop, so only writing is measured.
  importLines(lines);
  std::string target = numbersFile() + ".out";
  for (auto _ : state) {
    std::atomic<int32_t> progress{0};
    std::string reason;
    if (!quorvan::writeLinesToFile(target, lines, progress, reason))
      state.SkipWithError(reason.c_str());
  }
  std::filesystem::remove(target);
  // The output file is already removed, so the input file's size stands for the bytes written.
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(numbersFile()));
}
BENCHMARK(BM_Export10M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
