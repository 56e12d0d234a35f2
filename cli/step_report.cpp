#include "cli/step_report.h"

#include "cli/command_line.h"
#include "platform/gbk.h"

namespace quorvan::cli {

int exitStatusOf(const JobOutcome& outcome) {
  switch (outcome.kind) {
    case OutcomeKind::Done:
      return kExitRan;
    case OutcomeKind::Warned:
      // Data after a NUL or SUB was left out as the window leaves it out; a whole file that
      // could not be read is a file error.
      return outcome.path.empty() ? kExitRan : kExitFileError;
    case OutcomeKind::Refused:
      return kExitRefused;
    case OutcomeKind::FileFailed:
    case OutcomeKind::OutOfMemory:
      return kExitFileError;
  }
  return kExitFileError;
}

int reportStep(const JobOutcome& outcome, bool quiet, Console& console) {
  if (!outcome.shown && !outcome.message.empty())
    console.error(platform::gbkToUtf8Lossy(outcome.message));
  if (outcome.kind == OutcomeKind::Warned && quiet)
    console.warning(platform::gbkToUtf8Lossy(outcome.message));
  return exitStatusOf(outcome);
}

}  // namespace quorvan::cli
