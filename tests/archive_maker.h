// Archives the tests make themselves: LZH files packed by jlha (Debian's
// jlha-utils) from files on disk, small stored LZH files written byte by
// byte (for names and sizes no packer writes), and ZIP files written with
// libarchive.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace test {

// Whether the jlha packer is installed.
bool JlhaPresent();
// Packs the files named (relative to folder, host names) into archive with
// header level 0, 1 or 2 and method -lh5-, -lh6- or -lh7-; cp932Names
// stores the names in Shift-JIS. Fails the test when jlha fails.
void PackLzh(const std::string& archive, const std::string& folder,
             const std::vector<std::string>& files, int level, bool cp932Names = false,
             int method = 5);

struct StoredMember {
  std::string name;      // the bytes the header holds
  Bytes data;
  long claimedSize = -1;  // the original size the header claims; -1: the data's
  const char* method = "-lh0-";  // the method the header names (the data stays stored)
};
// A level-0 LZH archive of uncompressed ("-lh0-") members.
Bytes StoredLzh(const std::vector<StoredMember>& members);

struct ZipMember {
  std::string name;
  Bytes data;
};
// Writes a ZIP archive (deflated members); names are UTF-8 and flagged so,
// or with utf8Names false the bytes as they are, without the flag.
void WriteZip(const std::string& path, const std::vector<ZipMember>& members,
              bool utf8Names = true);
struct RawZipMember {
  std::string name;         // the bytes the headers hold
  Bytes data;
  bool utf8Flag = false;    // flag bit 11: the name is UTF-8
  std::string unicodePath;  // when not empty, an Info-ZIP Unicode path field (0x7075)
};
// A ZIP archive of stored members written byte by byte, for names no packer
// writes.
Bytes StoredZip(const std::vector<RawZipMember>& members);

}  // namespace test

// Skips the running test, with the reason, when jlha is not installed.
#define SKIP_WITHOUT_JLHA()   \
  if (test::JlhaPresent()) {  \
  } else                      \
    GTEST_SKIP() << "jlha (Debian's jlha-utils) is not installed"
