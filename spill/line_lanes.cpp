#include "spill/line_lanes.h"

#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/available_memory.h"

namespace quorvan::spill {
namespace {

// A batch is handed on at this many bytes or lines: large enough that handing on costs
// nothing beside passing, small enough that the batches in flight stay at a few MB.
constexpr size_t kBatchBytes = size_t(256) << 10;
constexpr size_t kBatchLines = 16384;
// A batch whose lines grow past this (a step that lengthens them) writes what it has as soon as
// it is the oldest, and goes on.
constexpr size_t kBatchOutputBytes = size_t(1) << 20;
// The address space two lanes take beside the reading thread: a stack and a heap of the C
// library each (64 MiB, reserved at twice that while it is aligned).
constexpr uint64_t kLanesAddressSpace = uint64_t(320) << 20;
// Batches in flight: one being gathered, two being passed, the rest waiting or written.
constexpr size_t kBatches = 6;
constexpr size_t kLanes = 2;

}  // namespace

struct LineLanes::Batch {
  std::string input;
  std::vector<size_t> inputEnds;
  std::string output;
  std::vector<size_t> outputEnds;  // end << 1, | 1 for a removed line
  LineChain::Failure failure = LineChain::Failure::None;
  size_t failedStep = 0;
  bool passed = false;

  void clear() {
    input.clear();
    inputEnds.clear();
    output.clear();
    outputEnds.clear();
    failure = LineChain::Failure::None;
    passed = false;
  }
};

// Where a lane's chain puts its lines: the batch being passed.
class BatchOutput final : public LineOutput {
 public:
  explicit BatchOutput(bool removed) : removed_(removed) {}
  void into(LineLanes::Batch* batch) { batch_ = batch; }
  bool begin(bool) override { return true; }
  bool line(TextView text) override;

 private:
  bool removed_;
  LineLanes::Batch* batch_ = nullptr;
};

bool BatchOutput::line(TextView text) {
  batch_->output.append(text);
  batch_->outputEnds.push_back(batch_->output.size() << 1 | size_t(removed_));
  return true;
}

struct LineLanes::Lane {
  std::vector<std::unique_ptr<LineStep>> steps;
  BatchOutput kept{false};
  BatchOutput removed{true};
  std::unique_ptr<LineChain> chain;
};

LineLanes::LineLanes(LineChain& chain) : chain_(chain) {}

std::unique_ptr<LineLanes> LineLanes::start(LineChain& chain) {
  if (chain.size() == 0) return nullptr;
  // Under a tight limit on the address space the lines are passed by the reading thread alone.
  if (const std::optional<uint64_t> left = platform::memorySources().processLeft;
      left && *left < kLanesAddressSpace)
    return nullptr;
  auto lanes = std::make_unique<LineLanes>(chain);
  for (size_t i = 0; i < kLanes; ++i) {
    auto lane = std::make_unique<Lane>();
    lane->steps = chain.twinSteps();
    if (lane->steps.empty()) return nullptr;
    std::vector<LineStep*> steps;
    for (const auto& step : lane->steps) steps.push_back(step.get());
    lane->chain = std::make_unique<LineChain>(std::move(steps), chain.removedFrom(),
                                              chain.writesKept() ? &lane->kept : nullptr,
                                              chain.writesRemoved() ? &lane->removed : nullptr);
    lanes->lanes_.push_back(std::move(lane));
  }
  for (size_t i = 0; i < kBatches; ++i) lanes->ring_.push_back(std::make_unique<Batch>());
  for (auto& lane : lanes->lanes_) {
    try {
      lanes->threads_.emplace_back([&lanes = *lanes, &lane = *lane] { lanes.work(lane); });
    } catch (const std::system_error&) {
      break;  // one lane is still two threads
    }
  }
  if (lanes->threads_.empty()) return nullptr;
  return lanes;
}

LineLanes::~LineLanes() { stop(); }

void LineLanes::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  filled_.notify_all();
  written_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

bool LineLanes::pass(TextView line) {
  Batch& batch = *ring_[filling_ % kBatches];
  batch.input.append(line);
  batch.inputEnds.push_back(batch.input.size());
  if (batch.input.size() < kBatchBytes && batch.inputEnds.size() < kBatchLines) return true;
  return handOn();
}

// Hands the batch gathered to the lanes, and waits until the next batch in the ring has been
// written and is free to gather.
bool LineLanes::handOn() {
  std::unique_lock lock(mutex_);
  ++filling_;
  filled_.notify_one();
  written_.wait(lock, [&] { return ended_ || filling_ - nextToWrite_ < kBatches; });
  return !ended_;
}

// Writes the oldest batches while they are passed, unless another lane is writing them.
void LineLanes::writeHead(std::unique_lock<std::mutex>& lock) {
  while (!writing_ && !ended_ && !stopping_ && nextToWrite_ < filling_ &&
         ring_[nextToWrite_ % kBatches]->passed) {
    writing_ = true;
    Batch& batch = *ring_[nextToWrite_ % kBatches];
    lock.unlock();
    const bool written = writeOut(batch);
    lock.lock();
    writing_ = false;
    ++nextToWrite_;
    ended_ = !written;
    written_.notify_all();
  }
}

bool LineLanes::writeOut(Batch& batch) {
  if (!writeLines(batch)) return false;
  if (batch.failure != LineChain::Failure::None) {
    chain_.failOutOfMemory(batch.failedStep);
    return false;
  }
  batch.clear();
  return true;
}

bool LineLanes::writeLines(Batch& batch) {
  size_t from = 0;
  for (const size_t end : batch.outputEnds) {
    const size_t to = end >> 1;
    if (!chain_.emit(TextView(batch.output).substr(from, to - from), (end & 1) != 0)) return false;
    from = to;
  }
  batch.output.clear();
  batch.outputEnds.clear();
  return true;
}

bool LineLanes::writeEarly(Batch& batch, size_t number) {
  std::unique_lock lock(mutex_);
  // Stopped without finish() (the walk threw), the batches before may never be passed.
  written_.wait(lock, [&] { return stopping_ || ended_ || (nextToWrite_ == number && !writing_); });
  if (stopping_ || ended_) return false;
  writing_ = true;
  lock.unlock();
  const bool written = writeLines(batch);
  lock.lock();
  writing_ = false;
  ended_ = !written;
  written_.notify_all();
  return written;
}

void LineLanes::work(Lane& lane) {
  std::unique_lock lock(mutex_);
  for (;;) {
    filled_.wait(lock, [&] { return stopping_ || nextToPass_ < filling_; });
    if (stopping_) return;
    const size_t number = nextToPass_++;
    Batch& batch = *ring_[number % kBatches];
    lock.unlock();
    lane.kept.into(&batch);
    lane.removed.into(&batch);
    size_t from = 0;
    try {
      for (const size_t end : batch.inputEnds) {
        if (!lane.chain->pass(TextView(batch.input).substr(from, end - from), 0)) {
          batch.failure = lane.chain->failed();
          batch.failedStep = lane.chain->failedStep();
          break;
        }
        from = end;
        if (batch.output.size() > kBatchOutputBytes && !writeEarly(batch, number)) break;
      }
    } catch (const std::bad_alloc&) {
      // The lines kept out of memory: said as the last step's failure.
      batch.failure = LineChain::Failure::OutOfMemory;
      batch.failedStep = lane.chain->size() - 1;
    }
    lock.lock();
    batch.passed = true;
    writeHead(lock);
  }
}

bool LineLanes::finish() {
  {
    std::unique_lock lock(mutex_);
    if (!ended_ && !ring_[filling_ % kBatches]->inputEnds.empty()) {
      ++filling_;
      filled_.notify_one();
    }
    written_.wait(lock, [&] { return ended_ || nextToWrite_ == filling_; });
  }
  stop();
  if (ended_) return false;
  for (const auto& lane : lanes_) chain_.addCounts(*lane->chain);
  return true;
}

}  // namespace quorvan::spill
