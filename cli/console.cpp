/*
 * Implements the console's message printing and progress bar. Each message and each bar draw takes
 * mutex_. beginPhase starts a ticker thread that redraws the bar every 100 ms when the percent
 * changes. endPhase stops and joins that thread, then clears the line. The destructor calls
 * endPhase, so no ticker outlives the console.
 */
#include "cli/console.h"

#include <algorithm>
#include <chrono>

namespace quorvan::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kTickInterval = std::chrono::milliseconds(100);

}  // namespace

Console::~Console() { endPhase(); }

void Console::information(std::string_view utf8) {
  if (!quiet_) printLine(utf8);
}

void Console::warning(std::string_view utf8) { printLine(utf8); }

void Console::error(std::string_view utf8) {
  std::string line = "quorvan-cli: ";
  for (char c : utf8) {
    if (c == '\n') {
      line += ": ";
    } else {
      line += c;
    }
  }
  printLine(line);
}

void Console::output(std::string_view utf8) {
  platform::StreamWriter out(platform::StandardStream::Output);
  if (out.usable() && out.write(utf8) && out.write("\n")) out.flush();
}

void Console::printLine(std::string_view utf8) {
  std::lock_guard lock(mutex_);
  eraseLocked();
  stream_.write(utf8);
  stream_.write("\n");
  stream_.flush();
  lastDrawn_ = -1;  // the bar is drawn again at the next tick
}

void Console::beginPhase(std::string_view label, const std::atomic<int32_t>& percent) {
  // With progress hidden no thread starts, and endPhase then returns at once because the ticker is
  // not joinable.
  if (!progressShown_) return;
  // Any open phase is ended first: assigning a new thread to a still-joinable std::thread would
  // call std::terminate.
  endPhase();
  {
    std::lock_guard lock(mutex_);
    label_ = label;
    percent_ = &percent;
    stopping_ = false;
    // Drawn at once, so the bar shows before the first tick.
    drawLocked(percent.load(std::memory_order_relaxed));
  }
  ticker_ = std::thread([this] { tick(); });
}

void Console::endPhase() {
  if (!ticker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  ticker_.join();
  std::lock_guard lock(mutex_);
  // The final value is drawn once before the line is erased, so a late change of percent is not
  // skipped.
  drawLocked(percent_->load(std::memory_order_relaxed));
  eraseLocked();
  percent_ = nullptr;
}

void Console::tick() {
  std::unique_lock lock(mutex_);
  // The wait releases the lock, so messages can print between ticks, and it returns true once
  // stopping_ is set, which ends the loop.
  while (!wake_.wait_for(lock, kTickInterval, [this] { return stopping_; })) {
    int32_t percent = percent_->load(std::memory_order_relaxed);
    if (percent != lastDrawn_) drawLocked(percent);
  }
}

void Console::drawLocked(int32_t percent) {
  // A value above 100 shows as a full bar, as in the window.
  const int32_t shown = std::clamp(percent, 0, 100);
  // Integer scaling: 50% fills 15 of 30 cells, and 3% fills none.
  const int filled = shown * kBarWidth / 100;
  // A carriage return and the ANSI erase-to-end-of-line sequence let the bar overwrite itself in
  // place.
  std::string line = "\r\x1b[K";
  line += label_;
  line += " [";
  line.append(size_t(filled), '#');
  line.append(size_t(kBarWidth - filled), '.');
  line += "] ";
  line += std::to_string(shown);
  line += "%";
  stream_.write(line);
  stream_.flush();
  barDrawn_ = true;
  lastDrawn_ = percent;
}

void Console::eraseLocked() {
  if (!barDrawn_) return;
  stream_.write("\r\x1b[K");
  stream_.flush();
  barDrawn_ = false;
}

}  // namespace quorvan::cli
