#pragma once
// The lines of a stream through a chain on the two cores: the reading thread gathers lines in
// batches; two lanes (each a thread with the twins of the chain's steps) pass whole batches,
// and the lane that finds the oldest batch passed writes its lines to the chain's outputs, so
// they go out in the input's order while the reading goes on. The outputs and the counts are
// those of passing every line through the chain itself.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "spill/line_stream.h"

namespace quorvan::spill {

class LineLanes {
 public:
  // Lanes for `chain` (its outputs and mark already set); nothing when a step has no twin or
  // no thread is to be had, and the chain then passes its lines itself.
  static std::unique_ptr<LineLanes> start(LineChain& chain);
  ~LineLanes();

  // Takes the input's next line; false when the chain has ended (an output failed or a step
  // ran out of memory: the chain's failed() says which).
  bool pass(TextView line);
  // Writes every line taken, then adds the lanes' counts to the chain's; false when the chain
  // has ended. Call it once, after the last line.
  bool finish();

  struct Batch;
  struct Lane;
  explicit LineLanes(LineChain& chain);

 private:
  bool handOn();
  void writeHead(std::unique_lock<std::mutex>& lock);
  bool writeOut(Batch& batch);
  bool writeLines(Batch& batch);
  bool writeEarly(Batch& batch, size_t number);
  void work(Lane& lane);
  void stop();

  LineChain& chain_;
  std::vector<std::unique_ptr<Batch>> ring_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable filled_;   // a batch to pass, or the end
  std::condition_variable written_;  // a batch written, or the chain ended
  size_t filling_ = 0;               // the batch being gathered, by number
  size_t nextToPass_ = 0;
  size_t nextToWrite_ = 0;
  bool writing_ = false;  // a lane is writing the batch nextToWrite_
  bool stopping_ = false;
  bool ended_ = false;  // the chain failed
};

}  // namespace quorvan::spill
