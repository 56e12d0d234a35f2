#include "platform/interrupts.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>

namespace quorvan::platform {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The list of registered names, guarded by a spin lock that the signal handler can take too
// (a mutex cannot be taken in a handler). A thread holds the lock only with the signals
// blocked, so the handler never waits for its own thread.
class TemporaryRegistry {
 public:
  static void lock() {
    while (locked_.test_and_set(std::memory_order_acquire)) sched_yield();
  }
  static void unlock() { locked_.clear(std::memory_order_release); }

  static void add(TemporaryName& name) {
    name.previous_ = nullptr;
    name.next_ = first_;
    if (first_) first_->previous_ = &name;
    first_ = &name;
    name.linked_ = true;
  }
  static void remove(TemporaryName& name) {
    if (!name.linked_) return;
    (name.previous_ ? name.previous_->next_ : first_) = name.next_;
    if (name.next_) name.next_->previous_ = name.previous_;
    name.previous_ = name.next_ = nullptr;
    name.linked_ = false;
  }

  static void onSignal(int signal) {
    if (finishing_.load(std::memory_order_relaxed)) return;
    while (locked_.test_and_set(std::memory_order_acquire)) {
    }
    // The handler may have waited for a publishing section on another thread that began to put
    // the run's files in place: then the run finishes.
    if (finishing_.load(std::memory_order_relaxed)) {
      locked_.clear(std::memory_order_release);
      return;
    }
    removeAllAndExit(128 + signal);
  }
  static void finish() { finishing_.store(true, std::memory_order_relaxed); }

  [[noreturn]] static void end(int status) {
    // Waits for a publishing section on another thread; the lock is never given back, so no
    // name changes after this point.
    while (locked_.test_and_set(std::memory_order_acquire)) {
    }
    removeAllAndExit(status);
  }

 private:
  // With the lock held for good.
  [[noreturn]] static void removeAllAndExit(int status) {
    for (const TemporaryName* name = first_; name; name = name->next_) unlink(name->path_.c_str());
    _exit(status);
  }

  static inline std::atomic_flag locked_ = ATOMIC_FLAG_INIT;
  static inline TemporaryName* first_ = nullptr;
  static inline std::atomic<bool> finishing_ = false;
};

namespace {

sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

thread_local int tDepth = 0;
thread_local sigset_t tMaskBefore;

}  // namespace

void removeTemporariesOnSignal() {
  struct sigaction action {};
  action.sa_handler = &TemporaryRegistry::onSignal;
  action.sa_mask = interruptSet();
  for (int signal : kInterrupts) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void endRemovingTemporaries(int status) {
  // No signal handler may start on this thread while it holds the lock for good.
  const sigset_t set = interruptSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  TemporaryRegistry::end(status);
}

void finishDespiteInterrupts() { TemporaryRegistry::finish(); }

PublishingSection::PublishingSection() {
  if (tDepth++ > 0) return;
  const sigset_t set = interruptSet();
  pthread_sigmask(SIG_BLOCK, &set, &tMaskBefore);
  TemporaryRegistry::lock();
}

PublishingSection::~PublishingSection() {
  if (--tDepth > 0) return;
  TemporaryRegistry::unlock();
  // A signal that came meanwhile is delivered here, and finds the names as they are now.
  pthread_sigmask(SIG_SETMASK, &tMaskBefore, nullptr);
}

void TemporaryName::hold(std::string path) {
  PublishingSection section;
  TemporaryRegistry::remove(*this);
  path_ = std::move(path);
  if (!path_.empty()) TemporaryRegistry::add(*this);
}

void TemporaryName::release() {
  if (!linked_ && path_.empty()) return;
  {
    PublishingSection section;
    TemporaryRegistry::remove(*this);
  }
  path_.clear();
}

}  // namespace quorvan::platform
