// Archives read as folders. An LZH or ZIP file is a read-only folder to the
// kernel's file calls: "pics.lzh/sub/nako.mag" names a member, directory
// search lists the members of a folder inside it, and opening a member reads
// it wholly into memory. An archive inside an archive is a member like any
// other.
//
// What is an archive is told by the content: a ZIP (.zip) starts with its
// signature; an LZH (.lzh, .lha, .lzs, .pma) holds a header whose checksum
// holds within its first 64 KB (after a text line or padding, as some old
// collections have them); a .exe or .com that holds one there is a
// self-extracting LZH, any other is a plain file.
//
// Member names are CP932, as the system's paths are: LZH names are taken as
// CP932, ZIP names as UTF-8 when they are, else as CP932, and a character
// CP932 cannot hold becomes '_'. A name with a ".." component or an absolute
// one is listed under its last component, made unique with "~N" before the
// extension, so no member resolves outside the archive.
//
// Everything here is bounded: an archive of more than kMaxMembers entries is
// refused, as is a member that claims or turns out to hold more than
// kMaxMemberBytes. A member whose CRC does not match is not read.
//
// ZIP is read with libarchive (libarchive13), LZH with liblhasa (liblhasa0),
// each loaded the first time an archive of its kind turns up; when it is not
// installed, such files are plain files and ArchiveProblem says why.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel.h"

namespace archives {

constexpr int kMaxMembers = 5000;
constexpr LONG kMaxMemberBytes = 64 << 20;

struct Member {
  std::string path;  // CP932, components joined by "/", never "..", never absolute
  LONG size;         // the size the archive claims (at most INT32_MAX)
  int index;         // the entry's position in the archive
  int64_t offset;    // where its header starts in the archive file
};

// A CP932 path that runs into an archive: the archive file and the rest.
struct Location {
  std::string archive;  // CP932, the path up to and including the archive
  std::string host;     // the archive's host path
  std::string member;   // CP932 path inside the archive, "" for the archive itself
};

// Whether hostPath is a regular file with an archive's extension and
// signature, and the library of its kind is there to read it.
bool IsArchiveFile(const std::string& hostPath);

// Splits path at its leftmost component that is an archive file; false when
// no component is one.
bool Locate(const char* path, Location& where);

// The members of the archive at hostPath, files only, in the archive's
// order. The last listing is kept and used again while the file keeps its
// inode, modification times and size. Null with the reason when the archive is
// damaged or too large.
std::shared_ptr<const std::vector<Member>> ListMembers(const std::string& hostPath,
                                                       std::string* reason);

// The member where.member names (exactly, else without regard to ASCII
// case), read wholly into bytes; false with the reason.
bool ReadMember(const Location& where, std::vector<BYTE>& bytes, std::string* reason);

// What where.member names inside the archive: a member file
// (FILE_ATTRIBUTE_NORMAL), a folder that holds members
// (FILE_ATTRIBUTE_DIRECTORY) or nothing (INVALID_FILE_ATTRIBUTES).
DWORD MemberAttributes(const Location& where);

// Writes the member where.member to the user's cache folder
// ($XDG_CACHE_HOME/kova/drag/ARCHIVE/MEMBER, by default under ~/.cache) and
// gives that file's host path; false when it cannot be read or written.
bool ExtractToCache(const Location& where, std::string& hostPath);

}  // namespace archives
