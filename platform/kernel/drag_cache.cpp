// The folder of dragged members' copies (shell.h), emptied of what is old.
//
// Every step goes from an open folder to what it holds (openat, fstatat,
// unlinkat, never a path that is looked up again), so a symbolic link is
// never followed and a folder swapped for a link meanwhile is not entered:
// nothing outside the folder is touched. Only regular files of this user's
// go, and the folders of this user's that are empty afterwards and had not
// changed for as long; nothing on another file system is entered.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host.h"
#include "shell.h"

namespace {

constexpr time_t kKeepSeconds = 24 * 60 * 60;
// Folders inside folders, as member paths make them; deeper ones are left.
constexpr int kMaxDepth = 64;

bool Old(const struct stat& st, time_t now) { return st.st_mtime < now - kKeepSeconds; }

bool Ours(const struct stat& st, const struct stat& top) {
  return st.st_uid == geteuid() && st.st_dev == top.st_dev;
}

// Removes what is old inside the open folder fd (which RemoveOld owns).
void RemoveOld(int fd, const struct stat& top, time_t now, int depth) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !Ours(st, top)) continue;
    if (S_ISREG(st.st_mode)) {
      if (Old(st, now)) unlinkat(dirfd(dir), name.c_str(), 0);
      continue;
    }
    if (!S_ISDIR(st.st_mode) || depth >= kMaxDepth) continue;
    int inner = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened;
    if (inner < 0) continue;
    if (fstat(inner, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
      close(inner);
      continue;
    }
    RemoveOld(inner, top, now, depth + 1);
    // Emptied now, and unchanged for a day before: no drag is filling it.
    if (Old(st, now)) unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
  }
  closedir(dir);
}

}  // namespace

bool host::DragCopiesFolder(std::string& folder) {
  if (!XdgFolder("XDG_CACHE_HOME", "/.cache", folder)) return false;
  folder += "/kova/drag";
  return true;
}

// RemoveOldDragCopies
void RemoveOldDragCopies() {
  std::string folder;
  if (!host::DragCopiesFolder(folder)) return;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat top;
  if (fd < 0) return;
  if (fstat(fd, &top) != 0 || top.st_uid != geteuid()) {
    close(fd);
    return;
  }
  RemoveOld(fd, top, std::time(nullptr), 0);
}
