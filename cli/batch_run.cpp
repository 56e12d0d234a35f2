#include "cli/batch_run.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <new>

#include "cli/beyond_memory.h"
#include "cli/command_line.h"
#include "cli/headless_host.h"
#include "cli/reference_pages.h"
#include "cli/step_report.h"
#include "cli/stream_run.h"
#include "core/data_texts.h"
#include "core/engine_state.h"
#include "core/file_list.h"
#include "core/job_frame.h"
#include "core/job_runner.h"
#include "core/numbers.h"
#include "core/progress.h"
#include "core/text_primitives.h"
#include "io/file_messages.h"
#include "io/import_export.h"
#include "io/merge_split.h"
#include "ops/operation_table.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/reasons.h"
#include "platform/standard_streams.h"

namespace quorvan::cli {
namespace {

using platform::StandardStream;

// Named as file names are, in the system's bytes.
Text standardInputName() { return Text("标准输入"); }
Text standardOutputName() { return Text("标准输出"); }

// The caption of the button that starts `steps` ("导入", "导出").
std::string_view fileJobCaption(const JobSteps& steps) {
  for (const auto& job : fileJobTable()) {
    if (job.steps.body == steps.body) return job.caption;
  }
  return {};
}

// "导入" with standard input for its file: no dialog, no file name.
JobOutcome importStandardInput(Job& job) {
  platform::InputFile file;
  file.openStandardInput();
  return importFromFile(job, standardInputName(), file);
}

void printError(Console& console, TextView gbkText) {
  console.error(platform::gbkToUtf8Lossy(gbkText));
}

void printWarning(Console& console, TextView gbkText) {
  console.warning(platform::gbkToUtf8Lossy(gbkText));
}

// The files named in the operation's settings must be there before any work is done: a file
// it reads must be readable, a folder it writes into must be a folder. `standardInputReads`
// counts the files that are "-".
int checkNamedFiles(const BatchStep& step, Console& console, int& standardInputReads) {
  for (const NamedPath& named : namedPaths(step.operation->options, step.controls)) {
    if (named.kind == ValueKind::Path) {
      const std::vector<TextView> paths =
          named.list ? filesInList(named.text) : std::vector<TextView>{named.text};
      for (const TextView listed : paths) {
        const Text path(listed);
        if (platform::namesStandardInput(path)) ++standardInputReads;
        // A pipe is read once, when its turn comes: opening it here could take its writer.
        if (platform::isStream(path)) continue;
        platform::InputFile file;
        if (!file.open(path)) {
          printError(console, cannotReadMessage(path, file.reason()));
          return kExitFileError;
        }
      }
    } else if (!platform::isDirectory(named.text)) {
      const int error = platform::fileExists(named.text) ? ENOTDIR : ENOENT;
      printError(console, cannotWriteMessage(named.text, platform::systemReason(error)));
      return kExitFileError;
    }
  }
  return -1;
}

// Whether anything of the run goes to standard output: the result, or the removed lines.
bool writesStandardOutput(const BatchRequest& request) {
  return (!request.steps.back().operation->writesItsOwnFiles && !request.output) ||
         request.removedToStandardOutput;
}

// A file the run replaces while standard output writes into that very file would lose one of
// the two (`--removed r.txt > r.txt` keeps only the removed lines): refused before any work,
// as two names for one file are.
int checkStandardOutputTargets(const BatchRequest& request, Console& console) {
  if (!writesStandardOutput(request)) return -1;
  const std::pair<const char*, const std::optional<Text>*> targets[] = {
      {"-o", &request.output}, {"--removed", &request.removed}};
  for (const auto& [name, path] : targets) {
    if (*path && platform::isStandardOutputFile(**path)) {
      console.error(std::string(name) + " 和标准输出指向同一个文件");
      return kExitRefused;
    }
  }
  return -1;
}

// Split's parts, once the lines are known: none may be the file standard output writes into,
// nor the removed lines' file. Checked before the parts are written, one name per part.
int checkSplitParts(const BatchRequest& request, JobHost& host, const EngineState& state,
                    int32_t lines, Console& console) {
  const bool toOutput = writesStandardOutput(request);
  if (!toOutput && !request.removed) return -1;
  const auto [parts, folder] = readSplitSettings(host);
  // More parts than lines is refused by split itself.
  if (folder.empty() || parts <= 0 || parts > lines) return -1;
  for (int32_t part = 1; part <= parts; ++part) {
    const Text path = splitPartPath(folder, part, state.store.lastImportedPath);
    const bool clash = (toOutput && platform::isStandardOutputFile(path)) ||
                       (request.removed && platform::sameFileTarget(path, *request.removed));
    if (clash) {
      console.error(platform::shownFileName(path) +
                    (toOutput ? "：split 的这一部分和标准输出指向同一个文件"
                              : "：split 的这一部分和 --removed 指向同一个文件"));
      return kExitRefused;
    }
  }
  return -1;
}

// Where the lines of one list go: a file that appears whole or not at all, or standard
// output.
class LineSink : public spill::LineOutput {
 public:
  // A file (the system's bytes), or standard output when `path` is nothing.
  explicit LineSink(std::optional<Text> path) : path_(std::move(path)) {}

  bool open() {
    if (path_) return file_.open(*path_) || fail(file_.reason(), file_.errorNumber());
    return stream_.usable() || fail(stream_.reason(), stream_.errorNumber());
  }
  bool write(const LineList& lines, bool byteOrderMark, std::atomic<int32_t>& progress) {
    Progress steps(progress, lines.count());
    if (byteOrderMark &&
        !(path_ ? file_.write(kUtf8ByteOrderMark) : stream_.write(kUtf8ByteOrderMark)))
      return failed();
    const bool written = lines.visitInOrder([&](TextView line, size_t index) {
      if (!(path_ ? file_.writeLine(line) : stream_.writeLine(line))) return false;
      steps.at(int64_t(index) + 1);
      return true;
    });
    return written || failed();
  }
  // Line by line, for a run beyond memory.
  bool begin(bool byteOrderMark) override {
    return !byteOrderMark ||
           (path_ ? file_.write(kUtf8ByteOrderMark) : stream_.write(kUtf8ByteOrderMark)) ||
           failed();
  }
  bool line(TextView text) override {
    return (path_ ? file_.writeLine(text) : stream_.writeLine(text)) || failed();
  }
  bool hasFailed() const { return error_ != 0 || !reason_.empty(); }
  // Everything written and synced (a file) or handed to standard output.
  bool finish() {
    if (path_) return file_.finish() || failed();
    return stream_.flush() || failed();
  }
  // The file takes its place; standard output has nothing left to do. `keepOld`: the old file
  // stays under a second name until the sink goes, so that undoPublish() can put it back.
  bool publish(bool keepOld) {
    if (!path_) return true;
    return (keepOld ? file_.publishKeepingOld() : file_.publish()) || failed();
  }
  void undoPublish() {
    if (path_) file_.undoPublish();
  }

  Text message() const {
    return cannotWriteMessage(path_ ? *path_ : standardOutputName(), reason_);
  }
  // The reader of a pipe went away (`| head`): the run ends as the tools beside it do.
  bool readerGone() const { return error_ == EPIPE; }

 private:
  bool fail(const std::string& reason, int error) {
    reason_ = reason;
    error_ = error;
    return false;
  }
  bool failed() {
    return path_ ? fail(file_.reason(), file_.errorNumber())
                 : fail(stream_.reason(), stream_.errorNumber());
  }

  std::optional<Text> path_;
  platform::AtomicFileWriter file_;
  platform::StreamWriter stream_{StandardStream::Output};
  std::string reason_;
  int error_ = 0;
};

// Both files or neither: a failed rename puts back the file published before it, and no
// signal comes between the renames. Once the first rename is done the run finishes: a signal
// from here on would report an interrupted run over files that hold its result.
int publishAll(const std::vector<LineSink*>& sinks, Console& console) {
  platform::PublishingSection section;
  platform::finishDespiteInterrupts();
  for (size_t i = 0; i < sinks.size(); ++i) {
    if (!sinks[i]->publish(i + 1 < sinks.size())) {
      printError(console, sinks[i]->message());
      while (i-- > 0) sinks[i]->undoPublish();
      return kExitFileError;
    }
  }
  return kExitRan;
}

// Each step has its own controls, as a window whose panels were filled in anew before each
// press of "开始处理". The files the steps name are checked before any work, and standard input
// may be read by one of them (or INPUT) only.
int prepareStepHosts(const BatchRequest& request, Console& console,
                     std::vector<std::unique_ptr<HeadlessHost>>& hosts) {
  int standardInputReads = request.input ? 0 : 1;
  for (const BatchStep& step : request.steps) {
    hosts.push_back(std::make_unique<HeadlessHost>(console, step.controls));
    if (int status = checkNamedFiles(step, console, standardInputReads); status >= 0) return status;
  }
  // Standard input can be read to its end once: a second reader would get nothing.
  if (standardInputReads > 1) {
    console.error(
        "标准输入只能读取一次：INPUT、FILE 和 --with 之中只能有一个是标准输入（- 或省略的 INPUT）");
    return kExitRefused;
  }
  return -1;
}

// The result's and the removed lines' files: never one file under two names, nor the file
// standard output writes into.
int checkOutputTargets(const BatchRequest& request, Console& console) {
  // One file under two names would get the removed lines and lose the result, or the reverse.
  if (request.output && request.removed &&
      platform::sameFileTarget(*request.output, *request.removed)) {
    console.error("-o 和 --removed 指向同一个文件");
    return kExitRefused;
  }
  return checkStandardOutputTargets(request, console);
}

// Where the run's lists go, opened before any work, so that an output that cannot be written
// costs no reading. `all` holds them in the order they take their places: removed lines first.
struct Sinks {
  std::unique_ptr<LineSink> result;
  std::unique_ptr<LineSink> removed;
  std::vector<LineSink*> all;
  bool written = false;  // every list written and finished, waiting for its rename
};

int openSinks(const BatchRequest& request, Console& console, Sinks& sinks) {
  if (!request.steps.back().operation->writesItsOwnFiles) {
    sinks.result = std::make_unique<LineSink>(request.output);
    if (!sinks.result->open()) {
      printError(console, sinks.result->message());
      return kExitFileError;
    }
  }
  if (request.removed || request.removedToStandardOutput) {
    sinks.removed = std::make_unique<LineSink>(request.removed);
    if (!sinks.removed->open()) {
      printError(console, sinks.removed->message());
      return kExitFileError;
    }
  }
  if (sinks.removed) sinks.all.push_back(sinks.removed.get());
  if (sinks.result) sinks.all.push_back(sinks.result.get());
  return -1;
}

// Every list's file finished, before the files of a step that ends the run take their places.
int finishSinks(Sinks& sinks, Console& console) {
  for (LineSink* sink : sinks.all) {
    if (sink->finish()) continue;
    if (sink->readerGone()) return kExitReaderGone;
    printError(console, sink->message());
    return kExitFileError;
  }
  return -1;
}

// A file larger than the budget, run through temporary files, or steps that work line by line,
// streamed; the outputs take their places once everything is written.
int runSpilled(const BatchRequest& request, const MemoryPlan& plan,
               const std::vector<std::unique_ptr<HeadlessHost>>& hosts, HeadlessHost& host,
               EngineState& state, Console& console, Sinks& sinks) {
  // As in memory: split's parts checked against the other outputs, and the removed lines'
  // file finished before the parts take their places (split is the last step).
  const BeforeSplit beforeSplit = [&](JobHost& splitHost, int32_t lines) {
    if (const int status = checkSplitParts(request, splitHost, state, lines, console); status >= 0)
      return status;
    return request.removed ? finishSinks(sinks, console) : -1;
  };
  const int status =
      plan.route == MemoryPlan::Route::Stream
          ? runStreamed(request, request.input ? *request.input : standardInputName(), hosts, host,
                        state, console, sinks.result.get(), sinks.removed.get(), beforeSplit)
          : runBeyondMemory(request, plan, *hosts[0], host, state, console, *sinks.result,
                            sinks.removed.get());
  for (LineSink* sink : sinks.all) {
    if (status != kOutputFailed && (status != kExitRan || sink->finish())) continue;
    if (!sink->hasFailed()) continue;
    if (sink->readerGone()) return kExitReaderGone;
    printError(console, sink->message());
    return kExitFileError;
  }
  return status == kExitRan ? publishAll(sinks.all, console) : status;
}

// "导入": the window's import job, its dialog answered with INPUT (or standard input read).
int importInput(const BatchRequest& request, HeadlessHost& host, EngineState& state,
                Console& console) {
  state.store.importEncoding = request.encoding;
  state.store.setProgress(0);
  console.beginPhase(fileJobCaption(kImportSteps), state.store.progressPercent);
  JobOutcome imported;
  {
    Job job(state, host, FrameKind::File);
    if (request.input) {
      imported = runJob(job, kImportSteps);
    } else {
      JobSteps fromStandardInput = kImportSteps;
      fromStandardInput.before = nullptr;
      fromStandardInput.body = importStandardInput;
      imported = runJob(job, fromStandardInput);
      // Standard input has no file name to give the split parts.
      state.store.lastImportedPath.clear();
    }
  }
  console.endPhase();
  // Input that cannot be read is a file error, whatever the reason.
  if (!imported.ran()) return kExitFileError;
  // Left-out data is a warning: said even when only errors are.
  if (imported.kind == OutcomeKind::Warned && request.quiet)
    printWarning(console, imported.message);
  return -1;
}

// "导出" (and "显示上一次被剔除数据"): every file finished before any takes its place.
int writeLists(Sinks& sinks, EngineState& state, Console& console) {
  state.store.setProgress(0);
  console.beginPhase(fileJobCaption(kExportSteps), state.store.progressPercent);
  for (LineSink* sink : sinks.all) {
    const LineList& lines =
        sink == sinks.removed.get() ? state.store.removedLines : state.store.workingLines;
    if (!sink->write(lines, state.store.byteOrderMark, state.store.progressPercent) ||
        !sink->finish()) {
      console.endPhase();
      if (sink->readerGone()) return kExitReaderGone;
      printError(console, sink->message());
      return kExitFileError;
    }
  }
  console.endPhase();
  sinks.written = true;
  return -1;
}

// Each step as "开始处理" runs it, on the lines the step before left; removing steps replace
// the removed lines, so the last of them is what --removed gets.
int runSteps(const BatchRequest& request, std::vector<std::unique_ptr<HeadlessHost>>& hosts,
             EngineState& state, Console& console, Sinks& sinks) {
  for (size_t i = 0; i < request.steps.size(); ++i) {
    const OperationDescriptor& entry = *request.steps[i].operation;
    // Each phase's bar starts empty, not at the last phase's 100.
    state.store.setProgress(0);
    console.beginPhase(entry.radio.caption, state.store.progressPercent);
    if (!dataTextsFit(*hosts[i], entry, state.store.encoding)) {
      console.endPhase();
      printError(console, unencodableTextMessage());
      return kExitRefused;
    }
    if (entry.writesItsOwnFiles) {
      if (int status =
              checkSplitParts(request, *hosts[i], state, state.store.workingLines.count(), console);
          status >= 0) {
        console.endPhase();
        return status;
      }
      // Its files take their place within the step, and from then on the run finishes: the
      // removed lines' file (the step leaves those lines as they are) is written before, so
      // that only its rename is left after the step's files. (Standard output is written after
      // the step, so that nothing reaches it when the step fails.)
      if (request.removed) {
        console.endPhase();
        if (const int status = writeLists(sinks, state, console); status >= 0) return status;
        state.store.setProgress(0);
        console.beginPhase(entry.radio.caption, state.store.progressPercent);
      }
    }
    JobOutcome outcome;
    {
      Job job(state, *hosts[i], entry.steps.frame);
      outcome = runJob(job, entry.steps);
    }
    console.endPhase();
    // A refused or failed step ends the run before anything is written.
    if (const int status = reportStep(outcome, request.quiet, console); status != kExitRan)
      return status;
  }
  return -1;
}

// The lists written (unless a step had them written before it), then published.
int exportLists(Sinks& sinks, EngineState& state, Console& console) {
  if (!sinks.written) {
    if (const int status = writeLists(sinks, state, console); status >= 0) return status;
  }
  return publishAll(sinks.all, console);
}

// The run: checks that cost no reading, the memory plan, the outputs opened, then import, the
// steps and export (or the whole run through temporary files). A step returning a status of 0
// or more ends the run with it.
int run(const BatchRequest& request, Console& console) {
  platform::ignoreWriteSignals();
  console.setQuiet(request.quiet);
  console.setProgressShown(
      request.progress.value_or(!request.quiet && platform::isTerminal(StandardStream::Error)));

  std::vector<std::unique_ptr<HeadlessHost>> hosts;
  if (int status = prepareStepHosts(request, console, hosts); status >= 0) return status;
  if (int status = checkOutputTargets(request, console); status >= 0) return status;
  // A file larger than the budget: a run that can go through temporary files does, any other
  // is refused before it could be ended by the kernel for want of memory.
  const MemoryPlan plan = planMemory(request, hosts);
  if (plan.route == MemoryPlan::Route::Refuse) {
    console.error(overBudgetMessage(plan));
    return kExitFileError;
  }
  Sinks sinks;
  if (int status = openSinks(request, console, sinks); status >= 0) return status;

  // The engine state all steps work on; `host` answers the import's and export's dialogs.
  EngineState state;
  HeadlessHost host(console);
  host.setDialogAnswers(request.input, request.output);
  if (plan.route == MemoryPlan::Route::Spill || plan.route == MemoryPlan::Route::Stream)
    return runSpilled(request, plan, hosts, host, state, console, sinks);
  if (int status = importInput(request, host, state, console); status >= 0) return status;
  if (int status = runSteps(request, hosts, state, console, sinks); status >= 0) return status;
  return exportLists(sinks, state, console);
}

}  // namespace

int runBatch(const BatchRequest& request, Console& console) {
  try {
    return run(request, console);
  } catch (const std::bad_alloc&) {
    console.endPhase();
    console.error(platform::gbkToUtf8Lossy(outOfMemoryMessage()));
    return kExitFileError;
  }
}

int runCommandLine(int argc, const char* const* argv) {
  platform::occupyClosedStandardStreams();
  // INPUT, the comparison file and the files to merge may be pipes, `<(...)` among them.
  platform::readStreamsLikeStandardInput(true);
  // File names are opened by the bytes given, whatever they encode.
  platform::takePathsAsSystemBytes(true);
  // Build-time modes, left out of the help: the manual page and the completion script.
  if (argc == 2 &&
      (std::string_view(argv[1]) == "--man" || std::string_view(argv[1]) == "--bash-completion")) {
    const HelpModel model = helpModel();
    const std::string text = std::string_view(argv[1]) == "--man" ? manPage(model, QUORVAN_VERSION)
                                                                  : bashCompletion(model);
    platform::StreamWriter out(StandardStream::Output);
    return out.usable() && out.write(text) && out.flush() ? kExitRan : kExitFileError;
  }
  int status;
  {
    Console console;
    BatchRequest request;
    status = parseCommandLine(argc, argv, console, request);
    if (status < 0) status = runBatch(request, console);
  }
  // Every temporary file is gone by now.
  if (status == kExitReaderGone) platform::endAsIfKilledBy(SIGPIPE);
  return status;
}

}  // namespace quorvan::cli
