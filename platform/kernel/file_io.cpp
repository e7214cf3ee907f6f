// Files behind HFILE handles. A created file is written to a temporary file
// in the target's directory and renamed over the target when it is closed
// after every write succeeded, so a failed save leaves the old file intact.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "handle_table.h"
#include "host.h"
#include "kernel.h"

namespace {

struct OpenFile {
  int fd = -1;
  std::string target;     // created files: the name the temporary file becomes
  std::string temporary;  // created files: where the writes go until then
  bool failed = false;    // a write fell short
};

HandleTable<OpenFile>& Files() {
  static HandleTable<OpenFile> table;
  return table;
}

OpenFile* Lookup(HFILE h) {
  return h > 0 && h <= 0xFFFF ? Files().Get(static_cast<uint16_t>(h)) : nullptr;
}

HFILE Register(std::unique_ptr<OpenFile> file) {
  int fd = file->fd;
  std::string temporary = file->temporary;
  uint16_t h = Files().Add(std::move(file));
  if (h) return h;
  close(fd);
  if (!temporary.empty()) unlink(temporary.c_str());
  return HFILE_ERROR;
}

// Reads until count bytes arrived or the file ends; -1 on an error.
long ReadFully(int fd, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

long WriteFully(OpenFile* file, const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(file->fd, static_cast<const char*>(buffer) + done, count - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < count) file->failed = true;
  return static_cast<long>(done);
}

}  // namespace

// _lopen: opens an existing regular file.
HFILE _lopen(const char* path, int mode) {
  std::string hostPath;
  if (!host::ResolvePath(path, hostPath)) return HFILE_ERROR;
  int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
  int fd = open(hostPath.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return HFILE_ERROR;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return HFILE_ERROR;
  }
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  return Register(std::move(file));
}

// _lcreat: creates (or, at close, replaces) a file.
HFILE _lcreat(const char* path, int) {
  std::string target;
  // The exact name given: never another file that differs only in case.
  if (!host::ResolvePath(path, target, host::PathUse::kCreate) || target.empty() ||
      target.back() == '/')
    return HFILE_ERROR;
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return HFILE_ERROR;
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = dir + "." + name + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return HFILE_ERROR;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  file->target = target;
  file->temporary = temporary;
  return Register(std::move(file));
}

// _lread
UINT _lread(HFILE h, void* buffer, UINT count) {
  OpenFile* file = Lookup(h);
  if (!file || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
  long n = ReadFully(file->fd, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

// _hread
LONG _hread(HFILE h, void* buffer, LONG count) {
  OpenFile* file = Lookup(h);
  if (!file || count < 0 || (!buffer && count)) return HFILE_ERROR;
  long n = ReadFully(file->fd, buffer, static_cast<size_t>(count));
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
  if (count == 0) {
    off_t here = lseek(file->fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(file->fd, here) != 0) file->failed = true;
    return 0;
  }
  return static_cast<LONG>(WriteFully(file, buffer, static_cast<size_t>(count)));
}

// _llseek: origin 0 = from the start, 1 = from here, 2 = from the end.
LONG _llseek(HFILE h, LONG offset, int origin) {
  OpenFile* file = Lookup(h);
  if (!file || origin < 0 || origin > 2) return HFILE_ERROR;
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
  bool ok = !file->failed;
  if (!file->temporary.empty() && ok && fsync(file->fd) != 0) ok = false;
  if (close(file->fd) != 0) ok = false;
  if (file->temporary.empty()) return ok ? 0 : HFILE_ERROR;
  if (ok && rename(file->temporary.c_str(), file->target.c_str()) == 0) return 0;
  unlink(file->temporary.c_str());
  return HFILE_ERROR;
}
