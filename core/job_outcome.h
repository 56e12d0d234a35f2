#pragma once
// JobOutcome: how a job ended, as a value. The window shows its message; the batch tool turns
// its kind into an exit status. Nobody has to read a message text to learn what happened.
#include <string>
#include <utility>

#include "core/text.h"

namespace quorvan {

enum class OutcomeKind {
  Done,         // the job did what it was asked (or had nothing to do)
  Warned,       // done, but some data was left out (a file not merged, data after NUL/SUB)
  Refused,      // the settings were refused; nothing changed
  FileFailed,   // a file could not be read or written; nothing changed
  OutOfMemory,  // memory ran short; nothing changed
};

struct JobOutcome {
  OutcomeKind kind = OutcomeKind::Done;
  // The closing message (GBK), or empty when the job ends without one.
  Text message;
  // False for a refusal that the window makes without a word: only the batch tool says it.
  bool shown = true;
  // The file that could not be read or written (GBK) and the system's reason (FileFailed); for
  // Warned, the files left out (one per line), if any.
  Text path;
  std::string reason;
  // Done: the folder (GBK) of the file the job wrote, which the window offers to open from the
  // closing message; empty when there is none to offer.
  Text folder;

  static JobOutcome done(Text message = {}) { return make(OutcomeKind::Done, std::move(message)); }
  // Done, having written a file into `folder`.
  static JobOutcome written(Text message, TextView folder) {
    JobOutcome outcome = make(OutcomeKind::Done, std::move(message));
    outcome.folder = folder;
    return outcome;
  }
  static JobOutcome warned(Text message) { return make(OutcomeKind::Warned, std::move(message)); }
  static JobOutcome refused(Text message) { return make(OutcomeKind::Refused, std::move(message)); }
  // A refusal the window makes silently; `message` is what the batch tool prints.
  static JobOutcome refusedSilently(Text message) {
    JobOutcome outcome = make(OutcomeKind::Refused, std::move(message));
    outcome.shown = false;
    return outcome;
  }
  static JobOutcome fileFailed(Text message, TextView path, std::string reason) {
    JobOutcome outcome = make(OutcomeKind::FileFailed, std::move(message));
    outcome.path = path;
    outcome.reason = std::move(reason);
    return outcome;
  }
  static JobOutcome outOfMemory(Text message) {
    return make(OutcomeKind::OutOfMemory, std::move(message));
  }

  // The job changed what it was asked to change (possibly with a warning).
  bool ran() const { return kind == OutcomeKind::Done || kind == OutcomeKind::Warned; }

 private:
  static JobOutcome make(OutcomeKind kind, Text message) {
    JobOutcome outcome;
    outcome.kind = kind;
    outcome.message = std::move(message);
    return outcome;
  }
};

}  // namespace quorvan
