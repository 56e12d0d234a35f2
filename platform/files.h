#pragma once
// Files and folders, named by GBK paths.
//
// Paths inside the tool are GBK texts; the file system takes UTF-8. Every function here converts
// at this boundary, and a path that cannot be converted is an error, never a changed name.
// Errors are returned, never thrown; `reason` texts are GBK, the system's
// own words in Chinese where it has them (platform/reasons.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/interrupts.h"

namespace quorvan::platform {

// The UTF-8 file-system form of a GBK path, or nothing when it cannot be converted.
std::optional<std::string> nativePath(std::string_view gbkPath);

// The separator that joins a folder and a file name ("/" here).
inline constexpr char kPathSeparator = '/';

// folder + separator + name (no separator is doubled).
std::string joinPath(std::string_view folder, std::string_view name);

// Whether InputFile::open also reads pipes, FIFOs and devices, as standard input is read. The
// window leaves them refused (opening a FIFO without a writer would block it); the batch tool
// turns this on at start-up, before any thread, so that `<(...)` and a named pipe can be INPUT;
// then AtomicFileWriter also waits for the reader of a FIFO it writes, as the shell's `>` does.
void readStreamsLikeStandardInput(bool enabled);
// True when, with streams read as standard input is, the path is "-": standard input, for every
// file the tool reads (INPUT, a comparison file, a file to merge). "./-" names a file "-".
bool namesStandardInput(std::string_view gbkPath);
// True when the path names a file that exists as it is spelled (no wildcard is expanded).
bool pathExists(std::string_view gbkPath);
// True when the path names an existing pipe, FIFO, socket or device.
bool isStream(std::string_view gbkPath);

// A regular file opened for reading only. Folders, FIFOs and devices are refused before
// anything could block on them, unless readStreamsLikeStandardInput(true) was called: then a
// FIFO is opened as `cat` opens it (waiting for its writer) and read to its end, size() 0.
// Not copyable; closes itself.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  // Opens the file; on failure returns false and sets reason().
  bool open(std::string_view gbkPath);
  // Reads the process's standard input instead (a file, a pipe or a terminal; a folder is
  // refused). The descriptor is duplicated, so close() leaves standard input open. A pipe has
  // no size: size() is 0.
  bool openStandardInput();
  bool isOpen() const { return fd_ >= 0; }
  // Size in bytes at the time of opening (64-bit).
  int64_t size() const { return size_; }
  // Reads up to `size` bytes: the count, 0 at the end, -1 on an error (reason() says which).
  int64_t read(char* buffer, size_t size);
  // Back to the first byte, to read a regular file again; false (reason() says why) otherwise.
  bool rewind();
  void close();
  const std::string& reason() const { return reason_; }

 private:
  bool openStream(const std::string& path);

  int fd_ = -1;
  int64_t size_ = 0;
  std::string reason_;
};

// Writes a file so that it appears whole or not at all.
//
// The bytes go to a temporary file beside the target; finish() flushes, syncs and closes it,
// and publish() renames it over the target. A target reached through symbolic links is written
// through them: the temporary file goes beside the final target, and the links stay. An
// existing target keeps its mode, and its owner and group where the system allows; a target
// that is a folder or is not writable is refused at open(). Until publish() succeeds the old
// target is untouched; a writer destroyed or abandoned before then removes its temporary file,
// and so does an interrupting signal (see interrupts.h). A target that is not a regular file
// (a device, a pipe, a terminal) cannot be replaced: it is written directly, and publishing
// it has nothing left to do. Writes are buffered in large blocks. Use from one thread at a
// time.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  bool open(std::string_view gbkTargetPath);
  bool write(std::string_view bytes);
  // The bytes followed by CR LF.
  bool writeLine(std::string_view line);
  // Flushes, syncs and closes the temporary file.
  bool finish();
  // Renames the finished temporary file over the target.
  bool publish();
  // publish(), keeping the old target (if any) under a hidden name beside it, so that a
  // group of files can be published all or nothing: undoPublish() puts the old target back
  // (or removes a target that did not exist), and the kept copy goes when the writer does.
  // Publish a group inside one PublishingSection, so that no signal splits it.
  bool publishKeepingOld();
  // Undoes a publishKeepingOld() that succeeded; best effort.
  void undoPublish();
  // finish() then publish().
  bool commit() { return finish() && publish(); }
  // Closes and removes the temporary file; the target stays as it was.
  void abandon();

  const std::string& reason() const { return reason_; }
  // The system's error number behind reason(); 0 when there is none (a name not in GBK).
  int errorNumber() const { return error_; }

 private:
  bool flush();
  bool fail(const char* what, int error);
  bool openDirectly();
  void keepOwner();

  int fd_ = -1;
  bool finished_ = false;
  bool failed_ = false;
  bool direct_ = false;  // not a regular file: written in place
  std::string target_;   // UTF-8, the final target with every link followed
  TemporaryName temporary_;
  TemporaryName kept_;  // the old target kept by publishKeepingOld()
  bool published_ = false;
  bool targetExisted_ = false;
  bool replacing_ = false;  // the target existed at open(): its owner and group are kept
  unsigned mode_ = 0;
  unsigned owner_ = 0;
  unsigned group_ = 0;
  std::string buffer_;
  std::string reason_;
  int error_ = 0;
};

// True when writing to both paths would replace one and the same file: one regular file under
// two spellings or through links (the same device and inode), or, for a file that does not
// exist yet, the same place once every link and folder is resolved. Devices and pipes, which
// are written directly, never count.
bool sameFileTarget(std::string_view gbkPathA, std::string_view gbkPathB);
// True when the path names the very file that standard output (descriptor 1) writes into: the
// same device and inode, a regular file or a pipe (`> r.txt`, `| cat` through /dev/stdout).
// A character device (/dev/null, a terminal) never counts: writing it twice loses nothing.
bool isStandardOutputFile(std::string_view gbkPath);

// True when the path names an existing file or folder. Otherwise a path with wildcards (only
// "*" and "?"; "[" is an ordinary character) is true when at least one entry matches it. The
// empty path is false.
bool fileExists(std::string_view gbkPath);
bool isDirectory(std::string_view gbkPath);
// Deletes a file; a missing file or a failure is ignored.
void deleteFile(std::string_view gbkPath);

// True when a new file can be created in the folder: it exists and the process may write to it.
bool isWritableFolder(std::string_view gbkPath);
// Creates the folder and any missing folder above it; true when it exists afterwards. On
// failure `reason` is the system's reason.
bool createFolders(std::string_view gbkPath, std::string& reason);

// The folder holding the running executable, without a trailing separator, as GBK (empty when
// its name cannot be written in GBK).
std::string programDirectory();

// Process set-up for a tool that writes files: a file-size limit becomes a write error
// (SIGXFSZ ignored) and a closed pipe becomes EPIPE (SIGPIPE ignored).
void ignoreWriteSignals();
// Ends the process by the signal's default action (unblocked and no longer ignored), as a
// tool killed by it ends: the shell then sees 128 + the signal's number. Returns only if the
// signal does not end the process.
void endAsIfKilledBy(int signalNumber);

}  // namespace quorvan::platform
