/*
 * Wraps the file system calls in plain functions and gathers them in a constant table. sysCalls()
 * hands out a mutable process-wide copy made from it on first use, which tests may patch.
 * realSysCalls() keeps the untouched table for restoring.
 */
#include "platform/syscalls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace quorvan::platform {
namespace {

int openFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t readFile(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t writeFile(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int syncFile(int fd) { return ::fdatasync(fd); }
int changeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int closeFile(int fd) { return ::close(fd); }
int renameFile(const char* from, const char* to) { return ::rename(from, to); }
int linkFile(const char* from, const char* to) { return ::link(from, to); }
int unlinkFile(const char* path) { return ::unlink(path); }
int makeTemporary(char* pathTemplate) { return ::mkstemp(pathTemplate); }

// Entries are given by position, so they follow the struct's field order: open, read, write,
// fdatasync, fchmod, close, rename, link, unlink, mkstemp.
constexpr SysCalls kReal{openFile,  readFile,   writeFile, syncFile,   changeMode,
                         closeFile, renameFile, linkFile,  unlinkFile, makeTemporary};

}  // namespace

SysCalls& sysCalls() {
  // Copied from kReal once, on the first call, so changes to it last for the whole process.
  static SysCalls table = kReal;
  return table;
}

const SysCalls& realSysCalls() { return kReal; }

}  // namespace quorvan::platform
