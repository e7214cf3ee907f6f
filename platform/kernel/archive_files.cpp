// Archives as read-only folders. The listing of an archive is made once and
// kept for the last archive asked about; opening a member reads its data
// into memory. The readers of the two kinds (archive_formats.h) give the
// entries with their names; the rules here are the same for both: names
// made safe and unique, the member limits, the cache, no writing.
#include "archive_files.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "archive_formats.h"
#include "file_replace.h"
#include "host.h"

namespace archives {
namespace {

enum class Kind { kNone, kLzh, kSelfExtracting, kZip };

constexpr char kStandIn = '_';

// The kind an extension names (any case): ".lzh", ".lha", ".lzs" (LArc) and
// ".pma" (PMarc) are LZH, ".exe" and ".com" may be a self-extracting LZH.
Kind KindOfName(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return Kind::kNone;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == "lzh" || ext == "lha" || ext == "lzs" || ext == "pma") return Kind::kLzh;
  if (ext == "exe" || ext == "com") return Kind::kSelfExtracting;
  return ext == "zip" ? Kind::kZip : Kind::kNone;
}

bool IsLzh(Kind kind) { return kind == Kind::kLzh || kind == Kind::kSelfExtracting; }

// LZH: a header within the first 64 KB (after a text line or a program).
// ZIP: a local header "PK\3\4", or the end record alone of an empty archive.
bool HasSignature(const std::string& hostPath, Kind kind) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[4] = {};
  bool found = IsLzh(kind) ? lzh::HasHeader(fd)
                           : read(fd, head, sizeof head) == 4 && head[0] == 'P' && head[1] == 'K' &&
                                 ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
  close(fd);
  return found;
}

// Whether the reader of kind's archives is there; else why not.
bool Available(Kind kind, std::string* reason) {
  return IsLzh(kind) ? lzh::Available(reason) : zip::Available(reason);
}

// One character of UTF-8 text as CP932, or the stand-in.
std::string Cp932Character(const std::string& character) {
  std::string out;
  return host::Cp932FromUtf8(character, out) && !out.empty() ? out : std::string(1, kStandIn);
}

// UTF-8 text as CP932, character by character; false when it is not UTF-8.
bool Cp932FromUtf8Text(const std::string& text, std::string& out) {
  std::string whole;
  if (host::Cp932FromUtf8(text, whole)) {
    out = whole;
    return true;
  }
  out.clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    out += Cp932Character(text.substr(i, length));
    i += length;
  }
  return true;
}

}  // namespace

bool LoadLibraryCalls(const char* soname, bool (*findCalls)(void* handle), const char* notInstalled,
                      const char* kind) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle && findCalls(handle)) return true;
  if (handle) dlclose(handle);
  std::fprintf(stderr, "%s: %s; %s archives open as plain files\n", program_invocation_short_name,
               notInstalled, kind);
  return false;
}

std::string Cp932FromStored(const std::string& bytes, bool utf8First) {
  std::string utf8, out;
  if (utf8First && Cp932FromUtf8Text(bytes, out)) return out;
  if (host::Utf8FromCp932(bytes, utf8)) return bytes;
  if (Cp932FromUtf8Text(bytes, out)) return out;
  out = bytes;
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = kStandIn;
  return out;
}

namespace {

bool IsSeparatorAt(const std::string& s, size_t i) { return s[i] == '/' || s[i] == '\\'; }

// The components of a CP932 name, split at "/" and at a "\" that is not a
// trail byte.
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(name[i])) && i + 1 < name.size()) {
      parts.back() += name.substr(i++, 2);
    } else if (IsSeparatorAt(name, i)) {
      parts.emplace_back();
    } else {
      parts.back() += name[i];
    }
  }
  return parts;
}

// A name that cannot lead out of the archive: without empty and "."
// components; one with a ".." component, a leading separator or a drive
// becomes its last component.
std::string SafePath(const std::string& name) {
  std::vector<std::string> parts = Components(name);
  bool hostile = !name.empty() && (IsSeparatorAt(name, 0) || (name.size() > 1 && name[1] == ':'));
  std::string path;
  for (const std::string& part : parts) {
    hostile |= part == "..";
    if (part.empty() || part == ".") continue;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20) hostile = true;
    if (!path.empty()) path += '/';
    path += part;
  }
  if (hostile) {
    path.clear();
    for (auto it = parts.rbegin(); it != parts.rend() && path.empty(); ++it)
      if (!it->empty() && *it != "." && *it != "..") path = *it;
    for (char& c : path)
      if (static_cast<unsigned char>(c) < 0x20) c = kStandIn;
  }
  return path.empty() ? "member" : path;
}

std::string Folded(std::string s) {
  AnsiLower(s.data());
  return s;
}

// path, or path with "~2", "~3", ... before its extension, whichever is
// not taken yet (without regard to ASCII case).
std::string Unique(const std::string& path, std::set<std::string>& taken) {
  std::string candidate = path;
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  for (int n = 2; !taken.insert(Folded(candidate)).second; ++n)
    candidate = path.substr(0, dot) + "~" + std::to_string(n) + path.substr(dot);
  return candidate;
}

std::shared_ptr<const std::vector<Member>> MakeListing(const std::string& hostPath,
                                                       std::string* reason) {
  std::vector<Entry> entries;
  bool listed = IsLzh(KindOfName(hostPath)) ? lzh::List(hostPath, entries, reason)
                                            : zip::List(hostPath, entries, reason);
  if (!listed) return nullptr;
  auto members = std::make_shared<std::vector<Member>>();
  std::set<std::string> taken;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].file || !entries[i].name) continue;
    std::string path = Unique(SafePath(*entries[i].name), taken);
    members->push_back({std::move(path), entries[i].size, static_cast<int>(i), entries[i].offset});
  }
  return members;
}

// The one listing kept: the archive it belongs to as its path, file,
// modification times and size stood when it was made.
struct Cache {
  std::string hostPath;
  struct stat st {};
  std::shared_ptr<const std::vector<Member>> members;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

Cache& TheCache() {
  static Cache cache;
  return cache;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && lstrcmpi(a.c_str(), b.c_str()) == 0;
}

const Member* FindMember(const std::vector<Member>& members, const std::string& path) {
  const Member* folded = nullptr;
  for (const Member& m : members) {
    if (m.path == path) return &m;
    if (!folded && SameName(m.path, path)) folded = &m;
  }
  return folded;
}

// The data of the member, at most kMaxMemberBytes of it.
bool ReadData(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
              std::string* reason) {
  if (member.size > kMaxMemberBytes) {
    if (reason) *reason = "member larger than 64 MB";
    return false;
  }
  return IsLzh(KindOfName(hostPath)) ? lzh::Read(hostPath, member, bytes, reason)
                                     : zip::Read(hostPath, member, bytes, reason);
}

// Whether hostPath is a regular file with an archive's extension and
// signature, whether or not the library is there to read it.
bool LooksLikeArchive(const std::string& hostPath) {
  Kind kind = KindOfName(hostPath);
  struct stat st;
  return kind != Kind::kNone && stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         HasSignature(hostPath, kind);
}

// Splits path at its leftmost component that looks like an archive.
bool Split(const char* path, Location& where) {
  if (!path || std::strlen(path) >= static_cast<size_t>(MAX_PATH_BYTES)) return false;
  std::string whole = path;
  // '/' (0x2F) is never a trail byte: each one ends a leading part.
  for (size_t end = whole.find('/', 1);; end = whole.find('/', end + 1)) {
    std::string prefix = whole.substr(0, end);
    std::string hostPrefix;
    if (KindOfName(prefix) != Kind::kNone && host::ResolvePath(prefix.c_str(), hostPrefix) &&
        LooksLikeArchive(hostPrefix)) {
      where.archive = prefix;
      where.host = hostPrefix;
      where.member = end == std::string::npos ? "" : whole.substr(end + 1);
      while (!where.member.empty() && where.member.back() == '/') where.member.pop_back();
      return true;
    }
    if (end == std::string::npos) return false;
  }
}

}  // namespace

bool IsArchiveFile(const std::string& hostPath) {
  return LooksLikeArchive(hostPath) && Available(KindOfName(hostPath), nullptr);
}

bool Locate(const char* path, Location& where) {
  return Split(path, where) && Available(KindOfName(where.host), nullptr);
}

std::shared_ptr<const std::vector<Member>> ListMembers(const std::string& hostPath,
                                                       std::string* reason) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) {
    if (reason) *reason = "cannot open the archive";
    return nullptr;
  }
  Cache& cache = TheCache();
  if (cache.members && cache.hostPath == hostPath && SameFile(cache.st, st)) return cache.members;
  std::shared_ptr<const std::vector<Member>> members = MakeListing(hostPath, reason);
  if (!members) return nullptr;
  cache = {hostPath, st, members};
  return members;
}

bool ReadMember(const Location& where, std::vector<BYTE>& bytes, std::string* reason) {
  std::shared_ptr<const std::vector<Member>> members = ListMembers(where.host, reason);
  if (!members) return false;
  const Member* member = FindMember(*members, where.member);
  if (!member) {
    if (reason) *reason = "no such member in the archive";
    return false;
  }
  return ReadData(where.host, *member, bytes, reason);
}

DWORD MemberAttributes(const Location& where) {
  std::shared_ptr<const std::vector<Member>> members = ListMembers(where.host, nullptr);
  if (!members) return INVALID_FILE_ATTRIBUTES;
  if (FindMember(*members, where.member)) return FILE_ATTRIBUTE_NORMAL;
  std::string folder = Folded(where.member) + "/";
  for (const Member& m : *members)
    if (Folded(m.path).compare(0, folder.size(), folder) == 0) return FILE_ATTRIBUTE_DIRECTORY;
  return INVALID_FILE_ATTRIBUTES;
}

bool ExtractToCache(const Location& where, std::string& hostPath) {
  std::vector<BYTE> bytes;
  std::string folder, archiveName, member;
  size_t slash = where.host.rfind('/');
  archiveName = slash == std::string::npos ? where.host : where.host.substr(slash + 1);
  std::shared_ptr<const std::vector<Member>> members = ListMembers(where.host, nullptr);
  const Member* found = members ? FindMember(*members, where.member) : nullptr;
  if (!found || !host::Utf8FromCp932(found->path, member) || !host::DragCopiesFolder(folder) ||
      !ReadData(where.host, *found, bytes, nullptr))
    return false;
  // One folder per archive, the member's own folders inside it.
  std::string path = folder + "/" + archiveName + "/" + member;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return false;
  // A copy for the user alone, complete or not there at all.
  if (!ReplaceFileContents(path, bytes.data(), bytes.size(), 0600)) return false;
  hostPath = path;
  return true;
}

}  // namespace archives

// ArchiveOfPath
int ArchiveOfPath(const char* path, char* out) {
  archives::Location where;
  if (!archives::Locate(path, where)) return 0;
  if (out) std::memcpy(out, where.archive.c_str(), where.archive.size() + 1);
  return static_cast<int>(where.archive.size());
}

// ArchiveMemberCount
int ArchiveMemberCount(const char* path) {
  archives::Location where;
  if (!archives::Locate(path, where) || !where.member.empty()) return -1;
  auto members = archives::ListMembers(where.host, nullptr);
  return members ? static_cast<int>(members->size()) : -1;
}

// ArchiveProblem
int ArchiveProblem(const char* path, char* out, int size) {
  archives::Location where;
  std::vector<BYTE> bytes;
  std::string reason;
  if (!archives::Split(path, where)) return 0;
  bool readable = archives::Available(archives::KindOfName(where.host), &reason) &&
                  (where.member.empty() ? archives::ListMembers(where.host, &reason) != nullptr
                                        : archives::ReadMember(where, bytes, &reason));
  if (readable) return 0;
  if (out && size > 0) lstrcpyn(out, reason.c_str(), size);
  return 1;
}
