// Archives as read-only folders, read with libarchive. The listing of an
// archive is made once and kept for the last archive asked about; opening a
// member starts at its own header (LZH) or goes through the central
// directory (ZIP) and reads its data into memory.
//
// libarchive converts names from the archive's character set to the
// current locale's. Its calls run under a C.UTF-8 locale of their own, so
// that the names come out as UTF-8 whatever locale the program runs in.
// LZH headers are read first as CP932; when a name is not valid CP932 the
// archive is read once more with the names' bytes as they stand. ZIP names
// are read as they stand (libarchive turns a name flagged UTF-8, or one
// from a Unicode path field, into UTF-8) and taken as UTF-8 when they are,
// else as CP932.
//
// libarchive and the libraries it needs (libxml2, ICU, the compressors)
// cost every program milliseconds of relocations at start, and archives
// are rare: it is loaded the first time a file with an archive's extension
// and signature turns up. Without it such a file is a plain file.
#include "archive_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "file_replace.h"
#include "host.h"

namespace archives {
namespace {

enum class Kind { kNone, kLzh, kZip };

constexpr size_t kReadBlockBytes = 64 * 1024;
constexpr char kStandIn = '_';
constexpr char kNotInstalled[] = "libarchive (libarchive13) is not installed";

// The libarchive calls used here, each X(name) standing for archive_name.
#define KOVA_ARCHIVE_CALLS(X)                                                        \
  X(read_new) X(read_free) X(read_support_format_lha) X(read_support_format_zip)     \
  X(read_set_options) X(read_open_filename) X(read_open_fd) X(read_next_header)      \
  X(read_data) X(read_header_position) X(entry_pathname) X(entry_pathname_utf8)      \
  X(entry_size) X(entry_size_is_set) X(entry_filetype)

// The calls, found in the library loaded on first need.
struct Library {
#define KOVA_ARCHIVE_POINTER(name) decltype(&archive_##name) name;
  KOVA_ARCHIVE_CALLS(KOVA_ARCHIVE_POINTER)
#undef KOVA_ARCHIVE_POINTER
};

// Loads libarchive and finds every call; null, said once on stderr, when
// the library or one of the calls is missing.
const Library* Load() {
  static Library calls;
  void* handle = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
  bool found = handle != nullptr;
#define KOVA_ARCHIVE_FIND(name)                                                      \
  calls.name = found ? reinterpret_cast<decltype(calls.name)>(dlsym(handle, "archive_" #name)) \
                     : nullptr;                                                      \
  found = found && calls.name;
  KOVA_ARCHIVE_CALLS(KOVA_ARCHIVE_FIND)
#undef KOVA_ARCHIVE_FIND
  if (found) return &calls;
  if (handle) dlclose(handle);
  std::fprintf(stderr, "%s: %s; archives open as plain files\n", program_invocation_short_name,
               kNotInstalled);
  return nullptr;
}

// The library, loaded the first time it is asked for.
const Library* TheLibrary() {
  static const Library* library = Load();
  return library;
}

// The kind an extension names (any case): ".lzh" and ".lha" are LZH.
Kind KindOfName(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return Kind::kNone;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == "lzh" || ext == "lha") return Kind::kLzh;
  return ext == "zip" ? Kind::kZip : Kind::kNone;
}

// LZH: a header size and checksum, then a method such as "-lh5-" or "-lz4-".
// ZIP: a local header "PK\3\4", or the end record alone of an empty archive.
bool HasSignature(const std::string& hostPath, Kind kind) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[7] = {};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (kind == Kind::kLzh)
    return n == 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-';
  return n >= 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

// Runs libarchive under its own C.UTF-8 locale for as long as it lives.
class Utf8Locale {
 public:
  Utf8Locale() {
    static locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (utf8) previous_ = uselocale(utf8);
  }
  ~Utf8Locale() {
    if (previous_) uselocale(previous_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t previous_ = nullptr;
};

// How names are taken: CP932 headers, or the bytes as they stand (LZH names
// go through a one-byte character set, which every byte survives).
enum class Names { kCp932, kAsStored };

// A libarchive reader, and the file it reads when it was handed one.
struct Reader {
  const Library* la = TheLibrary();
  struct archive* a = nullptr;
  int fd = -1;
  Utf8Locale locale;
  ~Reader() {
    if (a) la->read_free(a);
    if (fd >= 0) close(fd);
  }
};

bool Open(Reader& r, const std::string& hostPath, Names names) {
  if (!r.la) return false;
  Kind kind = KindOfName(hostPath);
  r.a = r.la->read_new();
  if (!r.a) return false;
  const char* options = nullptr;
  if (kind == Kind::kLzh) {
    r.la->read_support_format_lha(r.a);
    options = names == Names::kCp932 ? "lha:hdrcharset=CP932" : "lha:hdrcharset=ISO-8859-1";
  } else {
    r.la->read_support_format_zip(r.a);
    if (names == Names::kCp932) options = "zip:hdrcharset=CP932";
  }
  if (options && r.la->read_set_options(r.a, options) != ARCHIVE_OK) return false;
  return r.la->read_open_filename(r.a, hostPath.c_str(), kReadBlockBytes) == ARCHIVE_OK;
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

// A name read as it is stored: LZH names come through ISO-8859-1, so each
// character is one byte of the name again; ZIP names are the bytes.
std::string StoredBytes(const char* name, Kind kind) {
  std::string bytes = name;
  if (kind != Kind::kLzh) return bytes;
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < bytes.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (bytes[++i] & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Stored bytes as CP932: CP932 text as it is, UTF-8 text converted, anything
// else with the stand-in for every byte that is not ASCII. ZIP names are
// taken as UTF-8 first: today's packers store UTF-8 without saying so, and
// a name valid in both (絵 is also two CP932 characters) is far more likely
// UTF-8. libarchive has already put a name from a Unicode path field, or
// one flagged UTF-8, into UTF-8.
std::string Cp932FromStored(const std::string& bytes, Kind kind) {
  std::string utf8, out;
  if (kind == Kind::kZip && Cp932FromUtf8Text(bytes, out)) return out;
  if (host::Utf8FromCp932(bytes, utf8)) return bytes;
  if (Cp932FromUtf8Text(bytes, out)) return out;
  out = bytes;
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = kStandIn;
  return out;
}

struct Entry {
  std::optional<std::string> name;  // CP932; none when it could not be read this way
  LONG size = 0;
  bool file = false;
  int64_t offset = 0;
};

// Reads every header; false when the archive ends in damage or has too many
// entries, with what was read so far in entries.
bool ReadHeaders(const std::string& hostPath, Names names, std::vector<Entry>& entries,
                 std::string* reason) {
  Reader r;
  if (!Open(r, hostPath, names)) {
    if (reason) *reason = r.la ? "not a readable archive" : kNotInstalled;
    return false;
  }
  Kind kind = KindOfName(hostPath);
  archive_entry* e = nullptr;
  for (;;) {
    int status = r.la->read_next_header(r.a, &e);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_WARN) {
      if (reason) *reason = "damaged archive";
      return false;
    }
    if (entries.size() >= static_cast<size_t>(kMaxMembers)) {
      if (reason) *reason = "more than 5000 members";
      return false;
    }
    Entry entry;
    const char* utf8 = r.la->entry_pathname_utf8(e);
    const char* stored = r.la->entry_pathname(e);
    if (names == Names::kCp932 && status == ARCHIVE_OK && utf8) {
      std::string name;
      if (Cp932FromUtf8Text(utf8, name)) entry.name = name;
    } else if (names == Names::kAsStored && stored) {
      entry.name = Cp932FromStored(StoredBytes(stored, kind), kind);
    }
    la_int64_t size = r.la->entry_size_is_set(e) ? r.la->entry_size(e) : 0;
    entry.size = static_cast<LONG>(size < 0 ? 0 : size > INT32_MAX ? INT32_MAX : size);
    entry.file = r.la->entry_filetype(e) == AE_IFREG;
    entry.offset = r.la->read_header_position(r.a);
    entries.push_back(std::move(entry));
  }
}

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
  // ZIP names are read as stored and judged one by one; LZH names are CP932
  // first (libarchive's conversion), as stored where that fails.
  Names first = KindOfName(hostPath) == Kind::kZip ? Names::kAsStored : Names::kCp932;
  bool complete = ReadHeaders(hostPath, first, entries, reason);
  bool named = complete;
  for (const Entry& e : entries) named &= e.name.has_value();
  if (!named) {
    // A name that is not CP932 stops or spoils the first reading: read the
    // names once more as they are stored, and use them where the first
    // reading had none.
    std::vector<Entry> stored;
    if (!ReadHeaders(hostPath, Names::kAsStored, stored, reason)) return nullptr;
    for (size_t i = 0; i < stored.size(); ++i)
      if (i < entries.size() && entries[i].name) stored[i].name = entries[i].name;
    entries = std::move(stored);
  }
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

// Opens the archive at member's header: an LZH member's header and data
// stand on their own, so the reader starts right there; a ZIP reader walks
// its central directory, which costs no reading of the data before it.
bool OpenAtMember(Reader& r, const std::string& hostPath, const Member& member) {
  if (KindOfName(hostPath) != Kind::kLzh) {
    if (!Open(r, hostPath, Names::kAsStored)) return false;
    archive_entry* e = nullptr;
    for (int i = 0; i <= member.index; ++i)
      if (r.la->read_next_header(r.a, &e) < ARCHIVE_WARN) return false;
    return true;
  }
  if (!r.la) return false;
  r.fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  r.a = r.la->read_new();
  if (r.fd < 0 || !r.a || lseek(r.fd, member.offset, SEEK_SET) != member.offset) return false;
  r.la->read_support_format_lha(r.a);
  archive_entry* e = nullptr;
  return r.la->read_set_options(r.a, "lha:hdrcharset=ISO-8859-1") == ARCHIVE_OK &&
         r.la->read_open_fd(r.a, r.fd, kReadBlockBytes) == ARCHIVE_OK &&
         r.la->read_next_header(r.a, &e) >= ARCHIVE_WARN && r.la->entry_size(e) == member.size;
}

// The data of the member, at most kMaxMemberBytes of it.
bool ReadData(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
              std::string* reason) {
  if (member.size > kMaxMemberBytes) {
    if (reason) *reason = "member larger than 64 MB";
    return false;
  }
  Reader r;
  if (!OpenAtMember(r, hostPath, member)) {
    if (reason) *reason = r.la ? "damaged archive" : kNotInstalled;
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(member.size));
  BYTE chunk[kReadBlockBytes];
  for (;;) {
    la_ssize_t n = r.la->read_data(r.a, chunk, sizeof chunk);
    if (n == 0) return true;
    if (n < 0) {
      if (reason) *reason = "damaged member";
      return false;
    }
    if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxMemberBytes)) {
      if (reason) *reason = "member larger than 64 MB";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

// The user's cache folder for dragged members.
bool DragFolder(std::string& folder) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (cache && cache[0] == '/')
    folder = cache;
  else if (home && home[0])
    folder = std::string(home) + "/.cache";
  else
    return false;
  folder += "/kova/drag";
  return true;
}

// Whether hostPath is a regular file with an archive's extension and
// signature, whether or not libarchive is there to read it.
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
  return LooksLikeArchive(hostPath) && TheLibrary();
}

bool Locate(const char* path, Location& where) { return Split(path, where) && TheLibrary(); }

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
  if (!found || !host::Utf8FromCp932(found->path, member) || !DragFolder(folder) ||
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

// ArchiveProblem
int ArchiveProblem(const char* path, char* out, int size) {
  archives::Location where;
  std::vector<BYTE> bytes;
  std::string reason;
  if (!archives::Split(path, where)) return 0;
  if (!archives::TheLibrary())
    reason = archives::kNotInstalled;
  else if (where.member.empty() ? archives::ListMembers(where.host, &reason) != nullptr
                                : archives::ReadMember(where, bytes, &reason))
    return 0;
  if (out && size > 0) lstrcpyn(out, reason.c_str(), size);
  return 1;
}
