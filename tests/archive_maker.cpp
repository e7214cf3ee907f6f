/*
 * Builds the archives the tests read, in three ways: by running an external packer as a child
 * process, by driving libarchive, and by appending header fields to a byte buffer one at a time.
 * The functions that write files report trouble through gtest assertions, while the ones that
 * build bytes return the archive in memory and check nothing. Checksums are computed over the
 * bytes really stored, so a member with a false size or an odd name still carries a matching CRC.
 */
#include "archive_maker.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {
namespace {

// CRC-16 as LZH headers store it (polynomial 0xA001, reflected).
uint16_t Crc16(const Bytes& data) {
  uint16_t crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    // Reflected form: the low bit leaves first, so the register shifts right. The byte 0x01 alone
    // goes 0xA001, 0xF001, 0xD801 and so on to 0xC0C1 after eight steps.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// CRC-32 as ZIP stores it (polynomial 0xEDB88320, reflected).
uint32_t Crc32(const Bytes& data) {
  // Starting from all ones makes leading zero bytes count; with the final inversion, empty data
  // gives 0.
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

}  // namespace

bool JlhaPresent() { return access("/usr/bin/jlha", X_OK) == 0; }

void PackLzh(const std::string& archive, const std::string& folder,
             const std::vector<std::string>& files, int level, bool cp932Names, int method) {
  std::string command = Numbered("c", level, "o") + Numbered("", method, cp932Names ? "y" : "");
  std::vector<std::string> words = {"jlha", command, archive};
  words.insert(words.end(), files.begin(), files.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here until the child has
  // started.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child alone changes directory, so the test's own stays put. A relative archive path is
  // resolved in folder too.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "jlha", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << "cannot start jlha";
  int status = 0;
  // The archive is complete only once the child has ended. A child killed by a signal has no exit
  // code, hence WIFEXITED is tested first.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "jlha failed on " << archive;
}

// Level-0 header: size, checksum, method, packed size, original size, DOS
// time, attribute, level, name length, name, CRC-16 of the data.
Bytes StoredLzh(const std::vector<StoredMember>& members) {
  Bytes out;
  for (const StoredMember& m : members) {
    Bytes header(m.method, m.method + 5);
    PutLE32(header, static_cast<uint32_t>(m.data.size()));
    PutLE32(header, static_cast<uint32_t>(m.claimedSize < 0 ? m.data.size() : m.claimedSize));
    PutLE32(header, 0x21A00000);
    header.push_back(0x20);
    header.push_back(0);
    header.push_back(static_cast<uint8_t>(m.name.size()));
    header.insert(header.end(), m.name.begin(), m.name.end());
    PutLE16(header, Crc16(m.data));
    uint8_t sum = 0;
    for (uint8_t b : header) sum = static_cast<uint8_t>(sum + b);
    // The size byte leaves out itself and the checksum: 22 fixed bytes plus the name, so a 5-byte
    // name gives 27. Names must stay within 233 bytes to fit.
    out.push_back(static_cast<uint8_t>(header.size()));
    out.push_back(sum);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), m.data.begin(), m.data.end());
  }
  // A zero where the next header's size would be ends the archive; without members this is the
  // whole output.
  out.push_back(0);
  return out;
}

void WriteZip(const std::string& path, const std::vector<ZipMember>& members, bool utf8Names) {
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (utf8Names) archive_write_set_options(a, "zip:hdrcharset=UTF-8");
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << path;
  for (const ZipMember& m : members) {
    archive_entry* e = archive_entry_new();
    if (utf8Names)
      archive_entry_update_pathname_utf8(e, m.name.c_str());
    else
      archive_entry_copy_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
    EXPECT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
    if (!m.data.empty()) archive_write_data(a, m.data.data(), m.data.size());
    archive_entry_free(e);
  }
  // Closing writes the central directory, so an error can still surface here.
  EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

// Local headers with their data, the central directory and the end record.
// A Unicode path field is the same in both headers: version 1, the CRC-32
// of the header's name, the UTF-8 name.
Bytes StoredZip(const std::vector<RawZipMember>& members) {
  Bytes out, directory;
  for (const RawZipMember& m : members) {
    Bytes extra;
    if (!m.unicodePath.empty()) {
      PutLE16(extra, 0x7075);
      // The length counts what follows it: one version byte, four CRC bytes and the name. A 6-byte
      // path gives 11.
      PutLE16(extra, static_cast<uint16_t>(5 + m.unicodePath.size()));
      extra.push_back(1);
      PutLE32(extra, Crc32(Bytes(m.name.begin(), m.name.end())));
      extra.insert(extra.end(), m.unicodePath.begin(), m.unicodePath.end());
    }
    auto common = [&](Bytes& b) {  // from the flags to the extra field's length
      PutLE16(b, m.utf8Flag ? 0x0800 : 0);
      PutLE16(b, 0);  // stored
      PutLE32(b, 0);  // DOS time and date
      PutLE32(b, Crc32(m.data));
      PutLE32(b, static_cast<uint32_t>(m.data.size()));
      PutLE32(b, static_cast<uint32_t>(m.data.size()));
      PutLE16(b, static_cast<uint16_t>(m.name.size()));
      PutLE16(b, static_cast<uint16_t>(extra.size()));
    };
    // Taken before the local header is appended, as the directory must point at its first byte.
    // After a first member with a 3-byte name, 4 data bytes and no extra field, the second starts
    // at 30 + 3 + 4 = 37.
    uint32_t offset = static_cast<uint32_t>(out.size());
    PutLE32(out, 0x04034B50);
    PutLE16(out, 20);  // version needed
    common(out);
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), m.data.begin(), m.data.end());
    PutLE32(directory, 0x02014B50);
    PutLE16(directory, 20);  // made by
    PutLE16(directory, 20);  // needed
    common(directory);
    PutLE16(directory, 0);  // comment length
    PutLE16(directory, 0);  // disk
    PutLE16(directory, 0);  // internal attributes
    PutLE32(directory, 0);  // external attributes
    PutLE32(directory, offset);
    directory.insert(directory.end(), m.name.begin(), m.name.end());
    directory.insert(directory.end(), extra.begin(), extra.end());
  }
  uint32_t directoryAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  PutLE32(out, 0x06054B50);
  PutLE32(out, 0);  // disks
  PutLE16(out, static_cast<uint16_t>(members.size()));
  PutLE16(out, static_cast<uint16_t>(members.size()));
  PutLE32(out, static_cast<uint32_t>(directory.size()));
  PutLE32(out, directoryAt);
  PutLE16(out, 0);
  return out;
}

}  // namespace test
