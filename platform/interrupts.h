#pragma once
// Temporary files that must not outlive an interrupted run.
//
// Every temporary file the tool creates (and every second name it keeps for an old file while
// a group of files is published) is registered for as long as it exists. On SIGINT, SIGTERM,
// SIGHUP or SIGQUIT the handler installed by removeTemporariesOnSignal() unlinks every
// registered name, with async-signal-safe calls only, and ends the process with 128 + the
// signal number. A PublishingSection keeps that handler waiting, on every thread, so that a
// group of renames happens all or not at all.
#include <signal.h>

#include <string>

namespace quorvan::platform {

// Installs the handler for the four signals; a signal ignored when the program started (nohup,
// a background job of a script) stays ignored. Call once, early in main(), before any thread
// starts.
void removeTemporariesOnSignal();

// Ends the process at once with `status`, as the handler does: waits for a publishing section
// on another thread, unlinks every registered name, and calls _exit. For a program that must
// not wait for a job of its own. Call it outside any PublishingSection.
[[noreturn]] void endRemovingTemporaries(int status);

// From now on the four signals end nothing: for a run whose files have begun to take their
// place, so that its status says what the files hold (a run ended by a signal after its
// result was published would say it was interrupted, and be run again over its own output).
// Call it inside the PublishingSection that publishes; irreversible.
void finishDespiteInterrupts();

class TemporaryRegistry;

// One registered name. The owner changes it only through hold() and release(), from any
// thread; not copyable, not movable (the registry links the objects themselves).
class TemporaryName {
 public:
  TemporaryName() = default;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() { release(); }

  // Registers `path` (UTF-8), replacing the name held before. Hold a name the moment its file
  // exists: create the file and hold its name inside one PublishingSection.
  void hold(std::string path);
  // Forgets the name (the file itself is not touched): call it once the file is gone or has
  // become the target.
  void release();
  const std::string& path() const { return path_; }
  const char* c_str() const { return path_.c_str(); }
  bool empty() const { return path_.empty(); }

 private:
  friend class TemporaryRegistry;
  std::string path_;
  TemporaryName* previous_ = nullptr;
  TemporaryName* next_ = nullptr;
  bool linked_ = false;
};

// While one exists on any thread, the four signals wait: on this thread they are blocked, on
// another the handler waits for the section to end. Keep it short (a few renames). Nestable.
class PublishingSection {
 public:
  PublishingSection();
  ~PublishingSection();
  PublishingSection(const PublishingSection&) = delete;
  PublishingSection& operator=(const PublishingSection&) = delete;
};

}  // namespace quorvan::platform
