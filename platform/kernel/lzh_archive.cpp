// LZH archives, read with liblhasa: every method of the era (-lh0- to
// -lh7-, LHarc 1.x's -lh1-, LArc's -lzs- -lz4- -lz5-, PMarc's -pm0- to
// -pm2-), header levels 0 to 3, and archives that follow a text line or a
// self-extracting program (liblhasa finds the first header itself).
//
// Header layout (little-endian), as far as names are read from it here:
//
//   level 0, 1   [0] header size - 2   [1] checksum of the header's bytes
//                [2..6] method "-lh5-"  [7] packed size  [11] original size
//                [15] DOS time  [19] attribute  [20] level
//                [21] name length  [22..] name (level 0: "\" parts)
//   level 1, 2   extended headers: [type] [data] [size of the next: 2],
//                type 0x01 the name, 0x02 its folder (parts ended by 0xFF)
//   level 2      [0..1] header size  [21] CRC-16  [23] OS  [24] first size
//
// liblhasa splits names at "\" even inside a Shift-JIS character (表 is
// 0x95 0x5C), so names are taken from the header's bytes here. The data's
// CRC-16 is checked as it is read. liblhasa says nothing about what went
// wrong; the reasons are ours, from where the reading stopped.
//
// liblhasa is loaded the first time an LZH file turns up.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "archive_formats.h"

namespace archives::lzh {
namespace {

constexpr char kNotInstalled[] = "liblhasa (liblhasa0) is not installed";
constexpr size_t kReadBlockBytes = 64 * 1024;
constexpr size_t kStreamBufferBytes = 8 * 1024;  // headers are small, members mostly too
constexpr size_t kSearchBytes = 64 * 1024;  // where a self-extracting program ends
constexpr size_t kMethodAt = 2, kLevelAt = 20, kNameLengthAt = 21, kNameAt = 22;
constexpr size_t kLevel2FirstExtension = 24;
constexpr BYTE kExtensionName = 0x01, kExtensionFolder = 0x02;
constexpr BYTE kFolderEnd = 0xFF;  // never a byte of CP932 text
constexpr char kFolderMethod[] = "-lhd-";

// The liblhasa calls used here, each X(name) standing for lha_name.
#define KOVA_LHASA_CALLS(X)                                                          \
  X(input_stream_new) X(input_stream_free) X(reader_new) X(reader_free)              \
  X(reader_set_dir_policy) X(reader_next_file) X(reader_read) X(decoder_for_name)

struct Library {
#define KOVA_LHASA_POINTER(name) decltype(&lha_##name) name;
  KOVA_LHASA_CALLS(KOVA_LHASA_POINTER)
#undef KOVA_LHASA_POINTER
};

// Loads liblhasa and finds every call; null, said once on stderr, when
// the library or one of the calls is missing.
const Library* Load() {
  static Library calls;
  auto findCalls = [](void* handle) {
    bool found = true;
#define KOVA_LHASA_FIND(name) \
  found = found && (calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(handle, "lha_" #name)));
    KOVA_LHASA_CALLS(KOVA_LHASA_FIND)
#undef KOVA_LHASA_FIND
    return found;
  };
  return LoadLibraryCalls("liblhasa.so.0", findCalls, kNotInstalled, "LZH") ? &calls : nullptr;
}

const Library* TheLibrary() {
  static const Library* library = Load();
  return library;
}

// CRC-16 as LZH stores it (polynomial 0xA001, reflected).
uint16_t Crc16(uint16_t crc, const BYTE* data, size_t size) {
  static const auto table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(i);
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The file liblhasa reads, and how far it has read. liblhasa asks for a
// few bytes at a time, so reads go through a buffer of our own.
struct Stream {
  int fd = -1;
  int64_t position = 0;  // of the next byte liblhasa gets
  std::vector<BYTE> buffer = std::vector<BYTE>(kStreamBufferBytes);
  size_t at = 0, held = 0;  // the buffer's unread bytes: [at, held)
};

// Fills buf whole unless the file ends: liblhasa takes a short read for the
// end of the archive.
int StreamRead(void* handle, void* buf, size_t size) {
  auto* s = static_cast<Stream*>(handle);
  auto* out = static_cast<BYTE*>(buf);
  size_t done = 0;
  while (done < size) {
    if (s->at == s->held) {
      ssize_t n;
      do n = read(s->fd, s->buffer.data(), s->buffer.size());
      while (n < 0 && errno == EINTR);
      if (n < 0) return -1;
      if (n == 0) break;
      s->at = 0;
      s->held = static_cast<size_t>(n);
    }
    size_t n = std::min(size - done, s->held - s->at);
    std::memcpy(out + done, s->buffer.data() + s->at, n);
    s->at += n;
    done += n;
  }
  s->position += static_cast<int64_t>(done);
  return static_cast<int>(done);
}

int StreamSkip(void* handle, size_t size) {
  auto* s = static_cast<Stream*>(handle);
  size_t inBuffer = s->held - s->at;
  if (size <= inBuffer) {
    s->at += size;
  } else {
    if (lseek(s->fd, static_cast<off_t>(size - inBuffer), SEEK_CUR) < 0) return 0;
    s->at = s->held = 0;
  }
  s->position += static_cast<int64_t>(size);
  return 1;
}

void StreamClose(void*) {}  // the Reader closes the file

const LHAInputStreamType kStreamType = {StreamRead, StreamSkip, StreamClose};

// A liblhasa reader of one file, from offset on.
struct Reader {
  const Library* lh = TheLibrary();
  Stream stream;
  int64_t fileSize = 0;
  LHAInputStream* input = nullptr;
  LHAReader* reader = nullptr;
  ~Reader() {
    if (reader) lh->reader_free(reader);
    if (input) lh->input_stream_free(input);
    if (stream.fd >= 0) close(stream.fd);
  }
  bool Open(const std::string& hostPath, int64_t offset) {
    if (!lh) return false;
    stream.fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (stream.fd < 0 || fstat(stream.fd, &st) != 0 ||
        lseek(stream.fd, static_cast<off_t>(offset), SEEK_SET) != offset)
      return false;
    fileSize = st.st_size;
    stream.position = offset;
    input = lh->input_stream_new(&kStreamType, &stream);
    reader = input ? lh->reader_new(input) : nullptr;
    if (reader) lh->reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
    return reader != nullptr;
  }
};

// Extended headers from at: each [type] [data] [size of the next], the
// first one's size given. Calls take(type, data, length) for each.
template <typename Take>
void ForEachExtension(const BYTE* raw, size_t rawSize, size_t at, size_t size, Take take) {
  while (size >= 3 && at + size <= rawSize) {
    take(raw[at], raw + at + 1, size - 3);
    size_t next = Le16(raw + at + size - 2);
    at += size;
    size = next;
  }
}

// The name the header stores, its folder parts joined by "/"; none for a
// header layout not read here.
std::optional<std::string> StoredName(const LHAFileHeader* h) {
  const BYTE* raw = h->raw_data;
  size_t size = h->raw_data_len;
  if (!raw || size <= kNameAt) return std::nullopt;
  std::string name, folder;
  size_t extensions = 0, first = 0;
  if (h->header_level <= 1) {
    size_t length = raw[kNameLengthAt];
    if (kNameAt + length > size) return std::nullopt;
    name.assign(reinterpret_cast<const char*>(raw + kNameAt), length);
    if (h->header_level == 1) {
      extensions = kNameAt + length + 3;  // after the CRC and the OS byte
      if (extensions + 2 > size) return std::nullopt;
      first = Le16(raw + extensions);
      extensions += 2;
    }
  } else if (h->header_level == 2) {
    if (kLevel2FirstExtension + 2 > size) return std::nullopt;
    first = Le16(raw + kLevel2FirstExtension);
    extensions = kLevel2FirstExtension + 2;
  } else {
    return std::nullopt;
  }
  if (extensions)
    ForEachExtension(raw, size, extensions, first, [&](BYTE type, const BYTE* data, size_t n) {
      if (type == kExtensionName) name.assign(reinterpret_cast<const char*>(data), n);
      if (type == kExtensionFolder) folder.assign(reinterpret_cast<const char*>(data), n);
    });
  std::string path = folder.empty() || folder.back() == static_cast<char>(kFolderEnd) ? folder
                                                                                   : folder + '/';
  path += name;
  for (char& c : path)
    if (c == static_cast<char>(kFolderEnd)) c = '/';
  return path;
}

// Whether at p (with n bytes after it) stands a header of level 0, 1 or 2
// whose checksum (levels 0 and 1) or size (level 2) holds.
bool HeaderAt(const BYTE* p, size_t n) {
  if (n < 26 || p[kMethodAt] != '-' || p[kMethodAt + 4] != '-') return false;
  bool lh = p[3] == 'l' && (p[4] == 'h' || p[4] == 'z'), pm = p[3] == 'p' && p[4] == 'm';
  if (!lh && !pm) return false;
  BYTE level = p[kLevelAt];
  if (level == 2) {
    size_t size = Le16(p);
    return size >= 26 && size <= n;
  }
  if (level > 1) return false;
  size_t size = p[0];
  if (size < kNameAt - 2 || size + 2 > n) return false;
  BYTE sum = 0;
  for (size_t i = 2; i < size + 2; ++i) sum = static_cast<BYTE>(sum + p[i]);
  return sum == p[1];
}

}  // namespace

bool Available(std::string* reason) {
  if (TheLibrary()) return true;
  if (reason) *reason = kNotInstalled;
  return false;
}

bool HasHeader(int fd) {
  // Most archives start with their header: those are told from 256 bytes.
  BYTE start[256];
  ssize_t n = pread(fd, start, sizeof start, 0);
  if (n <= 0) return false;
  if (HeaderAt(start, static_cast<size_t>(n))) return true;
  std::vector<BYTE> head(kSearchBytes);
  n = pread(fd, head.data(), head.size(), 0);
  for (size_t p = 1; n > 0 && p + 26 <= static_cast<size_t>(n); ++p)
    if (HeaderAt(head.data() + p, static_cast<size_t>(n) - p)) return true;
  return false;
}

// The name as the header stores it, else as liblhasa took it.
std::string NameOf(const LHAFileHeader* h) {
  if (std::optional<std::string> stored = StoredName(h)) return *stored;
  return std::string(h->path ? h->path : "") + (h->filename ? h->filename : "");
}

bool List(const std::string& hostPath, std::vector<Entry>& entries, std::string* reason) {
  Reader r;
  if (!r.Open(hostPath, 0)) {
    if (reason) *reason = r.lh ? "cannot open the archive" : kNotInstalled;
    return false;
  }
  int64_t next = -1;  // where the header after the last one read should start
  while (LHAFileHeader* h = r.lh->reader_next_file(r.reader)) {
    if (entries.size() >= static_cast<size_t>(kMaxMembers)) {
      if (reason) *reason = "more than 5000 members";
      return false;
    }
    Entry entry;
    entry.name = Cp932FromStored(NameOf(h), /*utf8First=*/false);
    entry.size = static_cast<LONG>(h->length > INT32_MAX ? INT32_MAX : h->length);
    entry.file = std::strcmp(h->compress_method, kFolderMethod) != 0 && !h->symlink_target;
    entry.offset = r.stream.position - static_cast<int64_t>(h->raw_data_len);
    next = r.stream.position + static_cast<int64_t>(h->compressed_length);
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) {
    if (reason) *reason = "not a readable archive";
    return false;
  }
  // The headers end at the file's end or at the zero byte that ends an
  // archive (what follows it is not the archive's). Anything else is
  // damage: the last member's data runs past the end, or a header there
  // does not read (its checksum, its level, its sizes).
  BYTE end = 1;
  if (next == r.fileSize ||
      (next < r.fileSize && pread(r.stream.fd, &end, 1, static_cast<off_t>(next)) == 1 && end == 0))
    return true;
  if (reason) *reason = next > r.fileSize ? "truncated archive" : "damaged header";
  return false;
}

// The reader starts at the member's own header: LZH headers and data stand
// on their own. The header must still be the one listed.
bool Read(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
          std::string* reason) {
  Reader r;
  LHAFileHeader* h = r.Open(hostPath, member.offset) ? r.lh->reader_next_file(r.reader) : nullptr;
  if (!h || static_cast<LONG>(h->length) != member.size) {
    if (reason) *reason = !r.lh ? kNotInstalled : h ? "the archive changed" : "damaged header";
    return false;
  }
  if (!r.lh->decoder_for_name(h->compress_method)) {
    if (reason) *reason = std::string("unsupported compression method ") + h->compress_method;
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(member.size));
  BYTE chunk[kReadBlockBytes];
  uint16_t crc = 0;
  while (size_t n = r.lh->reader_read(r.reader, chunk, sizeof chunk)) {
    if (bytes.size() + n > static_cast<size_t>(member.size)) break;
    crc = Crc16(crc, chunk, n);
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (bytes.size() != static_cast<size_t>(member.size)) {
    if (reason) *reason = r.stream.position >= r.fileSize ? "truncated member" : "damaged member data";
    return false;
  }
  if (crc != h->crc) {
    if (reason) *reason = "CRC error in member";
    return false;
  }
  return true;
}

}  // namespace archives::lzh
