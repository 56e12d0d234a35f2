#pragma once
// Lowers the two-thread threshold for one test, so that short lists take the two-thread paths.
#include "core/two_halves.h"

namespace quorvan::testing {

class LoweredTwoHalvesFrom {
 public:
  explicit LoweredTwoHalvesFrom(size_t items) { setTwoHalvesFromForTesting(items); }
  ~LoweredTwoHalvesFrom() { setTwoHalvesFromForTesting(kTwoHalvesFrom); }
  LoweredTwoHalvesFrom(const LoweredTwoHalvesFrom&) = delete;
  LoweredTwoHalvesFrom& operator=(const LoweredTwoHalvesFrom&) = delete;
};

}  // namespace quorvan::testing
