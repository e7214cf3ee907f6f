// Directory search over the host file system. findfirst lists the pattern's
// directory once, keeps the normal files whose names match its last
// component and hands them out one by one, sorted by byte order; findnext
// continues. The list lives in the ffblk, so a search that is given up
// early frees everything with the block.
//
// Normal files are regular files (or links to them) whose names do not start
// with a dot (the host's hidden files); a name CP932 cannot hold is found
// under its stand-in (host.h), which every file call resolves. Matching is
// the DOS one over whole CP932 characters: '*' any run of characters, '?'
// exactly one character of one or two bytes, ASCII letters without regard
// to case.
//
// A folder inside an LZH or ZIP archive (archive_files.h) is listed from the
// archive's members, which are all read-only.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "archive_files.h"
#include "host.h"
#include "kernel.h"

namespace {

constexpr BYTE kArchive = 0x20;   // DOS attribute: an ordinary file
constexpr BYTE kReadOnly = 0x01;  // DOS attribute: no write permission for its owner
constexpr char kAnyRun = '*';
constexpr char kAnyOne = '?';

struct Found {
  std::string name;  // CP932
  LONG size;
  BYTE attrib;
};

// Whether name matches pattern; both are already lower-cased. A character
// matches itself only as a whole: a trail byte never matches on its own.
bool Matches(const char* pattern, const char* name) {
  const char* retryPattern = nullptr;  // just after the last '*'
  const char* retryName = nullptr;     // where that '*' is tried to end next
  while (*name) {
    const char* nextName = AnsiNext(name);
    if (*pattern == kAnyRun) {
      retryPattern = ++pattern;
      retryName = name;
      continue;
    }
    const char* nextPattern = AnsiNext(pattern);
    bool same = *pattern == kAnyOne ||
                (*pattern && nextPattern - pattern == nextName - name &&
                 std::memcmp(pattern, name, static_cast<size_t>(nextName - name)) == 0);
    if (same) {
      pattern = nextPattern;
      name = nextName;
    } else if (retryPattern) {  // let the last '*' take one more character
      retryName = AnsiNext(retryName);
      pattern = retryPattern;
      name = retryName;
    } else {
      return false;
    }
  }
  while (*pattern == kAnyRun) ++pattern;
  return *pattern == 0;
}

// Lists the normal files of dir (a host path) matching pattern (CP932).
std::vector<Found> ListMatches(const std::string& dir, const std::string& pattern) {
  std::vector<Found> found;
  std::string lowerPattern = pattern;
  AnsiLower(lowerPattern.data());
  for (const host::FolderEntry& e : host::ListFolder(dir)) {
    const std::string& name = e.cp932Name;
    if (e.hostName[0] == '.' || name.size() >= sizeof(ffblk::ff_name)) continue;
    std::string lowerName = name;
    AnsiLower(lowerName.data());
    struct stat st;
    if (!Matches(lowerPattern.c_str(), lowerName.c_str()) ||
        stat((dir + "/" + e.hostName).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    LONG size = static_cast<LONG>(std::min<off_t>(st.st_size, INT32_MAX));
    BYTE attrib = static_cast<BYTE>(kArchive | ((st.st_mode & S_IWUSR) ? 0 : kReadOnly));
    found.push_back({name, size, attrib});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
  return found;
}

// The members of folder where.member of an archive matching pattern; with
// every, the members of all its folders, named by their paths inside it.
std::vector<Found> ListArchiveMatches(const archives::Location& where, const std::string& pattern,
                                      bool every) {
  std::vector<Found> found;
  auto members = archives::ListMembers(where.host, nullptr);
  if (!members) return found;
  std::string lowerPattern = pattern, folder = where.member;
  AnsiLower(lowerPattern.data());
  AnsiLower(folder.data());
  if (!folder.empty()) folder += '/';
  for (const archives::Member& m : *members) {
    std::string lowerPath = m.path;
    AnsiLower(lowerPath.data());
    size_t start = every ? 0 : folder.size();
    if (m.path.size() >= sizeof(ffblk::ff_name) ||
        (!every && (lowerPath.compare(0, folder.size(), folder) != 0 ||
                    lowerPath.find('/', start) != std::string::npos)) ||
        !Matches(lowerPattern.c_str(), lowerPath.c_str() + start))
      continue;
    found.push_back({m.path.substr(start), m.size, static_cast<BYTE>(kArchive | kReadOnly)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
  return found;
}

}  // namespace

struct FindState {
  std::vector<Found> files;
  size_t next = 0;
};

ffblk::ffblk() = default;
ffblk::~ffblk() = default;

// findnext: the next file of the search; -1 (and the list freed) at its end.
int findnext(ffblk* block) {
  if (!block || !block->state) return -1;
  FindState& s = *block->state;
  if (s.next >= s.files.size()) {
    block->state.reset();
    return -1;
  }
  const Found& f = s.files[s.next++];
  block->ff_attrib = f.attrib;
  block->ff_fsize = f.size;
  std::memcpy(block->ff_name, f.name.c_str(), f.name.size() + 1);
  return 0;
}

// findfirst: the attribute is not consulted; every caller asks for normal
// files (attribute 0), and those are all this search finds.
int findfirst(const char* pattern, ffblk* block, int) {
  if (!block) return -1;
  block->state.reset();
  if (!pattern) return -1;
  // '/' (0x2F) is never a trail byte, so the last one ends the directory.
  const char* slash = std::strrchr(pattern, '/');
  std::string dir = !slash ? "." : slash == pattern ? "/" : std::string(pattern, slash);
  archives::Location where;
  if (archives::Locate(dir.c_str(), where)) {
    block->state = std::make_unique<FindState>();
    block->state->files = ListArchiveMatches(where, slash + 1, false);
    return findnext(block);
  }
  std::string hostDir;
  if (!host::ResolvePath(dir.c_str(), hostDir)) return -1;
  block->state = std::make_unique<FindState>();
  block->state->files = ListMatches(hostDir, slash ? slash + 1 : pattern);
  return findnext(block);
}

// findmembers: every member of the archive itself, at any depth.
int findmembers(const char* path, ffblk* block) {
  if (!block) return -1;
  block->state.reset();
  archives::Location where;
  if (!archives::Locate(path, where) || !where.member.empty()) return -1;
  block->state = std::make_unique<FindState>();
  block->state->files = ListArchiveMatches(where, "*", true);
  return findnext(block);
}
