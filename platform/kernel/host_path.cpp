// CP932 paths onto the host file system.
//
// Paths keep their case. For reading an existing file, a component that does
// not exist under its exact name may match one that differs only in ASCII
// case (a name typed in another case); a path to create never does, so a
// save writes exactly the name it was given. (In UTF-8 every byte of a
// non-ASCII character is 0x80 or above, so folding ASCII bytes never touches
// one.)
//
// A host name that CP932 cannot hold has a stand-in: "~", eight hex digits
// of a hash of the name and the name's extension when that is short ASCII,
// so that extension patterns still match ("~3f2a9c01.mag"). It is unique in
// its folder (a name already there moves it on to the next hash) and the
// same each time the folder is read; every resolution turns it back into the
// real name.
//
// A path that runs on into an archive file names a member, which has no
// host path: it does not resolve, so nothing can be created inside one.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive_files.h"
#include "host.h"
#include "kernel.h"

namespace host {
namespace {

constexpr char kStandInMark = '~';
constexpr size_t kHashDigits = 8;
constexpr size_t kKeptExtensionMax = 8;  // longest extension a stand-in keeps, dot excluded
constexpr int kFolderReadsMax = 64;      // case variants tried for one path, at most

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The CP932 form of a host name, when it has one that converts back to the
// same name (U+00A5 becomes 0x5C, say, which would open another file).
bool Cp932Form(const std::string& hostName, std::string& cp932Name) {
  // ASCII is the same in both (CP932 keeps 0x5C and 0x7E as ASCII has them).
  auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (std::all_of(hostName.begin(), hostName.end(), ascii)) {
    cp932Name = hostName;
    return true;
  }
  std::string converted, back;
  if (!Cp932FromUtf8(hostName, converted) || !Utf8FromCp932(converted, back) || back != hostName)
    return false;
  cp932Name = converted;
  return true;
}

// ".ext" of a host name when it is 1 to 8 ASCII letters or digits after
// the last dot (not the first byte); else empty.
std::string KeptExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  size_t length = name.size() - dot - 1;
  if (length == 0 || length > kKeptExtensionMax) return "";
  for (size_t i = dot + 1; i < name.size(); ++i)
    if (!IsAsciiAlnum(name[i])) return "";
  return name.substr(dot);
}

// 32-bit FNV-1a of the name; a later attempt mixes its number in after it.
uint32_t NameHash(const std::string& name, uint32_t attempt) {
  constexpr uint32_t kBasis = 2166136261u;
  constexpr uint32_t kPrime = 16777619u;
  uint32_t h = kBasis;
  for (unsigned char c : name) h = (h ^ c) * kPrime;
  for (int shift = 0; attempt && shift < 32; shift += 8)
    h = (h ^ ((attempt >> shift) & 0xFF)) * kPrime;
  return h;
}

std::string StandIn(const std::string& hostName, uint32_t attempt) {
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(NameHash(hostName, attempt)));
  return kStandInMark + std::string(digits) + KeptExtension(hostName);
}

// Whether name has the shape of a stand-in.
bool IsStandIn(const std::string& name) {
  if (name.size() < 1 + kHashDigits || name[0] != kStandInMark) return false;
  for (size_t i = 1; i <= kHashDigits; ++i)
    if (!IsLowerHex(name[i])) return false;
  std::string rest = name.substr(1 + kHashDigits);
  if (rest.empty()) return true;
  if (rest[0] != '.' || rest.size() < 2 || rest.size() - 1 > kKeptExtensionMax) return false;
  return std::all_of(rest.begin() + 1, rest.end(), IsAsciiAlnum);
}

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// The stand-ins this process has handed out and the real names they stand
// for, so that text showing one (a caption, a dialog line) can show the
// real name without knowing its folder; also in capitals, as names are
// shown in some places. A stand-in is a hash of its real name, so it means
// the same name in every folder, except after a clash: one met with two
// names is dropped from here, and only a folder can tell then.
struct StandIns {
  std::mutex lock;
  std::map<std::string, std::string> names;
  std::set<std::string> clashed;
  // Stand-ins of names to be created, per host folder: a new name that
  // CP932 cannot hold is reached through one (Cp932PathForNewFile).
  std::map<std::pair<std::string, std::string>, std::string> pending;
};
StandIns& TheStandIns() {
  static StandIns standIns;
  return standIns;
}

void RememberStandIn(const std::string& standIn, const std::string& hostName) {
  StandIns& s = TheStandIns();
  std::lock_guard<std::mutex> hold(s.lock);
  for (const auto& [word, real] : {std::pair(standIn, hostName),
                                   std::pair(AsciiUpper(standIn), AsciiUpper(hostName))}) {
    if (s.clashed.count(word)) continue;
    auto [it, added] = s.names.emplace(word, real);
    if (!added && it->second != real) {
      s.names.erase(it);
      s.clashed.insert(word);
    }
  }
}

bool RememberedName(const std::string& word, std::string& real) {
  StandIns& s = TheStandIns();
  std::lock_guard<std::mutex> hold(s.lock);
  auto it = s.names.find(word);
  if (it == s.names.end()) return false;
  real = it->second;
  return true;
}

bool PendingName(const std::string& dir, const std::string& standIn, std::string& real) {
  StandIns& s = TheStandIns();
  std::lock_guard<std::mutex> hold(s.lock);
  auto it = s.pending.find({dir, standIn});
  if (it == s.pending.end()) return false;
  real = it->second;
  return true;
}

// The names in the host folder dir ("" for the root) but "." and "..".
std::vector<std::string> EntryNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  closedir(d);
  return names;
}

// ASCII letters in lower case; every other byte as it is.
std::string FoldedAscii(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return folded;
}

// A folder's names by their ASCII-folded form, kept while the folder stays
// as it was read: stepping through a folder of thousands of files asks for
// several names that are not there at every step, and each would read the
// whole folder again.
struct FolderNames {
  std::string dir;
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed = {};                                    // the folder's st_mtim when read
  std::vector<std::pair<std::string, std::string>> names;  // (folded, name), sorted
};

constexpr size_t kKeptFolders = 4;
// On a file system whose times have whole seconds only, a folder changed
// less than this long ago may change again within the same second: its
// names are not kept.
constexpr time_t kCoarseTimeSettleSeconds = 2;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The names of the host folder dir that equal component without regard to
// ASCII case, but for component itself, in byte order.
std::vector<std::string> CaseVariants(const std::string& dir, const std::string& component) {
  static std::mutex lock;
  static std::vector<FolderNames> kept;  // the most recently read last
  std::vector<std::string> variants;
  struct stat st;
  if (stat(dir.empty() ? "/" : dir.c_str(), &st) != 0) return variants;
  std::lock_guard<std::mutex> guard(lock);
  auto it = std::find_if(kept.begin(), kept.end(), [&](const FolderNames& f) {
    return f.dir == dir && f.device == st.st_dev && f.inode == st.st_ino &&
           SameTime(f.changed, st.st_mtim);
  });
  FolderNames read;
  const FolderNames* folder = nullptr;
  if (it != kept.end()) {
    folder = &*it;
  } else {
    read = {dir, st.st_dev, st.st_ino, st.st_mtim, {}};
    for (std::string& name : EntryNames(dir)) read.names.emplace_back(FoldedAscii(name), std::move(name));
    std::sort(read.names.begin(), read.names.end());
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const FolderNames& f) { return f.dir == dir; }),
               kept.end());
    const bool settled = st.st_mtim.tv_nsec != 0 ||
                         time(nullptr) - st.st_mtim.tv_sec >= kCoarseTimeSettleSeconds;
    if (settled) {
      if (kept.size() == kKeptFolders) kept.erase(kept.begin());
      kept.push_back(std::move(read));
      folder = &kept.back();
    } else {
      folder = &read;
    }
  }
  const std::string key = FoldedAscii(component);
  auto first = std::lower_bound(folder->names.begin(), folder->names.end(),
                                std::make_pair(key, std::string()));
  for (auto n = first; n != folder->names.end() && n->first == key; ++n)
    if (n->second != component) variants.push_back(n->second);
  return variants;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos) parts.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// The real name the stand-in name means in the host folder dir; false when
// none of its entries has it.
bool RealNameOf(const std::string& dir, const std::string& standIn, std::string& hostName) {
  for (const FolderEntry& e : ListFolder(dir))
    if (e.cp932Name == standIn) {
      hostName = e.hostName;
      return true;
    }
  return false;
}

// The real name of the stand-in word at position i of text (a title), in the
// folder the text names before it: the current folder when the word follows
// a blank or starts the text, else the path up to its "/", from the start or
// from a blank on, the longest that names a folder holding it.
bool RealNameAt(const std::string& text, size_t i, const std::string& word, std::string& real) {
  if (i == 0 || text[i - 1] == ' ') return RealNameOf(".", word, real);
  for (size_t s = 0; s < i; ++s) {
    if (s != 0 && text[s - 1] != ' ') continue;
    std::string folder = s + 1 == i ? "/" : text.substr(s, i - 1 - s);
    std::string hostFolder;
    if (ResolvePath(folder.c_str(), hostFolder) && RealNameOf(hostFolder, word, real)) return true;
  }
  return false;
}

// The names of dir that component may mean besides itself, best first: the
// real name of a stand-in; for reading, the names equal to it without regard
// to ASCII case, in byte order so that the choice is stable.
std::vector<std::string> Alternatives(const std::string& dir, const std::string& component,
                                      PathUse use) {
  std::vector<std::string> names;
  std::string real;
  if (IsStandIn(component) &&
      (RealNameOf(dir, component, real) || (use == PathUse::kCreate && PendingName(dir, component, real))))
    names.push_back(real);
  if (use != PathUse::kRead) return names;
  std::vector<std::string> variants = CaseVariants(dir, component);
  names.insert(names.end(), variants.begin(), variants.end());
  return names;
}

// Resolves parts[i..] below the existing host folder dir into out: the exact
// name first at every level, then its alternatives. With lastMayBeNew the
// final component need not exist (it is kept as given then).
bool Walk(const std::string& dir, const std::vector<std::string>& parts, size_t i, PathUse use,
          bool lastMayBeNew, int& budget, std::string& out) {
  if (i == parts.size()) {
    out = dir;
    return true;
  }
  const std::string& component = parts[i];
  std::string exact = Join(dir, component);
  bool exists = Exists(exact);
  if ((exists || component == "." || component == "..") &&
      Walk(exact, parts, i + 1, use, lastMayBeNew, budget, out))
    return true;
  if (component == "." || component == "..") return false;
  if (budget-- > 0)
    for (const std::string& name : Alternatives(dir, component, use))
      if (Walk(Join(dir, name), parts, i + 1, use, lastMayBeNew, budget, out)) return true;
  if (lastMayBeNew && i + 1 == parts.size() && !exists) {
    out = exact;
    return true;
  }
  return false;
}

// Whether a leading part of the host path is an archive file, so that the
// path names one of its members.
bool RunsIntoArchive(const std::string& utf8) {
  for (size_t slash = utf8.find('/', 1); slash != std::string::npos; slash = utf8.find('/', slash + 1)) {
    const std::string prefix = utf8.substr(0, slash);
    struct stat st;
    if (stat(prefix.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return archives::IsArchiveFile(prefix);
  }
  return false;
}

}  // namespace

bool ResolvePath(const char* path, std::string& hostPath, PathUse use) {
  if (!path || std::strlen(path) >= static_cast<size_t>(MAX_PATH_BYTES)) return false;
  std::string utf8;
  if (!Utf8FromCp932(path, utf8) || utf8.empty()) return false;
  hostPath = utf8;
  if (Exists(utf8)) return true;
  if (RunsIntoArchive(utf8)) return false;  // a member has no host path
  std::vector<std::string> parts = Components(utf8);
  if (parts.empty()) return true;
  bool absolute = utf8[0] == '/';
  int budget = kFolderReadsMax;
  std::string found;
  // A path that cannot be resolved stays as given: opening it fails, or
  // creating it fails where its folder is missing.
  if (!Walk(absolute ? "" : ".", parts, 0, use, use == PathUse::kCreate, budget, found))
    return true;
  if (!absolute) found.erase(0, 2);  // the "./" the walk started from
  if (utf8.back() == '/') found += '/';
  hostPath = found;
  return true;
}

std::vector<FolderEntry> ListFolder(const std::string& hostDir) {
  std::vector<FolderEntry> entries;
  std::vector<std::string> withoutForm;
  for (std::string& name : EntryNames(hostDir)) {
    std::string cp932;
    if (Cp932Form(name, cp932))
      entries.push_back({std::move(name), std::move(cp932)});
    else
      withoutForm.push_back(std::move(name));
  }
  // In byte order, so that a clash is settled the same way every time.
  std::sort(withoutForm.begin(), withoutForm.end());
  std::set<std::string> taken;
  for (const FolderEntry& e : entries) taken.insert(e.cp932Name);
  for (const std::string& name : withoutForm)
    for (uint32_t attempt = 0;; ++attempt) {
      std::string standIn = StandIn(name, attempt);
      if (taken.insert(standIn).second) {
        RememberStandIn(standIn, name);
        entries.push_back({name, standIn});
        break;
      }
    }
  return entries;
}

bool Cp932PathFromHost(const std::string& hostPath, std::string& cp932Path) {
  if (Cp932Form(hostPath, cp932Path)) return true;
  bool absolute = !hostPath.empty() && hostPath[0] == '/';
  std::string dir = absolute ? "" : ".";
  std::string result;
  for (const std::string& component : Components(hostPath)) {
    std::string name;
    if (!Cp932Form(component, name)) {
      std::vector<FolderEntry> entries = ListFolder(dir);
      auto it = std::find_if(entries.begin(), entries.end(),
                             [&](const FolderEntry& e) { return e.hostName == component; });
      if (it == entries.end()) return false;
      name = it->cp932Name;
    }
    if (absolute || !result.empty()) result += '/';
    result += name;
    dir = Join(dir, component);
  }
  if (!hostPath.empty() && hostPath.back() == '/') result += '/';
  if (result.size() >= static_cast<size_t>(MAX_PATH_BYTES)) return false;
  cp932Path = result;
  return true;
}

bool Cp932PathForNewFile(const std::string& hostPath, std::string& cp932Path) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) == 0) return Cp932PathFromHost(hostPath, cp932Path);
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "" : hostPath.substr(0, slash);
  std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  std::string cp932Dir, cp932Name;
  if (name.empty() || (!dir.empty() && dir != "." && !Cp932PathFromHost(dir, cp932Dir)))
    return false;
  if (!Cp932Form(name, cp932Name)) {
    std::set<std::string> taken;
    for (const FolderEntry& e : ListFolder(dir)) taken.insert(e.cp932Name);
    uint32_t attempt = 0;
    while (taken.count(StandIn(name, attempt))) ++attempt;
    cp932Name = StandIn(name, attempt);
    RememberStandIn(cp932Name, name);
    StandIns& s = TheStandIns();
    std::lock_guard<std::mutex> hold(s.lock);
    // Keyed by the folder as the resolution walks to it: "./" before a
    // relative one.
    const bool relative = !hostPath.empty() && hostPath[0] != '/';
    s.pending[{relative && dir != "." ? "./" + dir : dir, cp932Name}] = name;
  }
  std::string result = slash == std::string::npos ? cp932Name
                       : slash == 0                ? "/" + cp932Name
                                                   : cp932Dir + "/" + cp932Name;
  if (result.size() >= static_cast<size_t>(MAX_PATH_BYTES)) return false;
  cp932Path = result;
  return true;
}

bool DisplayTextFromCp932(const std::string& text, std::string& utf8) {
  std::string out;
  size_t done = 0;  // text before this is in out
  auto flush = [&](size_t end) {
    std::string piece;
    if (!Utf8FromCp932(text.substr(done, end - done), piece)) return false;
    out += piece;
    return true;
  };
  // A stand-in starts the text or follows "/" or a blank, and ends at one of
  // them or at the end. ('/' and ' ' are never trail bytes, so the scan may
  // step over whole characters.)
  for (size_t i = 0; i < text.size();
       i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1) {
    if (i != 0 && text[i - 1] != ' ' && text[i - 1] != '/') continue;
    size_t end = std::min(text.find_first_of("/ ", i), text.size());
    std::string word = text.substr(i, end - i), real;
    if (word.empty() || word[0] != kStandInMark) continue;
    if (!RememberedName(word, real) && (!IsStandIn(word) || !RealNameAt(text, i, word, real)))
      continue;
    if (!flush(i)) return false;
    out += real;
    done = end;
  }
  if (!flush(text.size())) return false;
  utf8 = std::move(out);
  return true;
}

}  // namespace host
