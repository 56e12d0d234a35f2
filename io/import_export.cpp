/*
 * Defines the import, export and removed-lines jobs as JobSteps. Each `before` step runs ahead of
 * the frame and returns either an outcome that ends the job or nullopt to let the body run. The
 * import and export dialogs leave the chosen path in job.chosenFile for the bodies to open. Import
 * reads into a list of its own and moves it into the store, with its encoding and byte order mark,
 * only when the outcome is usable. Export and the removed-lines file both go through
 * writeLinesToFile with the stored mark.
 */
#include "io/import_export.h"

#include "core/date_time_text.h"
#include "core/numbers.h"
#include "io/counted_reading.h"
#include "io/file_messages.h"
#include "io/line_writer.h"
#include "platform/file_names.h"
#include "platform/files.h"

namespace quorvan {

const Text& textFileFilter() {
  static const Text filter = gbk("文本文件 .txt|*.txt");
  return filter;
}

namespace {

// The file dialog, before the frame opens; a cancel ends the job without a word.
std::optional<JobOutcome> chooseFileToImport(Job& job) {
  FileDialogRequest request;
  request.save = false;
  request.filter = textFileFilter();
  std::optional<Text> chosen = job.host.chooseFile(request);
  if (!chosen) return JobOutcome::done();
  job.chosenFile = std::move(*chosen);
  return std::nullopt;
}

JobOutcome ImportLines(Job& job) {
  platform::InputFile file;
  // The result of open is not checked here: importFromFile tests isOpen() and takes the file's
  // reason() when it is not open.
  file.open(job.chosenFile);
  return importFromFile(job, job.chosenFile, file);
}

}  // namespace

const JobSteps kImportSteps{.frame = FrameKind::File,
                            .before = chooseFileToImport,
                            .list = ListOnOpen::ClearBeforeControls,
                            .body = ImportLines};

JobOutcome importFromFile(Job& job, TextView path, platform::InputFile& file) {
  LineList lines;
  ReadOutcome outcome;
  if (!file.isOpen()) {
    outcome.kind = ReadOutcome::Kind::Failed;
    outcome.reason = file.reason();
  } else {
    // With `into` left empty the lines stay in the encoding they are found in, which the store's
    // importEncoding choice decides.
    outcome = readCountedLines(file, lines, job.store.progressPercent, kWholeFile,
                               ReadEncoding{job.store.importEncoding, std::nullopt});
    file.close();
  }

  if (!outcome.usable()) {
    // Nothing changes: the old lines come back into view.
    lines.clear();
    job.store.setProgress(100);
    job.host.setItemCount(job.store.workingLines.count());
    return readFailure(path, outcome);
  }

  // Split export names its parts after this file's name.
  job.store.lastImportedPath = path;
  job.store.workingLines = std::move(lines);
  // The mark is kept with the lines so that export and the removed-lines file write it again when
  // the imported file had one.
  job.store.encoding = outcome.found.encoding;
  job.store.byteOrderMark = outcome.found.byteOrderMark;
  const int32_t n = job.store.workingLines.count();
  job.store.setProgress(100);
  job.host.setItemCount(n);
  return importedOutcome(n, outcome);
}

namespace {

// No lines: nothing to export, and no dialog. Otherwise the dialog, before the frame opens.
std::optional<JobOutcome> chooseFileToExport(Job& job) {
  if (job.store.workingLines.empty()) return JobOutcome::done();
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = Text("txt");
  std::optional<Text> chosen = job.host.chooseFile(request);
  if (!chosen) return JobOutcome::done();
  job.chosenFile = std::move(*chosen);
  return std::nullopt;
}

JobOutcome ExportLines(Job& job) {
  std::string reason;
  bool written = writeLinesToFile(job.chosenFile, job.store.workingLines, job.store.byteOrderMark,
                                  job.store.progressPercent, reason);
  // writeLinesToFile leaves an existing file as it was on failure, so only the reason is reported.
  return written ? JobOutcome::done(gbk("导出完毕！")) : writeFailure(job.chosenFile, reason);
}

std::optional<JobOutcome> anyRemovedLines(Job& job) {
  // No removed lines: the job ends as done before the frame opens, and no file is written.
  if (job.store.removedLines.empty()) return JobOutcome::done();
  return std::nullopt;
}

JobOutcome WriteRemovedLines(Job& job) {
  const Text name = dateTimeToText(platform::currentTime()) + ".txt";
  const Text programFolder = platform::programDirectory();
  // An installed program's folder is not the user's to write: the file then goes to the
  // user's data folder, and the message gives its whole path.
  const Text dataFolder =
      platform::isWritableFolder(programFolder) ? Text() : job.host.userDataFolder();
  // An empty dataFolder means the program folder was writable; `folder` is whichever one is used,
  // and it goes to JobOutcome::written for the window to open.
  const Text& folder = dataFolder.empty() ? programFolder : dataFolder;
  const Text path = platform::joinPath(folder, platform::pathFromGbkText(name));
  std::string reason;
  // The && chain stops at the first failure: the data folder is created only when it is used, and
  // if that fails its reason is reported and nothing is written.
  bool written = (dataFolder.empty() || platform::createFolders(dataFolder, reason)) &&
                 writeLinesToFile(path, job.store.removedLines, job.store.byteOrderMark,
                                  job.store.progressPercent, reason);
  if (!written) return writeFailure(path, reason);
  // The usual words, then where "the program's folder" is; the window offers to open it.
  const Text message =
      dataFolder.empty() ? gbk("文件已经写出到程序目录下的 ") + name + gbk("\n完整路径：") +
                               platform::pathInMessage(path)
                         : gbk("程序目录无法写入，文件已经写出到 ") + platform::pathInMessage(path);
  return JobOutcome::written(message, folder);
}

}  // namespace

const JobSteps kExportSteps{.frame = FrameKind::File,
                            .before = chooseFileToExport,
                            .list = ListOnOpen::Keep,
                            .body = ExportLines};
const JobSteps kWriteRemovedLinesSteps{.frame = FrameKind::File,
                                       .before = anyRemovedLines,
                                       .list = ListOnOpen::Keep,
                                       .body = WriteRemovedLines};

}  // namespace quorvan
