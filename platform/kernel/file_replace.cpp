// Replacing a file whole (see file_replace.h).
#include "file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

// Where a process finds its open files by name: linkat through it gives an
// unnamed file a name without extra privileges.
constexpr const char* kOwnFiles = "/proc/self/fd/";
constexpr size_t kMaxHostTagChars = 32;
constexpr int kNameAttempts = 100;
constexpr int kMaxLinks = 40;  // links followed in a row, as the kernel follows them

// This machine's name as temporary names carry it: letters, digits and '-'.
// With it, a writer on another machine that shares the folder never takes a
// live writer's file for a dead one's.
const std::string& HostTag() {
  static const std::string tag = [] {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    std::string t;
    for (const char* p = name; *p && t.size() < kMaxHostTagChars; ++p)
      t += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '-';
    return t.empty() ? std::string("host") : t;
  }();
  return tag;
}

// ".NAME.PID@HOST.N", NAME cut so that the whole fits a directory entry.
std::string TemporaryName(const std::string& folder, const std::string& name) {
  static unsigned next = 0;
  // Appended piece by piece: GCC 12 takes a chain of operator+ on
  // temporaries for overlapping copies (-Wrestrict) at -O2 and above.
  std::string suffix = ".";
  suffix.append(std::to_string(getpid())).append("@").append(HostTag());
  suffix.append(".").append(std::to_string(next++));
  std::string path = folder;
  path.append("/.").append(name, 0, NAME_MAX - 1 - suffix.size()).append(suffix);
  return path;
}

// The process that made the temporary file called entry on this machine,
// or 0 when entry is no such name.
pid_t TemporaryOwner(const std::string& entry) {
  constexpr const char* kDigits = "0123456789";
  size_t number = entry.rfind('.');
  if (entry.empty() || entry[0] != '.' || number == std::string::npos || number == 0 ||
      number + 1 == entry.size() ||
      entry.find_first_not_of(kDigits, number + 1) != std::string::npos)
    return 0;
  size_t owner = entry.rfind('.', number - 1);
  if (owner == std::string::npos || owner == 0) return 0;
  std::string tag = entry.substr(owner + 1, number - owner - 1);
  size_t at = tag.find_first_not_of(kDigits);
  if (at == 0 || at == std::string::npos || tag[at] != '@' ||
      tag.compare(at + 1, std::string::npos, HostTag()) != 0)
    return 0;
  long pid = std::strtol(tag.c_str(), nullptr, 10);
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes the named temporary files in folder that this user's writers left
// when they died (killed before they could clean up), at the process's first
// save there: a folder is read whole once, not for each file saved into it.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::set<std::string> cleaned;
  if (!cleaned.insert(folder).second) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    pid_t owner = TemporaryOwner(entry->d_name);
    if (owner == 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Calls make with fresh temporary names for target until it succeeds or
// fails for another reason than that the name is taken.
template <typename Make>
bool WithFreshName(const std::string& target, Make make) {
  std::string folder = FolderOf(target), name = NameOf(target);
  for (int i = 0; i < kNameAttempts; ++i) {
    if (make(TemporaryName(folder, name))) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Gives the unnamed file fd the name path; fails when path exists.
bool LinkUnnamed(int fd, const std::string& path) {
  std::string self = kOwnFiles + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the unnamed file of replacement a temporary name beside the target.
bool NameUnnamed(FileReplacement* replacement) {
  return WithFreshName(replacement->target, [&](const std::string& candidate) {
    if (!LinkUnnamed(replacement->fd, candidate)) return false;
    replacement->temporary = candidate;
    return true;
  });
}

// An existing file that a save leaves alone (IsWriteProtected).
bool WriteProtected(const struct stat& st, const std::string& path) {
  return (st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Opens a new file for the contents, unnamed where the file system can.
int OpenTemporary(const std::string& target, mode_t mode, std::string* temporary) {
  if (access(kOwnFiles, X_OK) == 0) {
    int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
  }
  int fd = -1;
  WithFreshName(target, [&](const std::string& candidate) {
    fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    *temporary = candidate;
    return true;
  });
  return fd;
}

// Empties the file after a failed write. When even that fails nothing more
// can be done: the write has failed either way.
void CutToNothing(int fd) {
  if (ftruncate(fd, 0) != 0) return;
}

}  // namespace

bool ResolveWriteTarget(std::string& path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat link, folder;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    // In a folder all may write to that keeps their files apart (sticky, as
    // /tmp), a link of another user is not followed, as the kernel does not
    // follow it for an open (protected_symlinks).
    std::string dir = FolderOf(path);
    if (stat(dir.c_str(), &folder) != 0) return false;
    if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && link.st_uid != geteuid() &&
        link.st_uid != folder.st_uid) {
      errno = EACCES;
      return false;
    }
    char named[PATH_MAX];
    ssize_t n = readlink(path.c_str(), named, sizeof named);
    if (n <= 0 || n == sizeof named) {
      if (n >= 0) errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    path = named[0] == '/' ? std::string(named, static_cast<size_t>(n))
                           : dir + "/" + std::string(named, static_cast<size_t>(n));
  }
  errno = ELOOP;  // a loop of links
  return false;
}

bool IsWriteProtected(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && WriteProtected(st, path);
}

bool BeginReplacement(const std::string& path, mode_t newMode, FileReplacement* replacement) {
  std::string target = path;
  if (NameOf(target).empty()) {
    errno = EISDIR;
    return false;
  }
  if (!ResolveWriteTarget(target)) return false;
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return false;
  // Renaming over a file needs only the folder's permission; replacing one
  // the user may not write (chmod a-w) would undo what the user chose.
  if (exists && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (exists && WriteProtected(st, target)) {
    errno = EACCES;
    return false;
  }
  RemoveStaleTemporaries(FolderOf(target));
  std::string temporary;
  int fd = OpenTemporary(target, exists ? 0600 : newMode, &temporary);
  if (fd < 0) return false;
  *replacement = {fd, target, temporary, exists};
  // Some file systems keep no modes (FAT) and refuse a change: the save goes on.
  if (exists) fchmod(fd, st.st_mode & 07777);
  return true;
}

bool CommitReplacement(FileReplacement* replacement) {
  FileReplacement& r = *replacement;
  bool placed = false;  // linked in under the target's own name
  int error = fsync(r.fd) == 0 ? 0 : errno;
  if (error == 0 && r.temporary.empty()) {
    // A new file needs no other name; one that took its name meanwhile is
    // replaced as any other.
    placed = !r.replaces && LinkUnnamed(r.fd, r.target);
    if (!placed && !NameUnnamed(replacement)) error = errno;
  }
  if (close(r.fd) != 0 && error == 0) error = errno;
  r.fd = -1;
  if (error == 0 && !placed && rename(r.temporary.c_str(), r.target.c_str()) != 0) error = errno;
  if (error != 0 && placed) unlink(r.target.c_str());
  if (error != 0 && !r.temporary.empty()) unlink(r.temporary.c_str());
  r.temporary.clear();
  errno = error;
  return error == 0;
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t newMode) {
  FileReplacement replacement;
  if (!BeginReplacement(path, newMode, &replacement)) return false;
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    ssize_t n = write(replacement.fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      AbandonReplacement(&replacement);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return CommitReplacement(&replacement);
}

void AbandonReplacement(FileReplacement* replacement) {
  int error = errno;  // why it is abandoned, for the caller
  if (replacement->fd >= 0) close(replacement->fd);
  replacement->fd = -1;
  if (!replacement->temporary.empty()) unlink(replacement->temporary.c_str());
  replacement->temporary.clear();
  errno = error;
}

bool WriteInPlace(const std::string& path, const void* bytes, size_t size, mode_t newMode) {
  // Not opened for truncation: a special file (a FIFO, a device) is refused
  // before anything is done to it, and O_NONBLOCK keeps a FIFO from waiting.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, newMode);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return false;
  }
  const char* p = static_cast<const char*>(bytes);
  size_t left = size;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  bool ok = left == 0;
  if (!ok) CutToNothing(fd);
  // A write the file system reports only at close (NFS, a full quota).
  if (close(fd) != 0 && ok) {
    int again = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (again >= 0) {
      CutToNothing(again);
      close(again);
    }
    ok = false;
  }
  return ok;
}
