// The archive path on arbitrary file contents: the input is an archive (ZIP
// when it starts with "PK", else LZH); every member it lists is opened,
// read to its end through the kernel's file calls, sought in and closed,
// and the folders' listings are searched. Seeds: a stored LZH and a
// deflated ZIP with a member in a folder, written by the target itself.
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

void PutLE(std::vector<BYTE>& b, DWORD v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

const std::pair<std::string, std::string> kMembers[] = {
    {"a.mag", "MAKI02  seed member"}, {"sub/b.pi", "Pi seed member, a little longer"}};

// Level-0 headers of uncompressed members.
void WriteStoredLzh() {
  std::vector<BYTE> out;
  for (const auto& [name, data] : kMembers) {
    std::vector<BYTE> header = {'-', 'l', 'h', '0', '-'};
    PutLE(header, static_cast<DWORD>(data.size()), 4);
    PutLE(header, static_cast<DWORD>(data.size()), 4);
    PutLE(header, 0x21A00000, 4);
    header.insert(header.end(), {0x20, 0, static_cast<BYTE>(name.size())});
    header.insert(header.end(), name.begin(), name.end());
    PutLE(header, Crc16(data), 2);
    BYTE sum = 0;
    for (BYTE b : header) sum = static_cast<BYTE>(sum + b);
    out.insert(out.end(), {static_cast<BYTE>(header.size()), sum});
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  out.push_back(0);
  fuzz::WriteSeed("stored.lzh", out.data(), out.size());
}

void WriteZip() {
  std::string path = std::string(fuzz::SeedFolder()) + "/deflated.zip";
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) std::exit(1);
  for (const auto& [name, data] : kMembers) {
    archive_entry* e = archive_entry_new();
    archive_entry_copy_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    if (archive_write_header(a, e) != ARCHIVE_OK) std::exit(1);
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
  }
  if (archive_write_close(a) != ARCHIVE_OK) std::exit(1);
  archive_write_free(a);
}

void WriteSeeds() {
  WriteStoredLzh();
  WriteZip();
}

// Reads a member to its end in pieces, and seeks about in it.
void ReadMember(const std::string& path) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) return;
  static BYTE buffer[32768];
  volatile BYTE sink = 0;
  for (UINT n; (n = _lread(f, buffer, sizeof buffer)) != 0 && n != static_cast<UINT>(HFILE_ERROR);)
    sink = sink + buffer[n - 1];
  LONG end = _llseek(f, 0, 2);
  if (end > 0 && _llseek(f, end / 2, 0) == end / 2 && _lread(f, buffer, 1) == 1) sink = sink + buffer[0];
  _lclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new name for every input: the kept listing is never another input's.
  static unsigned run = 0;
  bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
  std::string ext = "-";
  ext.append(std::to_string(run++ % 2)).append(zip ? ".zip" : ".lzh");
  std::string archive = fuzz::WriteScratch(data, size, ext.c_str());
  ffblk found;
  std::vector<std::string> folders = {""};
  for (int r = findmembers(archive.c_str(), &found); r == 0; r = findnext(&found)) {
    std::string member = found.ff_name;
    ReadMember(archive + "/" + member);
    size_t slash = member.rfind('/');
    if (slash != std::string::npos) folders.push_back(member.substr(0, slash + 1));
  }
  volatile int listed = 0;
  for (const std::string& folder : folders) {
    ffblk inFolder;
    for (int r = findfirst((archive + "/" + folder + "*").c_str(), &inFolder, 0); r == 0;
         r = findnext(&inFolder))
      listed = listed + 1;
  }
  fuzz::CheckNoHandleLeak();
  std::remove(archive.c_str());
  return 0;
}
