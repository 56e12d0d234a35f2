// Writes LINES eleven-digit mobile numbers, CR LF, from a fixed seed, fast enough for a billion
// lines (13 GB) and in memory that does not grow with them:
//
//   make_huge_numbers PATH LINES SEED [SPAN]
//
// Without SPAN, about 30 % of the lines repeat an earlier line: line i is the number of index
// j, where j is i itself or, three times in ten, an earlier line's own index. The number of an
// index is a hash of it, so a repeat is made again rather than remembered (two indexes may also
// share a number by chance, a few percent more repeats at a billion lines). With SPAN, every line
// is the number of an index drawn below SPAN: a file of LINES lines made with SPAN = 2 x N shares
// about a third of its lines with the N-line file (half its indexes, seven in ten of them its own).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// China's mobile segments, as bench/make_data.py has them.
constexpr uint64_t kPrefixes[] = {134, 135, 136, 137, 138, 139, 147, 148, 150, 151, 152, 157,
                                  158, 159, 172, 178, 182, 183, 184, 187, 188, 198, 130, 131,
                                  132, 145, 146, 155, 156, 166, 171, 175, 176, 185, 186, 133,
                                  149, 153, 173, 174, 177, 180, 181, 189, 199, 170, 162, 165};

uint64_t mix(uint64_t x) {  // splitmix64's finaliser
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

uint64_t numberOf(uint64_t index) {
  const uint64_t h = mix(index ^ 0x51ED2705u);
  return kPrefixes[h % (sizeof kPrefixes / sizeof kPrefixes[0])] * 100000000 +
         (h >> 16) % 100000000;
}

uint64_t draw(uint64_t seed, uint64_t line) { return mix(seed * 0x100000001B3u + line); }

// Whether line `line` repeats an earlier one (three lines in ten, never the first).
bool repeats(uint64_t seed, uint64_t line) { return line > 0 && draw(seed, line) % 10 < 3; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_huge_numbers PATH LINES SEED [SPAN]\n");
    return 2;
  }
  const uint64_t lines = std::strtoull(argv[2], nullptr, 10);
  const uint64_t seed = std::strtoull(argv[3], nullptr, 10);
  const uint64_t span = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0;
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  constexpr size_t kLine = 13;
  std::vector<char> block(kLine * 65536);
  size_t filled = 0;
  for (uint64_t i = 0; i < lines; ++i) {
    const uint64_t r = draw(seed, i);
    uint64_t index = i;
    if (span > 0) {
      index = r % span;
    } else if (repeats(seed, i)) {
      // An earlier line that is not a repeat itself, so that its number is the index's.
      for (uint64_t k = 0; index == i || repeats(seed, index); ++k) index = mix(r + k) % i;
    }
    uint64_t number = numberOf(index);
    char* line = block.data() + filled;
    for (int digit = 10; digit >= 0; --digit) {
      line[digit] = char('0' + number % 10);
      number /= 10;
    }
    line[11] = '\r';
    line[12] = '\n';
    filled += kLine;
    if (filled == block.size() || i + 1 == lines) {
      if (std::fwrite(block.data(), 1, filled, out) != filled) {
        std::perror(argv[1]);
        return 1;
      }
      filled = 0;
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
