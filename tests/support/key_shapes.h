#pragma once
// Column values in the shapes that made the engine's order slow to reach: many ties in few
// patterns, and numbers lying within the tolerance of each other. Fixed seeds: the same keys
// every run.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quorvan::testing {

enum class KeyShape {
  Alternating,      // 0, 1, 0, 1 ...
  Pairs,            // rec0, rec0, rec1, rec1 ...: records in pairs
  TenCities,        // ten city names at random
  RepeatedAmounts,  // two-decimal amounts from a few hundred values
  AllEqual,
  SortedWithTies,
  ReverseWithTies,
  RandomTies,   // n / 4 distinct values at random
  NearEqual,    // numbers 3e-8 apart in small groups: neighbours equal, ends not
  OneLooseRun,  // every number within the tolerance of the next, shuffled
};

inline constexpr KeyShape kKeyShapes[] = {KeyShape::Alternating,     KeyShape::Pairs,
                                          KeyShape::TenCities,       KeyShape::RepeatedAmounts,
                                          KeyShape::AllEqual,        KeyShape::SortedWithTies,
                                          KeyShape::ReverseWithTies, KeyShape::RandomTies,
                                          KeyShape::NearEqual,       KeyShape::OneLooseRun};

inline const char* shapeName(KeyShape shape) {
  constexpr const char* names[] = {"alternating", "pairs",        "ten cities", "repeated amounts",
                                   "all equal",   "sorted",       "reverse",    "random ties",
                                   "near equal",  "one loose run"};
  return names[int(shape)];
}

inline std::vector<std::string> shapedKeys(KeyShape shape, size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> keys;
  keys.reserve(n);
  char buffer[64];
  auto decimal = [&](double value, int digits) {
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return std::string(buffer);
  };
  static const char* const cities[] = {"Beijing",  "Shanghai", "Guangzhou", "Shenzhen", "Chengdu",
                                       "Hangzhou", "Wuhan",    "Xian",      "Nanjing",  "Tianjin"};
  for (size_t i = 0; i < n; ++i) {
    switch (shape) {
      case KeyShape::Alternating:
        keys.push_back(std::to_string(i % 2));
        break;
      case KeyShape::Pairs:
        keys.push_back("rec" + std::to_string(i / 2));
        break;
      case KeyShape::TenCities:
        keys.push_back(cities[random() % 10]);
        break;
      case KeyShape::RepeatedAmounts:
        keys.push_back(decimal(double(random() % 400) / 100.0 + 5, 2));
        break;
      case KeyShape::AllEqual:
        keys.push_back("same");
        break;
      case KeyShape::SortedWithTies:
        keys.push_back(std::to_string(1000000 + i / 3));
        break;
      case KeyShape::ReverseWithTies:
        keys.push_back(std::to_string(1000000 + (n - i) / 3));
        break;
      case KeyShape::RandomTies:
        keys.push_back(std::to_string(random() % (n / 4 + 1)));
        break;
      case KeyShape::NearEqual:
        keys.push_back(decimal(double(random() % 5) + double(random() % 8) * 3e-8, 9));
        break;
      case KeyShape::OneLooseRun:
        keys.push_back(decimal(2.0 + double(i) * 6e-8, 9));
        break;
    }
  }
  if (shape == KeyShape::OneLooseRun) std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}

}  // namespace quorvan::testing
