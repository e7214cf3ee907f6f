// Profile (INI) files, the settings files two programs share:
//
//   ; a comment, kept as it is
//   [Section]            a section runs from its header to the next one
//   Key=Value            names and values are trimmed of blanks at both ends
//
// Lines that are neither headers nor "key=value" (comments, blank lines) are
// kept unchanged. Section and key names compare without regard to case
// (lstrcmpi); the first section and key of a name count. Lines may end in
// CR LF or LF; written lines end in LF. Text is CP932 and stored as it is.
// A UTF-8 byte-order mark that an editor put before the first line is not
// part of that line's name (and is written back as it was).
//
// A write takes an advisory lock (flock on a sibling lock file), re-reads
// the file, changes the one key and replaces the file whole through a
// temporary file (file_replace.h), so two programs writing different keys
// lose nothing, and a failed write leaves the old file as it was. The lock
// is waited for a bounded time: a process that holds it for good makes
// writes fail, never hang. Reads take no lock: the rename makes a reader see
// the old or the new file.
//
// Settings name the pictures a user viewed: new folders are made 0700, new
// settings and lock files 0600.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "file_replace.h"
#include "host.h"
#include "kernel.h"

namespace {

constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';
constexpr char kAssign = '=';
constexpr char kComment = ';';
constexpr const char* kBlanks = " \t";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";  // never a CP932 character
constexpr off_t kMaxProfileBytes = 1 << 20;  // larger files are not settings files
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr long kLockWaitMs = 2000;  // then the write fails
constexpr useconds_t kLockPollUs = 10000;
constexpr const char* kProfileVariable = "KOVA_INI";
constexpr const char* kUserFolder = "/kova/";

// ---- Where the file lives -----------------------------------------------------

// Whether dir (CP932) is the running program's directory, without regard to
// case.
bool IsProgramDirectory(const std::string& dir) {
  char program[MAX_PATH_BYTES];
  if (!GetModuleFileName(0, program, sizeof program)) return false;
  char* slash = std::strrchr(program, '/');
  if (!slash) return false;
  *slash = 0;
  return lstrcmpi(program, dir.c_str()) == 0;
}

// The host path of the profile file a caller names, to read or to write.
bool ProfilePath(const char* file, std::string& hostPath, host::PathUse use) {
  if (!file || !*file) return false;
  const char* slash = std::strrchr(file, '/');  // 0x2F is never a trail byte
  if (!slash || IsProgramDirectory(std::string(file, slash)))
    return host::UserProfilePath(slash ? slash + 1 : file, hostPath);
  return host::ResolvePath(file, hostPath, use);
}

// ---- Lines -----------------------------------------------------------------------

enum class LineKind { kOther, kSection, kKey };

struct Line {
  LineKind kind = LineKind::kOther;
  std::string name;   // section or key, trimmed
  std::string value;  // keys: the value, trimmed
};

std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The first single-byte c in s (whole CP932 characters are stepped over).
const char* FindSingleByte(const char* s, char c) {
  for (; *s; s = AnsiNext(s))
    if (*s == c) return s;
  return nullptr;
}

Line ParseLine(const std::string& text) {
  Line line;
  std::string t = Trim(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(3) : text);
  if (t.empty() || t[0] == kComment) return line;
  if (t[0] == kSectionOpen) {
    if (const char* close = FindSingleByte(t.c_str() + 1, kSectionClose)) {
      line.kind = LineKind::kSection;
      line.name = Trim(std::string(t.c_str() + 1, close));
    }
    return line;
  }
  size_t assign = t.find(kAssign);  // 0x3D is never a trail byte
  if (assign == std::string::npos || assign == 0) return line;
  line.kind = LineKind::kKey;
  line.name = Trim(t.substr(0, assign));
  line.value = Trim(t.substr(assign + 1));
  return line;
}

bool SameName(const std::string& a, const char* b) { return lstrcmpi(a.c_str(), b) == 0; }

// Where a key is, or would go, in a file.
struct Place {
  int key = -1;         // the line of the key in the first section that holds it
  int sectionEnd = -1;  // after the last non-blank line of the first such section
};

Place Find(const std::vector<std::string>& lines, const char* section, const char* key) {
  Place place;
  bool in = false, inFirst = false;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    Line line = ParseLine(lines[i]);
    if (line.kind == LineKind::kSection) {
      in = SameName(line.name, section);
      inFirst = in && place.sectionEnd < 0;
      if (inFirst) place.sectionEnd = i + 1;
      continue;
    }
    if (inFirst && !Trim(lines[i]).empty()) place.sectionEnd = i + 1;
    if (in && place.key < 0 && line.kind == LineKind::kKey && SameName(line.name, key))
      place.key = i;
  }
  return place;
}

// Removes every line of key (null: the whole section) from every section
// of that name.
void Remove(std::vector<std::string>& lines, const char* section, const char* key) {
  std::vector<std::string> kept;
  bool in = false;
  for (std::string& text : lines) {
    Line line = ParseLine(text);
    if (line.kind == LineKind::kSection) in = SameName(line.name, section);
    bool drop = in && (!key || (line.kind == LineKind::kKey && SameName(line.name, key)));
    if (!drop) kept.push_back(std::move(text));
  }
  lines = std::move(kept);
}

// Sets key to value: the existing line keeps its name as spelled, a new key
// goes at the end of its section, a new section at the end of the file.
void Set(std::vector<std::string>& lines, const char* section, const char* key, const char* value) {
  Place place = Find(lines, section, key);
  if (place.key >= 0) {
    lines[place.key] = ParseLine(lines[place.key]).name + kAssign + value;
  } else if (place.sectionEnd >= 0) {
    lines.insert(lines.begin() + place.sectionEnd, std::string(key) + kAssign + value);
  } else {
    lines.push_back(kSectionOpen + std::string(section) + kSectionClose);
    lines.push_back(std::string(key) + kAssign + value);
  }
}

// A name is stored as given and found again trimmed and up to its
// delimiter, so one with blanks at its ends, a delimiter or a line break
// could never be found again (or would break the file): such names are refused.
bool StorableText(const char* s) { return !std::strpbrk(s, "\r\n"); }

bool StorableName(const char* s, char delimiter) {
  size_t n = std::strlen(s);
  return n > 0 && StorableText(s) && !FindSingleByte(s, delimiter) &&
         !std::strchr(kBlanks, s[0]) && !std::strchr(kBlanks, s[n - 1]);
}

bool StorableKey(const char* s) {
  return StorableName(s, kAssign) && s[0] != kSectionOpen && s[0] != kComment;
}

// ---- The file --------------------------------------------------------------------

enum class ReadResult { kRead, kMissing, kFailed };

// Says on stderr, once for each file in a row, why settings are not saved.
void TellOnce(const std::string& file, const char* why) {
  static std::string told;
  if (told == file) return;
  told = file;
  std::fprintf(stderr, "%s: %s %s; settings are not saved\n", program_invocation_short_name,
               file.c_str(), why);
}

ReadResult ReadLines(const std::string& path, std::vector<std::string>& lines) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st;
  std::string text;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && st.st_size > kMaxProfileBytes) {
    TellOnce(path, "is larger than 1 MB, so it is neither read nor replaced");
    ok = false;
  }
  if (ok) {
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);  // a file that shrank meanwhile is taken as it was read
    ok = done == static_cast<size_t>(st.st_size);
  }
  close(fd);
  if (!ok) return ReadResult::kFailed;
  lines.clear();
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // CRs before the LF end the line too: a value read once must read the
    // same after the file is written back with LF endings.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return ReadResult::kRead;
}

// Replaces the file at path (links resolved) with lines.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  if (text.size() > static_cast<size_t>(kMaxProfileBytes)) {  // it could not be read again
    TellOnce(path, "would grow larger than 1 MB, so it is kept as it is");
    return false;
  }
  return ReplaceFileContents(path, text.data(), text.size(), kPrivateFileMode);
}

// Makes dir and each missing folder above it, private to the user.
void MakeFolders(const std::string& dir) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    mkdir(dir.substr(0, slash).c_str(), kPrivateFolderMode);  // those that exist stay as they are
    if (slash == std::string::npos) break;
  }
}

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Takes an exclusive flock on fd, waiting at most kLockWaitMs. The next
// write tries a lock that was not had in time only once, so that a process
// holding it for good delays one write, not each of them.
bool TakeLock(int fd, const std::string& path) {
  static std::string stuck;  // the lock file that could not be had last
  long deadline = NowMs() + (stuck == path ? 0 : kLockWaitMs);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || NowMs() >= deadline) {
      stuck = path;
      TellOnce(path, "is held by another process");
      return false;
    }
    usleep(kLockPollUs);
  }
  stuck.clear();
  return true;
}

// Says on stderr, once in a row, that file cannot be written and why (the
// errno of the call that failed).
void TellWriteFailed(const std::string& file) {
  TellOnce(file, ("cannot be written (" + std::string(std::strerror(errno)) + ")").c_str());
}

// Holds an exclusive flock on a lock file beside the settings file while it
// lives.
struct ProfileLock {
  int fd = -1;
  ProfileLock(const std::string& path, const std::string& settings) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) TellWriteFailed(settings);
    if (fd >= 0 && !TakeLock(fd, path)) {
      close(fd);
      fd = -1;
    }
  }
  ~ProfileLock() {
    if (fd >= 0) close(fd);
  }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
};

// The value of key in section, or false when the file, section or key is missing.
bool ReadValue(const char* section, const char* key, const char* file, std::string& value) {
  std::string path;
  std::vector<std::string> lines;
  if (!section || !key || !ProfilePath(file, path, host::PathUse::kRead) ||
      ReadLines(path, lines) != ReadResult::kRead)
    return false;
  Place place = Find(lines, section, key);
  if (place.key < 0) return false;
  value = ParseLine(lines[place.key]).value;
  return true;
}

int CopyOut(const char* text, char* out, int size) {
  int n = static_cast<int>(strnlen(text, static_cast<size_t>(size - 1)));
  std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

}  // namespace

bool host::UserProfilePath(const std::string& name, std::string& hostPath) {
  const char* chosen = std::getenv(kProfileVariable);
  if (chosen && *chosen) {
    hostPath = chosen;
    return true;
  }
  std::string utf8Name;
  if (name.empty() || !Utf8FromCp932(name, utf8Name)) return false;
  std::string config;
  if (!XdgFolder("XDG_CONFIG_HOME", "/.config", config)) return false;
  hostPath = config + kUserFolder + utf8Name;
  return true;
}

std::string host::HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  return home && home[0] == '/' ? home : std::string();
}

bool host::XdgFolder(const char* variable, const char* fallback, std::string& folder) {
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') {  // a relative value is to be ignored
    folder = xdg;
    return true;
  }
  std::string home = HomeFolder();
  if (home.empty()) return false;
  folder = home + fallback;
  return true;
}

// GetPrivateProfileInt: the signed 16-bit value of the decimal number at
// the start of the value (0 when there is none), or of the default.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  std::string value;
  if (!ReadValue(section, key, file, value)) return static_cast<int16_t>(defaultValue);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  uint32_t n = 0;  // wraps modulo 2^32, which keeps the low 16 bits exact
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    n = n * 10 + static_cast<uint32_t>(value[i] - '0');
  return static_cast<int16_t>(negative ? 0u - n : n);
}

// GetPrivateProfileString: at most size - 1 bytes and a terminator.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* out, int size, const char* file) {
  if (!out || size <= 0) return 0;
  std::string value;
  if (!ReadValue(section, key, file, value)) return CopyOut(defaultValue ? defaultValue : "", out, size);
  return CopyOut(value.c_str(), out, size);
}

// WritePrivateProfileString: a null value removes the key, a null key the
// whole section. FALSE when the file cannot be written; it is then unchanged.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
  if (!section || !StorableName(section, kSectionClose) || (key && !StorableKey(key)) ||
      (value && !StorableText(value)))
    return FALSE;
  std::string path;
  // Links resolved first: the lock goes beside the file that is replaced.
  if (!ProfilePath(file, path, host::PathUse::kCreate) || !ResolveWriteTarget(path)) return FALSE;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return FALSE;
  MakeFolders(dir);  // a folder that cannot be made shows when the lock is taken

  ProfileLock lock(dir + "/." + name + ".lock", path);
  if (lock.fd < 0) return FALSE;
  std::vector<std::string> lines;
  if (ReadLines(path, lines) == ReadResult::kFailed) return FALSE;
  std::vector<std::string> edited = lines;
  if (key && value) Set(edited, section, key, value);
  else Remove(edited, section, key);
  if (edited == lines) return TRUE;
  if (ReplaceFile(path, edited)) return TRUE;
  TellWriteFailed(path);  // a file grown too large has said so already
  return FALSE;
}
