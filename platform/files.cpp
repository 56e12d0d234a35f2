#include "platform/files.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/file_names.h"
#include "platform/gbk.h"
#include "platform/reasons.h"
#include "platform/standard_streams.h"
#include "platform/syscalls.h"

namespace quorvan::platform {
namespace {

constexpr size_t kWriteBlock = 1 << 20;

std::string errorText(int error) { return systemReason(error); }

// The mode a new file gets from the process's umask, read without changing it.
mode_t newFileMode() {
  static const mode_t mode = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) == 0)
        return mode_t(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
    return mode_t(0644);
  }();
  return mode;
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with its last part followed through every symbolic link, so that a file written
// through a link replaces the link's final target and leaves the link; the path itself when
// it is not a link. Nothing (errno set) for a loop of links.
std::optional<std::string> followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> buffer(size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t got = readlink(path.c_str(), buffer.data(), buffer.size());
    if (got < 0 || size_t(got) >= buffer.size()) return path;  // changed meanwhile: as it is
    std::string to(buffer.data(), size_t(got));
    path = to.front() == '/' ? to : folderOf(path) + "/" + to;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Where a file of this path lives once every link and folder is resolved (for a file that
// does not exist yet); nothing when its folder does not exist.
std::optional<std::string> resolvedPlace(const std::string& path) {
  auto final = followLinks(path);
  if (!final) return std::nullopt;
  char* folder = realpath(folderOf(*final).c_str(), nullptr);
  if (!folder) return std::nullopt;
  std::string place = std::string(folder) + "/" + baseNameOf(*final);
  free(folder);
  return place;
}

// A hidden temporary name beside the target. The target's name is shortened so that the name,
// and the ".old" name publishKeepingOld() gives the old file, fit NAME_MAX whatever the target.
std::string temporaryPattern(const std::string& target) {
  constexpr size_t kRoom = NAME_MAX - std::char_traits<char>::length("..XXXXXX.old");
  std::string base = baseNameOf(target);
  if (base.size() > kRoom) {
    size_t cut = kRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
      --cut;  // whole UTF-8 characters
    base.resize(cut);
  }
  return folderOf(target) + "/." + base + ".XXXXXX";
}

}  // namespace

std::optional<std::string> nativePath(std::string_view gbkPath) {
  if (pathsAreSystemBytes()) return std::string(gbkPath);
  return gbkToUtf8(gbkPath);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
  path += name;
  return path;
}

// ---- InputFile ----

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), reason_(std::move(other.reason_)) {
  other.fd_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    size_ = other.size_;
    reason_ = std::move(other.reason_);
    other.fd_ = -1;
  }
  return *this;
}

InputFile::~InputFile() { close(); }

namespace {

// Set once at start-up, before any thread reads it.
bool streamsReadable = false;

bool statPath(std::string_view gbkPath, struct stat& info) {
  auto path = nativePath(gbkPath);
  return path && !path->empty() && stat(path->c_str(), &info) == 0;
}

}  // namespace

void readStreamsLikeStandardInput(bool enabled) { streamsReadable = enabled; }

bool namesStandardInput(std::string_view gbkPath) { return streamsReadable && gbkPath == "-"; }

bool pathExists(std::string_view gbkPath) {
  struct stat info {};
  return statPath(gbkPath, info);
}

bool isStream(std::string_view gbkPath) {
  if (namesStandardInput(gbkPath)) return true;
  struct stat info {};
  return statPath(gbkPath, info) && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool InputFile::openStream(const std::string& path) {
  // Blocking, as standard input is read: a FIFO opened without waiting for its writer would
  // read as empty.
  int fd = sysCalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    reason_ = errorText(fd < 0 || !S_ISDIR(info.st_mode) ? errno : EISDIR);
    if (fd >= 0) sysCalls().close(fd);
    return false;
  }
  fd_ = fd;
  size_ = S_ISREG(info.st_mode) ? info.st_size : 0;
  return true;
}

bool InputFile::open(std::string_view gbkPath) {
  if (namesStandardInput(gbkPath)) return openStandardInput();
  close();
  reason_.clear();
  auto path = nativePath(gbkPath);
  if (!path || gbkPath.empty()) {
    reason_ = gbkPath.empty() ? errorText(ENOENT) : badNameReason();
    return false;
  }
  if (streamsReadable) {
    struct stat info {};
    if (stat(path->c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return openStream(*path);
    }
  }
  // Non-blocking, so that opening a FIFO cannot hang; only regular files are kept.
  int fd = sysCalls().open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    reason_ = errorText(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    reason_ = errorText(errno);
    sysCalls().close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason_ = S_ISDIR(info.st_mode) ? errorText(EISDIR) : notRegularFileReason();
    sysCalls().close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  size_ = info.st_size;
  return true;
}

bool InputFile::openStandardInput() {
  close();
  reason_.clear();
  if (wasClosed(StandardStream::Input)) {
    reason_ = errorText(EBADF);
    return false;
  }
  int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    reason_ = errorText(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    reason_ = errorText(S_ISDIR(info.st_mode) ? EISDIR : errno);
    sysCalls().close(fd);
    return false;
  }
  fd_ = fd;
  size_ = S_ISREG(info.st_mode) ? info.st_size : 0;
  return true;
}

int64_t InputFile::read(char* buffer, size_t size) {
  if (fd_ < 0) return 0;
  for (;;) {
    ssize_t got = sysCalls().read(fd_, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    reason_ = errorText(errno);
    return -1;
  }
}

bool InputFile::rewind() {
  if (fd_ >= 0 && lseek(fd_, 0, SEEK_SET) == 0) return true;
  reason_ = errorText(fd_ >= 0 ? errno : EBADF);
  return false;
}

void InputFile::close() {
  if (fd_ >= 0) sysCalls().close(fd_);
  fd_ = -1;
}

// ---- AtomicFileWriter ----

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::fail(const char* what, int error) {
  reason_ = what ? std::string(what) : errorText(error);
  error_ = error;
  failed_ = true;
  abandon();
  return false;
}

bool AtomicFileWriter::open(std::string_view gbkTargetPath) {
  abandon();
  targetExisted_ = false;
  replacing_ = false;
  direct_ = false;
  failed_ = false;
  finished_ = false;
  buffer_.clear();
  reason_.clear();
  auto path = nativePath(gbkTargetPath);
  if (!path) return fail(badNameReason().c_str(), 0);
  if (path->empty()) return fail(nullptr, ENOENT);
  target_ = *path;

  struct stat info {};
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return fail(nullptr, EISDIR);
    if (!S_ISREG(info.st_mode)) return openDirectly();
    // A rename would bypass the target's own protection: honour it here.
    if (access(target_.c_str(), W_OK) != 0) return fail(nullptr, errno);
    mode_ = info.st_mode & 07777;
    owner_ = info.st_uid;
    group_ = info.st_gid;
    replacing_ = true;
    auto final = followLinks(target_);
    if (!final) return fail(nullptr, errno);
    struct stat finalInfo {};
    // A link that resolves to no name of that file (a deleted file behind /proc/self/fd)
    // leaves nothing to rename over: write the file in place.
    if (stat(final->c_str(), &finalInfo) != 0 || finalInfo.st_dev != info.st_dev ||
        finalInfo.st_ino != info.st_ino) {
      return openDirectly();
    }
    target_ = std::move(*final);
  } else {
    mode_ = newFileMode();
    // A link to a file that does not exist yet creates that file.
    auto final = followLinks(target_);
    if (!final) return fail(nullptr, errno);
    target_ = std::move(*final);
  }

  std::string name = temporaryPattern(target_);
  PublishingSection section;  // the name is held from the moment the file exists
  int fd = sysCalls().mkstemp(name.data());
  if (fd < 0) return fail(nullptr, errno);
  fd_ = fd;
  temporary_.hold(std::move(name));
  buffer_.reserve(kWriteBlock);
  return true;
}

bool AtomicFileWriter::openDirectly() {
  // The batch tool waits for a FIFO's reader, as the shell's `>` does (an interrupt still ends
  // the wait); elsewhere non-blocking, so that a FIFO nobody reads fails instead of hanging.
  const int wait = streamsReadable ? 0 : O_NONBLOCK;
  int fd = sysCalls().open(target_.c_str(), O_WRONLY | O_NOCTTY | wait | O_CLOEXEC, 0);
  if (fd < 0) return fail(nullptr, errno);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  direct_ = true;
  buffer_.reserve(kWriteBlock);
  return true;
}

bool AtomicFileWriter::flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t put = sysCalls().write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(nullptr, errno);
    }
    if (put == 0) return fail(nullptr, ENOSPC);
    done += size_t(put);
  }
  buffer_.clear();
  return true;
}

bool AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || failed_ || finished_) return false;
  if (buffer_.size() + bytes.size() > kWriteBlock) {
    if (!flush()) return false;
    if (bytes.size() > kWriteBlock) {
      buffer_.assign(bytes);  // one very long line: write it in one go
      return flush();
    }
  }
  buffer_.append(bytes);
  return true;
}

bool AtomicFileWriter::writeLine(std::string_view line) {
  return write(line) && write(std::string_view("\r\n", 2));
}

void AtomicFileWriter::keepOwner() {
  if (!replacing_) return;
  struct stat info {};
  if (fstat(fd_, &info) != 0 || (info.st_uid == owner_ && info.st_gid == group_)) return;
  // Only root may give a file away; a member of the file's group may still keep the group.
  if (sysCalls().fchown(fd_, owner_, group_) != 0 && info.st_gid != group_) {
    sysCalls().fchown(fd_, uid_t(-1), group_);
  }
}

bool AtomicFileWriter::finish() {
  if (finished_) return true;
  if (fd_ < 0 || failed_) return false;
  if (!flush()) return false;
  // A finished file may wait long for its publish (the parts of a split): hold no buffer.
  std::string().swap(buffer_);
  if (!direct_) {
    keepOwner();  // before the mode: a change of owner clears the set-user-ID bits
    if (sysCalls().fchmod(fd_, mode_) != 0) return fail(nullptr, errno);
    if (sysCalls().fdatasync(fd_) != 0) return fail(nullptr, errno);
  }
  int fd = fd_;
  fd_ = -1;
  if (sysCalls().close(fd) != 0) return fail(nullptr, errno);
  finished_ = true;
  return true;
}

bool AtomicFileWriter::publish() {
  if (!finished_ || failed_) return false;
  if (direct_) return true;
  if (temporary_.empty()) return false;
  PublishingSection section;
  if (sysCalls().rename(temporary_.c_str(), target_.c_str()) != 0) return fail(nullptr, errno);
  temporary_.release();
  return true;
}

bool AtomicFileWriter::publishKeepingOld() {
  if (!finished_ || failed_) return false;
  if (direct_) return true;  // nothing to keep or to undo
  if (temporary_.empty()) return false;
  PublishingSection section;
  struct stat info {};
  targetExisted_ = stat(target_.c_str(), &info) == 0;
  if (targetExisted_) {
    // A second name for the old file: the rename below then cannot lose it.
    std::string kept = temporary_.path() + ".old";
    if (sysCalls().link(target_.c_str(), kept.c_str()) != 0) return fail(nullptr, errno);
    kept_.hold(std::move(kept));
  }
  if (!publish()) {
    if (!kept_.empty()) sysCalls().unlink(kept_.c_str());
    kept_.release();
    return false;
  }
  published_ = true;
  return true;
}

void AtomicFileWriter::undoPublish() {
  if (!published_) return;
  PublishingSection section;
  if (!kept_.empty()) {
    if (sysCalls().rename(kept_.c_str(), target_.c_str()) == 0) kept_.release();
  } else if (!targetExisted_) {
    sysCalls().unlink(target_.c_str());
  }
  published_ = false;
}

void AtomicFileWriter::abandon() {
  if (!kept_.empty()) sysCalls().unlink(kept_.c_str());
  kept_.release();
  published_ = false;
  if (fd_ >= 0) sysCalls().close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) sysCalls().unlink(temporary_.c_str());
  temporary_.release();
  finished_ = false;
}

// ---- folders and the rest ----

bool fileExists(std::string_view gbkPath) {
  if (gbkPath.empty()) return false;
  if (namesStandardInput(gbkPath)) return !wasClosed(StandardStream::Input);
  auto path = nativePath(gbkPath);
  if (!path) return false;
  struct stat info {};
  if (stat(path->c_str(), &info) == 0) return true;
  if (path->find_first_of("*?") == std::string::npos) return false;
  // Only "*" and "?" are wildcards: "[" and "\\" are matched as they are.
  std::string pattern;
  for (char c : *path) {
    if (c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  glob_t found{};
  bool any = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

bool sameFileTarget(std::string_view gbkPathA, std::string_view gbkPathB) {
  auto a = nativePath(gbkPathA);
  auto b = nativePath(gbkPathB);
  if (!a || !b || a->empty() || b->empty()) return false;
  struct stat infoA {};
  struct stat infoB {};
  const bool existsA = stat(a->c_str(), &infoA) == 0;
  const bool existsB = stat(b->c_str(), &infoB) == 0;
  if (existsA && existsB) {
    return S_ISREG(infoA.st_mode) && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
  }
  if (existsA || existsB) return false;
  auto placeA = resolvedPlace(*a);
  auto placeB = resolvedPlace(*b);
  return placeA && placeB && *placeA == *placeB;
}

bool isStandardOutputFile(std::string_view gbkPath) {
  auto path = nativePath(gbkPath);
  struct stat named {};
  struct stat output {};
  if (!path || path->empty() || stat(path->c_str(), &named) != 0 ||
      fstat(STDOUT_FILENO, &output) != 0)
    return false;
  return !S_ISCHR(output.st_mode) && named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

bool isDirectory(std::string_view gbkPath) {
  auto path = nativePath(gbkPath);
  struct stat info {};
  return path && !path->empty() && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void deleteFile(std::string_view gbkPath) {
  if (auto path = nativePath(gbkPath); path && !path->empty()) sysCalls().unlink(path->c_str());
}

bool isWritableFolder(std::string_view gbkPath) {
  auto path = nativePath(gbkPath);
  struct stat info {};
  // The effective ids decide, as they do when the file is created.
  return path && !path->empty() && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         faccessat(AT_FDCWD, path->c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool createFolders(std::string_view gbkPath, std::string& reason) {
  auto path = nativePath(gbkPath);
  if (!path || path->empty()) {
    reason = badNameReason();
    return false;
  }
  // Each folder from the top down; one that exists already is passed.
  for (size_t end = path->find('/', 1);; end = path->find('/', end + 1)) {
    const std::string folder = path->substr(0, end);
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      reason = errorText(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat info {};
  if (stat(path->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    reason = errorText(ENOTDIR);
    return false;
  }
  return true;
}

std::string programDirectory() {
  std::vector<char> buffer(4096);
  ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (got <= 0) return std::string();
  std::string exe(buffer.data(), size_t(got));
  if (pathsAreSystemBytes()) return folderOf(exe);
  return utf8ToGbk(folderOf(exe)).value_or(std::string());
}

void ignoreWriteSignals() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

void endAsIfKilledBy(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
}

}  // namespace quorvan::platform
