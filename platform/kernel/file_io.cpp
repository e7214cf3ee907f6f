// Files behind HFILE handles. A created file is written to a temporary file
// in the target's folder that replaces the target when it is closed after
// every write succeeded (file_replace.h), so a failed save leaves the old
// file intact. A member of an archive is read into memory when it is opened
// and served from there; it cannot be written. A call that fails on a
// created file leaves errno saying why, _lclose the first write's failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "archive_files.h"
#include "file_replace.h"
#include "handle_table.h"
#include "host.h"
#include "kernel.h"
#include "kernel/live_handles.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as any program creates files

struct OpenFile {
  int fd = -1;                  // -1 for an archive member
  std::vector<BYTE> data;       // an archive member's bytes
  size_t position = 0;          // the read position in data
  bool created = false;         // by _lcreat: replaces replacement.target at close
  FileReplacement replacement;  // created files: the file being written
  bool failed = false;          // a write fell short
  int error = 0;                // errno of the first write that did
};

HandleTable<OpenFile>& Files() {
  static HandleTable<OpenFile> table;
  return table;
}

OpenFile* Lookup(HFILE h) {
  return h > 0 && h <= 0xFFFF ? Files().Get(static_cast<uint16_t>(h)) : nullptr;
}

HFILE Register(std::unique_ptr<OpenFile> file) {
  // What to release when the table is full (a member's bytes go with file).
  bool created = file->created;
  FileReplacement replacement = file->replacement;
  int fd = file->fd;
  uint16_t h = Files().Add(std::move(file));
  if (h) return h;
  if (created)
    AbandonReplacement(&replacement);
  else if (fd >= 0)
    close(fd);
  return HFILE_ERROR;
}

// Opens hostPath with flags when it names a regular file. The open does not
// wait (one of a FIFO would until a writer came), and anything but a regular
// file is refused before a byte is read.
int OpenRegularFile(const std::string& hostPath, int flags) {
  int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until count bytes arrived or the file ends; -1 on an error.
long ReadFully(OpenFile* file, void* buffer, size_t count) {
  if (file->fd < 0) {
    size_t n = std::min(count, file->data.size() - std::min(file->position, file->data.size()));
    if (n) std::memcpy(buffer, file->data.data() + file->position, n);
    file->position += n;
    return static_cast<long>(n);
  }
  int fd = file->fd;
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

// Marks file failed with the error of the write that fell short (the first).
void WriteFailed(OpenFile* file, int error) {
  if (!file->failed) file->error = error;
  file->failed = true;
  errno = file->error;
}

long WriteFully(OpenFile* file, const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(file->fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      WriteFailed(file, n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

// An archive member, read into memory; only for reading.
HFILE OpenMember(const archives::Location& where, int mode) {
  auto file = std::make_unique<OpenFile>();
  if ((mode & 3) != OF_READ || !archives::ReadMember(where, file->data, nullptr))
    return HFILE_ERROR;
  return Register(std::move(file));
}

// The new position of a member read: offset from origin 0 (start), 1 (here)
// or 2 (end); -1 before the start.
long SeekMember(OpenFile* file, LONG offset, int origin) {
  long base = origin == 0 ? 0 : origin == 1 ? static_cast<long>(file->position)
                                            : static_cast<long>(file->data.size());
  long pos = base + offset;
  if (pos < 0) return -1;
  file->position = static_cast<size_t>(pos);
  return pos;
}

}  // namespace

size_t LiveFileCount() { return Files().Count(); }

// _lopen: opens an existing regular file, or a member of an archive.
HFILE _lopen(const char* path, int mode) {
  archives::Location where;
  if (archives::Locate(path, where) && !where.member.empty()) return OpenMember(where, mode);
  std::string hostPath;
  if (!host::ResolvePath(path, hostPath)) return HFILE_ERROR;
  int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
  int fd = OpenRegularFile(hostPath, flags);
  if (fd < 0) return HFILE_ERROR;
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  return Register(std::move(file));
}

// GetFileAttributes: inside an archive, its members and their folders.
DWORD GetFileAttributes(const char* path) {
  archives::Location where;
  if (archives::Locate(path, where) && !where.member.empty())
    return archives::MemberAttributes(where);
  std::string hostPath;
  struct stat st;
  if (!path || !host::ResolvePath(path, hostPath) || stat(hostPath.c_str(), &st) != 0)
    return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

// _lcreat: creates (or, at close, replaces) a file.
HFILE _lcreat(const char* path, int) {
  std::string target;
  // The exact name given: never another file that differs only in case.
  if (!host::ResolvePath(path, target, host::PathUse::kCreate) || target.empty()) {
    errno = EINVAL;
    return HFILE_ERROR;
  }
  if (target.back() == '/') {
    errno = EISDIR;
    return HFILE_ERROR;
  }
  auto file = std::make_unique<OpenFile>();
  if (!BeginReplacement(target, kNewFileMode, &file->replacement)) return HFILE_ERROR;
  file->fd = file->replacement.fd;
  file->created = true;
  return Register(std::move(file));
}

// _lread
UINT _lread(HFILE h, void* buffer, UINT count) {
  OpenFile* file = Lookup(h);
  if (!file || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
  long n = ReadFully(file, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

// _hread
LONG _hread(HFILE h, void* buffer, LONG count) {
  OpenFile* file = Lookup(h);
  if (!file || count < 0 || (!buffer && count)) return HFILE_ERROR;
  long n = ReadFully(file, buffer, static_cast<size_t>(count));
  return n < 0 ? HFILE_ERROR : static_cast<LONG>(n);
}

// _lwrite: a count of 0 truncates the file at the current position.
UINT _lwrite(HFILE h, const void* buffer, UINT count) {
  return static_cast<UINT>(_hwrite(h, buffer, count));
}

// _hwrite
LONG _hwrite(HFILE h, const void* buffer, LONG count) {
  OpenFile* file = Lookup(h);
  if (!file || count < 0 || (!buffer && count)) return HFILE_ERROR;
  if (file->fd < 0) return HFILE_ERROR;
  if (count == 0) {
    off_t here = lseek(file->fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(file->fd, here) != 0) WriteFailed(file, errno);
    return 0;
  }
  return static_cast<LONG>(WriteFully(file, buffer, static_cast<size_t>(count)));
}

// _llseek: origin 0 = from the start, 1 = from here, 2 = from the end.
LONG _llseek(HFILE h, LONG offset, int origin) {
  OpenFile* file = Lookup(h);
  if (!file || origin < 0 || origin > 2) return HFILE_ERROR;
  if (file->fd < 0) {
    long pos = SeekMember(file, offset, origin);
    return pos < 0 || pos > INT32_MAX ? HFILE_ERROR : static_cast<LONG>(pos);
  }
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(file->fd, offset, kWhence[origin]);
  if (pos < 0 || pos > INT32_MAX) return HFILE_ERROR;
  return static_cast<LONG>(pos);
}

// _lclose: for a created file, the moment the target is replaced.
HFILE _lclose(HFILE h) {
  std::unique_ptr<OpenFile> file =
      h > 0 && h <= 0xFFFF ? Files().Remove(static_cast<uint16_t>(h)) : nullptr;
  if (!file) return HFILE_ERROR;
  if (file->fd < 0) return 0;
  if (!file->created) {
    bool closed = close(file->fd) == 0;
    if (file->failed) errno = file->error;
    return closed && !file->failed ? 0 : HFILE_ERROR;
  }
  if (!file->failed && CommitReplacement(&file->replacement)) return 0;
  if (file->failed) errno = file->error;
  AbandonReplacement(&file->replacement);
  return HFILE_ERROR;
}
