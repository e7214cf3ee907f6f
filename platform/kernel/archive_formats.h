// The two archive readers behind archive_files.cpp: ZIP through libarchive
// (zip_archive.cpp), LZH through liblhasa (lzh_archive.cpp). Each is loaded
// the first time an archive of its kind turns up. A reader lists the
// entries of an archive with their names as CP932 and reads one member's
// data; the rules every archive follows (limits, safe names, the listing
// cache, read-only folders) are archive_files.cpp's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_files.h"

namespace archives {

struct Entry {
  std::optional<std::string> name;  // CP932; none when it could not be read
  LONG size = 0;                    // the size the archive claims
  bool file = false;                // a member file, not a folder or link
  int64_t offset = 0;               // where its header starts in the archive file
};

// Stored name bytes as CP932: CP932 text as it is, UTF-8 text converted
// (each character CP932 cannot hold becomes '_'), anything else with '_'
// for every byte that is not ASCII. utf8First takes text that is valid in
// both as UTF-8.
std::string Cp932FromStored(const std::string& bytes, bool utf8First);

// Opens the shared library soname for good and has findCalls(handle) look
// up every call a reader needs. false, said once on stderr ("PROGRAM:
// notInstalled; KIND archives open as plain files"), when the library or
// one of its calls is missing; the library is then closed again.
bool LoadLibraryCalls(const char* soname, bool (*findCalls)(void* handle), const char* notInstalled,
                      const char* kind);

// Each reader: whether its library is there (else, in reason, which package
// is missing); every entry of the archive at hostPath, false with the
// reason when the archive ends in damage or holds more than kMaxMembers
// entries; the whole data of one member, at most kMaxMemberBytes, false
// with the reason.
namespace zip {
bool Available(std::string* reason);
bool List(const std::string& hostPath, std::vector<Entry>& entries, std::string* reason);
bool Read(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
          std::string* reason);
}  // namespace zip

namespace lzh {
bool Available(std::string* reason);
// Whether the first 64 KB of the file hold an LZH header whose checksum or
// structure holds: a plain archive, one after a text line, or one after a
// self-extracting program.
bool HasHeader(int fd);
bool List(const std::string& hostPath, std::vector<Entry>& entries, std::string* reason);
bool Read(const std::string& hostPath, const Member& member, std::vector<BYTE>& bytes,
          std::string* reason);
}  // namespace lzh

}  // namespace archives
