#pragma once
// Job: what a job body works with: the engine state, the window, and its hold on the controls.
#include <optional>

#include "core/engine_state.h"
#include "core/job_host.h"
#include "core/job_outcome.h"

namespace quorvan {

// Which frame a job opens, and so which controls startJob disables before its thread starts.
enum class FrameKind {
  Job,   // the five frame controls (openJobFrame)
  File,  // the three file buttons (openFileFrame)
  None,  // runs on the window thread without a frame
};

class Job {
 public:
  // A job started by startJob holds the gate; a body called directly (tests) holds nothing.
  Job(EngineState& state, JobHost& host, FrameKind frame = FrameKind::Job, bool holdsGate = false)
      : state(state), store(state.store), host(host), frame_(frame), holdsGate_(holdsGate) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  EngineState& state;
  LineStore& store;
  JobHost& host;

  // A file chosen before the frame opened (import, export), for the body to use.
  Text chosenFile;

  FrameKind frame() const { return frame_; }
  // Empties the list view; the frame then gives it its rows back as it closes.
  void emptyListView() {
    host.clearItems();
    listEmptied_ = true;
  }
  bool listEmptied() const { return listEmptied_; }
  // Gives back the hold on the controls, if the job has one; true when the controls are to be
  // enabled again (no other job holds them). Safe to call more than once.
  bool releaseControls();
  bool holdsControls() const { return holdsGate_; }

 private:
  FrameKind frame_;
  bool holdsGate_;
  bool listEmptied_ = false;
};

// A job body: one operation's work inside its frame, run on the job's thread; it returns how
// the job ended, and the runner closes the frame and shows the closing message.
using JobBody = JobOutcome (*)(Job&);
// A step before the frame opens (a check of the settings, a file dialog): an outcome ends the
// job there, with the window as it was; nothing lets the frame open.
using JobCheck = std::optional<JobOutcome> (*)(Job&);

// What the frame does with the list view as it opens.
enum class ListOnOpen {
  Clear,                // emptied once the controls are disabled
  ClearBeforeControls,  // emptied first (import, merge)
  Keep,                 // kept: the body empties it (emptyListView) once its settings pass
};
// Whether the list view gets its rows back as the job frame closes.
enum class CountOnClose {
  Restore,           // always
  RestoreIfEmptied,  // only when the job emptied it
};

// The steps the runner takes for one job: the check before its frame, the frame, the body.
struct JobSteps {
  FrameKind frame = FrameKind::Job;
  JobCheck before = nullptr;
  ListOnOpen list = ListOnOpen::Clear;
  CountOnClose count = CountOnClose::Restore;
  JobBody body = nullptr;
};

}  // namespace quorvan
