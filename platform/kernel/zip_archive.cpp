// ZIP archives, read with libarchive.
//
// libarchive converts names from the archive's character set to the
// current locale's. Its calls run under a C.UTF-8 locale of their own, so
// that the names come out the same whatever locale the program runs in: a
// name flagged UTF-8, or one from an Info-ZIP Unicode path field, as UTF-8,
// any other as the bytes stored. Those are taken as UTF-8 when they are
// (today's packers store UTF-8 without the flag), else as CP932.
//
// libarchive and the libraries it needs (libxml2, ICU, the compressors)
// cost every program milliseconds of relocations at start, and archives
// are rare: it is loaded the first time a ZIP file turns up.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <errno.h>
#include <locale.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "archive_formats.h"

namespace archives::zip {
namespace {

constexpr size_t kReadBlockBytes = 64 * 1024;
constexpr char kNotInstalled[] = "libarchive (libarchive13) is not installed";

// The libarchive calls used here, each X(name) standing for archive_name.
#define KOVA_ARCHIVE_CALLS(X)                                                        \
  X(read_new) X(read_free) X(read_support_format_zip) X(read_open_filename)          \
  X(read_next_header) X(read_data) X(read_header_position) X(error_string)           \
  X(entry_pathname) X(entry_size) X(entry_size_is_set) X(entry_filetype)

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
  std::fprintf(stderr, "%s: %s; ZIP archives open as plain files\n", program_invocation_short_name,
               kNotInstalled);
  return nullptr;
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

// A libarchive reader of one file.
struct Reader {
  const Library* la = TheLibrary();
  struct archive* a = nullptr;
  Utf8Locale locale;
  ~Reader() {
    if (a) la->read_free(a);
  }
  // What libarchive says went wrong, else fallback.
  std::string Error(const char* fallback) const {
    const char* said = a ? la->error_string(a) : nullptr;
    return said && *said ? said : fallback;
  }
};

bool Open(Reader& r, const std::string& hostPath) {
  if (!r.la) return false;
  r.a = r.la->read_new();
  if (!r.a) return false;
  r.la->read_support_format_zip(r.a);
  return r.la->read_open_filename(r.a, hostPath.c_str(), kReadBlockBytes) == ARCHIVE_OK;
}

}  // namespace

bool Available(std::string* reason) {
  if (TheLibrary()) return true;
  if (reason) *reason = kNotInstalled;
  return false;
}

bool List(const std::string& hostPath, std::vector<Entry>& entries, std::string* reason) {
  Reader r;
  if (!Open(r, hostPath)) {
    if (reason) *reason = r.la ? r.Error("not a readable archive") : kNotInstalled;
    return false;
  }
  archive_entry* e = nullptr;
  for (;;) {
    int status = r.la->read_next_header(r.a, &e);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_WARN) {
      if (reason) *reason = r.Error("damaged archive");
      return false;
    }
    if (entries.size() >= static_cast<size_t>(kMaxMembers)) {
      if (reason) *reason = "more than 5000 members";
      return false;
    }
    Entry entry;
    if (const char* stored = r.la->entry_pathname(e))
      entry.name = Cp932FromStored(stored, /*utf8First=*/true);
    la_int64_t size = r.la->entry_size_is_set(e) ? r.la->entry_size(e) : 0;
    entry.size = static_cast<LONG>(size < 0 ? 0 : size > INT32_MAX ? INT32_MAX : size);
    entry.file = r.la->entry_filetype(e) == AE_IFREG;
    entry.offset = r.la->read_header_position(r.a);
    entries.push_back(std::move(entry));
  }
}

// The reader walks the central directory to the member's entry, which
// costs no reading of the data before it.
bool Read(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
          std::string* reason) {
  Reader r;
  if (!Open(r, hostPath)) {
    if (reason) *reason = r.la ? r.Error("damaged archive") : kNotInstalled;
    return false;
  }
  archive_entry* e = nullptr;
  for (int i = 0; i <= member.index; ++i)
    if (r.la->read_next_header(r.a, &e) < ARCHIVE_WARN) {
      if (reason) *reason = r.Error("damaged archive");
      return false;
    }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(member.size));
  BYTE chunk[kReadBlockBytes];
  for (;;) {
    la_ssize_t n = r.la->read_data(r.a, chunk, sizeof chunk);
    if (n == 0) return true;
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
}

}  // namespace archives::zip
