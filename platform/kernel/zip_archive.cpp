// ZIP archives: the listing from the central directory, read here; a
// member's data with libarchive, whose reader starts at the member's own
// local header, so that opening member i costs the same for every i.
//
// Central directory (little-endian), as far as it is read here:
//
//   end record   "PK\5\6"  [10] entries  [12] directory size  [16] its offset
//                (ZIP64: the locator "PK\6\7" before it points to a record
//                 "PK\6\6" with [24] entries [40] size [48] offset, 8 bytes each)
//   entry        "PK\1\2"  [5] made by (3: Unix)  [8] flags (bit 0 encrypted,
//                bit 11 UTF-8)  [20] packed size  [24] size  [28] name length
//                [30] extra length  [32] comment length  [38] attributes
//                (Unix mode in the upper half)  [42] local header offset  [46] name
//   extra        [id: 2] [length: 2] [data]: 0x0001 ZIP64 sizes and offset,
//                0x7075 Info-ZIP Unicode path (version 1, CRC-32 of the name,
//                the name in UTF-8)
//
// A name from a Unicode path field is UTF-8; any other is taken as UTF-8
// when it is (today's packers store UTF-8 without the flag), else as CP932.
// Offsets are taken from where the directory is found, so an archive after
// a self-extracting program reads too.
//
// libarchive and the libraries it needs (libxml2, ICU, the compressors)
// cost every program milliseconds of relocations at start, and archives
// are rare: it is loaded the first time a ZIP file turns up.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "archive_formats.h"

namespace archives::zip {
namespace {

constexpr size_t kReadBlockBytes = 64 * 1024;
constexpr char kNotInstalled[] = "libarchive (libarchive13) is not installed";

// The libarchive calls used here, each X(name) standing for archive_name.
#define KOVA_ARCHIVE_CALLS(X)                                                        \
  X(read_new) X(read_free) X(read_support_format_zip_streamable) X(read_open_fd)     \
  X(read_next_header) X(read_data) X(error_string) X(entry_size)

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
  auto findCalls = [](void* handle) {
    bool found = true;
#define KOVA_ARCHIVE_FIND(name) \
  found = found && (calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(handle, "archive_" #name)));
    KOVA_ARCHIVE_CALLS(KOVA_ARCHIVE_FIND)
#undef KOVA_ARCHIVE_FIND
    return found;
  };
  return LoadLibraryCalls("libarchive.so.13", findCalls, kNotInstalled, "ZIP") ? &calls : nullptr;
}

// The library, loaded the first time it is asked for.
const Library* TheLibrary() {
  static const Library* library = Load();
  return library;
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

// A libarchive reader of one member, from its local header on.
struct Reader {
  const Library* la = TheLibrary();
  struct archive* a = nullptr;
  int fd = -1;
  Utf8Locale locale;
  ~Reader() {
    if (a) la->read_free(a);
    if (fd >= 0) close(fd);
  }
  // What libarchive says went wrong, else fallback.
  std::string Error(const char* fallback) const {
    const char* said = a ? la->error_string(a) : nullptr;
    return said && *said ? said : fallback;
  }
};

bool OpenAt(Reader& r, const std::string& hostPath, int64_t offset) {
  if (!r.la) return false;
  r.fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  r.a = r.la->read_new();
  if (r.fd < 0 || !r.a || lseek(r.fd, static_cast<off_t>(offset), SEEK_SET) != offset) return false;
  r.la->read_support_format_zip_streamable(r.a);
  return r.la->read_open_fd(r.a, r.fd, kReadBlockBytes) == ARCHIVE_OK;
}

// ---- The central directory -----------------------------------------------------

constexpr uint32_t kEndSignature = 0x06054B50, kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50, kEntrySignature = 0x02014B50;
constexpr size_t kEndBytes = 22, kZip64LocatorBytes = 20, kZip64EndBytes = 56, kEntryBytes = 46;
constexpr size_t kMaxCommentBytes = 0xFFFF;
constexpr uint16_t kZip64Extra = 0x0001, kUnicodePathExtra = 0x7075;
constexpr uint32_t kUnixSymlink = 0120000, kUnixTypeMask = 0170000;
constexpr uint64_t kMaxDirectoryBytes = 64 << 20;  // 5000 entries need far less

uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const BYTE* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }
uint64_t Le64(const BYTE* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// CRC-32 as ZIP stores it (polynomial 0xEDB88320, reflected).
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

bool ReadAt(int fd, uint64_t offset, size_t size, std::vector<BYTE>& out) {
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Where the directory is in the file, and how many entries it holds.
struct Directory {
  uint64_t offset = 0, size = 0, entries = 0;
  int64_t bias = 0;  // what the archive's offsets are off by (data before it)
};

// The end record (the last one in the file's last 64 KB + 22 bytes) and,
// when it says so, the ZIP64 record.
bool FindDirectory(int fd, uint64_t fileSize, Directory& d, std::string* reason) {
  uint64_t tail = std::min<uint64_t>(fileSize, kEndBytes + kMaxCommentBytes);
  std::vector<BYTE> end;
  if (!ReadAt(fd, fileSize - tail, static_cast<size_t>(tail), end)) {
    if (reason) *reason = "not a readable archive";
    return false;
  }
  size_t at = end.size() >= kEndBytes ? end.size() - kEndBytes + 1 : 0;
  while (at-- > 0 && Le32(end.data() + at) != kEndSignature) {
  }
  if (at == static_cast<size_t>(-1)) {
    if (reason) *reason = "no ZIP directory at the end of the archive";
    return false;
  }
  uint64_t endAt = fileSize - tail + at;
  d.entries = Le16(end.data() + at + 10);
  d.size = Le32(end.data() + at + 12);
  d.offset = Le32(end.data() + at + 16);
  uint64_t recordAt = endAt;
  if ((d.entries == 0xFFFF || d.size == 0xFFFFFFFF || d.offset == 0xFFFFFFFF) &&
      endAt >= kZip64LocatorBytes) {
    std::vector<BYTE> locator, record;
    if (ReadAt(fd, endAt - kZip64LocatorBytes, kZip64LocatorBytes, locator) &&
        Le32(locator.data()) == kZip64LocatorSignature) {
      uint64_t zip64At = Le64(locator.data() + 8);
      if (ReadAt(fd, zip64At, kZip64EndBytes, record) && Le32(record.data()) == kZip64EndSignature) {
        d.entries = Le64(record.data() + 24);
        d.size = Le64(record.data() + 40);
        d.offset = Le64(record.data() + 48);
        recordAt = zip64At;
      }
    }
  }
  if (d.size > recordAt || d.size > kMaxDirectoryBytes) {
    if (reason) *reason = "damaged ZIP directory";
    return false;
  }
  // The directory ends where the end records start.
  d.bias = static_cast<int64_t>(recordAt - d.size) - static_cast<int64_t>(d.offset);
  d.offset = recordAt - d.size;
  return true;
}

// The name of an entry: from a Unicode path field whose CRC matches the
// name, else the name's bytes.
std::string EntryName(const std::string& stored, const BYTE* extra, size_t extraSize) {
  for (size_t at = 0; at + 4 <= extraSize;) {
    uint16_t id = Le16(extra + at), size = Le16(extra + at + 2);
    const BYTE* data = extra + at + 4;
    if (at + 4 + size > extraSize) break;
    if (id == kUnicodePathExtra && size >= 5 && data[0] == 1 &&
        Le32(data + 1) == Crc32(stored)) {
      std::string utf8(reinterpret_cast<const char*>(data + 5), size - 5);
      return Cp932FromStored(utf8, /*utf8First=*/true);
    }
    at += 4 + size;
  }
  return Cp932FromStored(stored, /*utf8First=*/true);
}

// The ZIP64 field's values for those of size, packed size and offset that
// the entry marks 0xFFFFFFFF, in that order.
void ApplyZip64(const BYTE* extra, size_t extraSize, uint64_t& size, uint64_t& packed,
                uint64_t& offset) {
  for (size_t at = 0; at + 4 <= extraSize;) {
    uint16_t id = Le16(extra + at), length = Le16(extra + at + 2);
    if (at + 4 + length > extraSize) return;
    if (id == kZip64Extra) {
      const BYTE* data = extra + at + 4;
      size_t used = 0;
      for (uint64_t* value : {&size, &packed, &offset})
        if (*value == 0xFFFFFFFF && used + 8 <= length) {
          *value = Le64(data + used);
          used += 8;
        }
      return;
    }
    at += 4 + length;
  }
}

}  // namespace

bool Available(std::string* reason) {
  if (TheLibrary()) return true;
  if (reason) *reason = kNotInstalled;
  return false;
}

bool List(const std::string& hostPath, std::vector<Entry>& entries, std::string* reason) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  Directory d;
  std::vector<BYTE> directory;
  bool found = fd >= 0 && fstat(fd, &st) == 0 &&
               FindDirectory(fd, static_cast<uint64_t>(st.st_size), d, reason);
  if (found && !ReadAt(fd, d.offset, static_cast<size_t>(d.size), directory)) {
    if (reason) *reason = "truncated archive";
    found = false;
  }
  if (fd >= 0) close(fd);
  if (!found) {
    if (fd < 0 && reason) *reason = "cannot open the archive";
    return false;
  }
  if (d.entries > static_cast<uint64_t>(kMaxMembers)) {
    if (reason) *reason = "more than 5000 members";
    return false;
  }
  const BYTE* p = directory.data();
  size_t left = directory.size();
  for (uint64_t i = 0; i < d.entries; ++i) {
    if (left < kEntryBytes || Le32(p) != kEntrySignature) {
      if (reason) *reason = "damaged ZIP directory";
      return false;
    }
    size_t nameSize = Le16(p + 28), extraSize = Le16(p + 30), commentSize = Le16(p + 32);
    size_t entrySize = kEntryBytes + nameSize + extraSize + commentSize;
    if (entrySize > left) {
      if (reason) *reason = "damaged ZIP directory";
      return false;
    }
    std::string stored(reinterpret_cast<const char*>(p + kEntryBytes), nameSize);
    const BYTE* extra = p + kEntryBytes + nameSize;
    uint64_t size = Le32(p + 24), packed = Le32(p + 20), offset = Le32(p + 42);
    ApplyZip64(extra, extraSize, size, packed, offset);
    bool unix = p[5] == 3;
    uint32_t mode = Le32(p + 38) >> 16;
    Entry entry;
    entry.name = EntryName(stored, extra, extraSize);
    entry.size = static_cast<LONG>(size > INT32_MAX ? INT32_MAX : size);
    entry.file = !stored.empty() && stored.back() != '/' &&
                 !(unix && (mode & kUnixTypeMask) == kUnixSymlink);
    entry.offset = static_cast<int64_t>(offset) + d.bias;
    entries.push_back(std::move(entry));
    p += entrySize;
    left -= entrySize;
  }
  return true;
}

bool Read(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
          std::string* reason) {
  Reader r;
  archive_entry* e = nullptr;
  if (!OpenAt(r, hostPath, member.offset) || r.la->read_next_header(r.a, &e) < ARCHIVE_WARN) {
    if (reason) *reason = r.la ? r.Error("damaged archive") : kNotInstalled;
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(member.size));
  BYTE chunk[kReadBlockBytes];
  for (;;) {
    la_ssize_t n = r.la->read_data(r.a, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (reason) *reason = r.Error("damaged member");
      return false;
    }
    if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxMemberBytes)) {
      if (reason) *reason = "member larger than 64 MB";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // The local header may say less than the directory; the directory counts.
  if (bytes.size() != static_cast<size_t>(member.size)) {
    if (reason) *reason = "damaged member";
    return false;
  }
  return true;
}

}  // namespace archives::zip
