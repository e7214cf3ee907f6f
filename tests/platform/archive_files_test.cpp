// Archives as read-only folders through the kernel's file calls: listing,
// reading, the names kept or made safe, and what is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_maker.h"
#include "kernel.h"
#include "kernel/archive_files.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using test::Bytes;

// Host (UTF-8) names; the test sources themselves are compiled to CP932.
std::string Host(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// first is the result of the call that started the search: 0 means block already holds a name,
// anything else ends the loop. Names are kept in the order they were found, so the tests check the
// sorting too.
std::vector<std::string> Found(int first, ffblk& block) {
  std::vector<std::string> names;
  for (int r = first; r == 0; r = findnext(&block)) names.push_back(block.ff_name);
  return names;
}
std::vector<std::string> Names(const std::string& pattern) {
  ffblk block;
  return Found(findfirst(pattern.c_str(), &block, 0), block);
}
// Lists the whole archive with folder paths, where Names lists one folder. A refused archive gives
// an empty list, because the failed start never enters the loop.
std::vector<std::string> Members(const std::string& archive) {
  ffblk block;
  return Found(findmembers(archive.c_str(), &block), block);
}

// The whole file through _lopen and _hread; empty when it does not open.
Bytes ReadAll(const std::string& path) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) return {};
  // The distance to the end is the size; the second seek goes back, or the read would start at the
  // end and get nothing.
  LONG size = _llseek(f, 0, 2);
  _llseek(f, 0, 0);
  Bytes bytes(static_cast<size_t>(size > 0 ? size : 0));
  EXPECT_EQ(_hread(f, bytes.data(), size), size);
  EXPECT_EQ(_lclose(f), 0);
  return bytes;
}

// An empty string stands for no problem, which lets a case table write "" for a file that should
// open.
std::string Problem(const std::string& path) {
  char reason[128] = "";
  return ArchiveProblem(path.c_str(), reason, sizeof reason) ? reason : "";
}

class ArchiveTest : public testing::Test {
 protected:
  std::string dir = test::ScratchDir("archives");
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

// Packs the same four files at header levels 0 to 2 and with methods 5 to 7, and expects the same
// listing and the same bytes whatever the packing.
TEST_F(ArchiveTest, LzhOfEveryHeaderLevelListsAndReadsItsMembers) {
  SKIP_WITHOUT_JLHA();
  std::string files = dir + "/files";
  fs::create_directories(files + "/sub");
  fs::copy_file(KOVA_SAMPLES_DIR "/moon.mag", files + "/a.mag");
  fs::copy_file(KOVA_SAMPLES_DIR "/moon.txt", files + "/a.txt");
  fs::copy_file(KOVA_SAMPLES_DIR "/balloon.mag", files + "/sub/B.mag");
  // The second byte of this CP932 name, 5C, is also the backslash, so code that splits paths byte
  // by byte would cut the name in two.
  fs::copy_file(KOVA_SAMPLES_DIR "/garden.pi", files + "/" + Host(u8"表.pi"));  // 95 5C
  struct Packing {
    int level, method;
  } packings[] = {{0, 5}, {1, 5}, {2, 5}, {1, 6}, {2, 7}};
  for (Packing p : packings) {
    std::string what = std::to_string(p.level) + "-lh" + std::to_string(p.method);
    SCOPED_TRACE(what);
    std::string archive = File("pics" + what + ".lzh");
    test::PackLzh(archive, files, {"a.mag", "a.txt", "sub/B.mag", Host(u8"表.pi")}, p.level, true,
                  p.method);
    EXPECT_EQ(Names(archive + "/*.mag"), std::vector<std::string>{"a.mag"});
    // The folder sub is not in this list: the search passes attribute 0 and stays in the top
    // folder.
    EXPECT_EQ(Names(archive + "/*.*"), (std::vector<std::string>{"a.mag", "a.txt", "表.pi"}));
    EXPECT_EQ(Names(archive + "/sub/*.mag"), std::vector<std::string>{"B.mag"});
    EXPECT_EQ(Members(archive), (std::vector<std::string>{"a.mag", "a.txt", "sub/B.mag", "表.pi"}));
    ffblk block;
    ASSERT_EQ(findfirst((archive + "/sub/*.mag").c_str(), &block, 0), 0);
    EXPECT_EQ(block.ff_fsize, static_cast<LONG>(fs::file_size(files + "/sub/B.mag")));
    // Read-only (0x01) plus the archive bit (0x20).
    EXPECT_EQ(block.ff_attrib, 0x21) << "an ordinary file that cannot be written";
    // Paths come lower-cased from the system: members are found without
    // regard to case.
    EXPECT_EQ(ReadAll(archive + "/sub/b.mag"), test::ReadBytes(files + "/sub/B.mag"));
    EXPECT_EQ(ReadAll(archive + "/表.pi"), test::ReadBytes(files + "/" + Host(u8"表.pi")));
  }
}

// Listings come back sorted by CP932 bytes: _ is 5F, d is 64 and the first byte of 画 is 89, which
// gives the order of the first case. A character CP932 lacks becomes one _, while the two bytes FF
// FE, taken as neither UTF-8 nor CP932, become two.
TEST_F(ArchiveTest, ZipNamesAreCp932WithAStandInForWhatItCannotHold) {
  struct Case {
    std::vector<std::string> names;  // as the archive stores them
    bool utf8;                       // flagged as UTF-8
    std::vector<std::string> listed;
  } cases[] = {
      {{Host(u8"画像.mag"), Host(u8"한.mag"), "dir/x.mag"}, true,
       {"_.mag", "dir/x.mag", "画像.mag"}},
      // Without the flag, names that are UTF-8 (as today's packers store
      // them) are converted even where the bytes would be CP932 as well;
      // other bytes are CP932 and stay as they are; anything else gets the
      // stand-in.
      {{"\x95\x5c.mag", Host(u8"画.mag"), Host(u8"絵004.pi")}, false,
       {"画.mag", "絵004.pi", "表.mag"}},
      {{Host(u8"한.mag"), "\xff\xfe.mag"}, false, {"_.mag", "__.mag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed.back());
    // One archive name serves all the cases, so each listing must also drop what was known of the
    // archive before it.
    std::string archive = File("names.zip");
    std::vector<test::ZipMember> members;
    for (const std::string& name : c.names) members.push_back({name, Text("data")});
    test::WriteZip(archive, members, c.utf8);
    EXPECT_EQ(Members(archive), c.listed);
    for (const std::string& name : c.listed) EXPECT_EQ(ReadAll(archive + "/" + name), Text("data"));
  }
}

// Names as only some packers write them: a Unicode path field wins over the
// header's bytes; a name flagged UTF-8 that is not UTF-8 is still listed,
// as CP932 or with stand-ins.
TEST_F(ArchiveTest, ZipNamesFromUnicodePathFieldsAndWrongFlagsAreListed) {
  std::string archive = File("written.zip");
  // Fields are the stored name, the data, the UTF-8 flag and the Unicode path. 95 5C cannot start
  // UTF-8 text, so despite the flag it is taken as CP932 and becomes 表.
  test::WriteBytes(archive, test::StoredZip({
                                {"E004.pi", Text("pi"), false, Host(u8"絵004.pi")},
                                {"\x95\x5c.mag", Text("a"), true, ""},
                                {"ok.mag", Text("b"), true, ""},
                                {"\xff\xfe.mag", Text("c"), true, ""},
                                {Host(u8"画.mag"), Text("d"), true, ""},
                            }));
  EXPECT_EQ(Members(archive),
            (std::vector<std::string>{"__.mag", "ok.mag", "画.mag", "絵004.pi", "表.mag"}));
  // Each member has its own data, so these reads show which member a name belongs to: "pi" was
  // stored under E004.pi and answers to the Unicode path.
  EXPECT_EQ(ReadAll(archive + "/絵004.pi"), Text("pi"));
  EXPECT_EQ(ReadAll(archive + "/表.mag"), Text("a"));
  EXPECT_EQ(ReadAll(archive + "/__.mag"), Text("c"));
}

// Stored names are brought inside the archive: backslashes count as separators, a drive or leading
// slash goes, empty and . parts vanish, and .. removes the folder before it, if there is one. So
// a/../../z.mag loses a, then has nothing left to leave, and becomes z.mag. A name with nothing
// left becomes member.
TEST_F(ArchiveTest, HostileNamesAreListedInsideTheArchive) {
  struct Case {
    std::vector<std::string> names;
    // Sorted by bytes, capitals first. Names that clash without regard to case get ~ and a number
    // before the extension, so x.mag, ../x.mag and ../X.MAG become x.mag, x~2.mag and X~3.MAG.
    std::vector<std::string> listed;
  } cases[] = {
      {{"../x.mag"}, {"x.mag"}},
      {{"/etc/y.mag"}, {"y.mag"}},
      {{"a/../../z.mag"}, {"z.mag"}},
      {{"..\\w.mag"}, {"w.mag"}},
      {{"C:\\v.mag"}, {"v.mag"}},
      {{"./ok/./u.mag", "ok//t.mag"}, {"ok/t.mag", "ok/u.mag"}},
      {{"x.mag", "../x.mag", "../X.MAG"}, {"X~3.MAG", "x.mag", "x~2.mag"}},
      {{"..", "."}, {"member", "member~2"}},
      {{"a\x01.mag"}, {"a_.mag"}},
  };
  // A real file beside the archive gives the path /../x.mag below something to hit; without it
  // that open would fail for the wrong reason.
  test::WriteBytes(File("x.mag"), Text("outside"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    std::vector<test::StoredMember> members;
    // Each member holds its own stored name, so no data is empty and an empty read below means the
    // member did not open.
    for (const std::string& name : c.names) members.push_back({name, Text(name)});
    std::string archive = File("hostile.lzh");
    test::WriteBytes(archive, test::StoredLzh(members));
    EXPECT_EQ(Members(archive), c.listed);
    EXPECT_EQ(ReadAll(archive + "/" + c.listed.back()).empty(), false);
    // Nothing outside the archive is reached through it.
    EXPECT_EQ(_lopen((archive + "/../x.mag").c_str(), OF_READ), HFILE_ERROR);
  }
}

TEST_F(ArchiveTest, DamagedAndOversizedArchivesAreRefusedWithTheReason) {
  // One member over the limit; taking the last away below leaves exactly the limit, which must
  // still open.
  std::vector<test::StoredMember> many(archives::kMaxMembers + 1, {"p.mag", Text("x")});
  for (size_t i = 0; i < many.size(); ++i) many[i].name = "p" + std::to_string(i) + ".mag";
  Bytes tooMany = test::StoredLzh(many);
  many.pop_back();
  Bytes enough = test::StoredLzh(many);
  Bytes two = test::StoredLzh({{"a.mag", Text("first")}, {"b.mag", Text("second member")}});
  // The cut falls in the data of the second member, yet the first is refused as well: a broken
  // structure rejects the whole archive.
  Bytes truncated(two.begin(), two.end() - 8);
  Bytes badCrc = two;
  badCrc[badCrc.size() - 3] ^= 0x55;  // a byte of the second member's data
  // The first member fills 2 + 20 + 5 + 2 = 29 header bytes and 5 data bytes, offsets 0 to 33.
  // Offset 34 is then the second header's size and 35 its checksum.
  Bytes badHeader = two;
  // The second header starts after the first member: its size and checksum
  // bytes, 20 bytes of fields, the 5-byte name, the CRC and 5 bytes of data.
  badHeader[2 + 20 + 5 + 2 + 5 + 1] ^= 0x01;  // the second header's checksum
  Bytes unknownMethod = test::StoredLzh({{"a.mag", Text("first"), -1, "-lh9-"}});
  // Claims nearly 2 GB for four bytes of data; the claim alone must bring the refusal.
  Bytes bomb = test::StoredLzh({{"bomb.mag", Text("tiny"), 0x7FFFFFF0}});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* member;  // what is opened
    const char* reason;
    // 0 where the archive as a whole is refused. Faults of a single member, such as a CRC error or
    // an unknown method, leave the listing intact and show up when that member is opened.
    size_t listed;       // members findmembers lists
  } cases[] = {
      {"truncated", truncated, "a.mag", "truncated archive", 0},
      {"bad data", badCrc, "b.mag", "CRC error in member", 2},
      {"bad header", badHeader, "a.mag", "damaged header", 0},
      {"unknown method", unknownMethod, "a.mag", "unsupported compression method -lh9-", 1},
      {"bomb", bomb, "bomb.mag", "member larger than 64 MB", 1},
      {"too many", tooMany, "p0.mag", "more than 5000 members", 0},
      {"just enough", enough, "p4999.mag", "", size_t(archives::kMaxMembers)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive = File(std::string(c.what) + ".lzh");
    test::WriteBytes(archive, c.bytes);
    EXPECT_EQ(Members(archive).size(), c.listed);
    std::string member = archive + "/" + c.member;
    EXPECT_EQ(Problem(member), c.reason);
    HFILE f = _lopen(member.c_str(), OF_READ);
    EXPECT_EQ(f == HFILE_ERROR, c.reason[0] != 0);
    if (f != HFILE_ERROR) _lclose(f);
  }
}

TEST_F(ArchiveTest, AZipBombIsRefusedByTheSizeItClaims) {
  std::string archive = File("bomb.zip");
  // (64 << 20) + 1 is 67108865 bytes, one over the limit. Zeros pack so well that the archive
  // stays under 1 MB, so its own size does not give the member away.
  test::WriteZip(archive, {{"zeros.mag", Bytes((64 << 20) + 1, 0)}, {"small.mag", Text("ok")}});
  EXPECT_LT(fs::file_size(archive), 1u << 20);
  EXPECT_EQ(Problem(archive + "/zeros.mag"), "member larger than 64 MB");
  EXPECT_EQ(_lopen((archive + "/zeros.mag").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(ReadAll(archive + "/small.mag"), Text("ok"));
}

TEST_F(ArchiveTest, NothingIsWrittenIntoAnArchive) {
  std::string archive = File("pics.zip");
  test::WriteZip(archive, {{"a.mag", Text("picture")}});
  const Bytes before = test::ReadBytes(archive);
  EXPECT_EQ(_lcreat((archive + "/new.mag").c_str(), 0), HFILE_ERROR);
  // On a plain file this call would empty a.mag, so an existing member is tried as well as a new
  // name.
  EXPECT_EQ(_lcreat((archive + "/a.mag").c_str(), 0), HFILE_ERROR);
  EXPECT_EQ(_lopen((archive + "/a.mag").c_str(), OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(_lopen((archive + "/a.mag").c_str(), OF_READWRITE), HFILE_ERROR);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", (archive + "/kova.ini").c_str()));
  HFILE f = _lopen((archive + "/a.mag").c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  // _lwrite returns an unsigned count, so HFILE_ERROR (-1) is converted before the comparison.
  EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(test::ReadBytes(archive), before);
  EXPECT_EQ(fs::directory_iterator(dir)->path(), fs::path(archive)) << "no stray files";
}

TEST_F(ArchiveTest, AMemberReadsAndSeeksLikeAFile) {
  std::string archive = File("pics.zip");
  test::WriteZip(archive, {{"a.mag", Text("0123456789")}});
  HFILE f = _lopen((archive + "/a.mag").c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buffer[8] = {};
  EXPECT_EQ(_lread(f, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Origin 1 counts from the current position: 4 bytes were read, so 2 more gives 6, and of the 8
  // bytes asked for next only 4 are left.
  EXPECT_EQ(_llseek(f, 2, 1), 6);
  EXPECT_EQ(_lread(f, buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(_lread(f, buffer, 8), 0u);
  EXPECT_EQ(_llseek(f, -3, 2), 7);
  // A position past the end is accepted and reads there give 0 bytes; a position before the start
  // is refused.
  EXPECT_EQ(_llseek(f, 20, 0), 20);
  EXPECT_EQ(_hread(f, buffer, 8), 0);
  EXPECT_EQ(_llseek(f, -1, 0), HFILE_ERROR);
  EXPECT_EQ(_lclose(f), 0);
  // The handle is gone after the first close.
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
}

// Only the outer archive is opened up: a path into inner.zip finds nothing, while inner.zip itself
// reads back byte for byte.
TEST_F(ArchiveTest, AnArchiveInsideAnArchiveIsAFile) {
  std::string inner = File("inner.zip");
  test::WriteZip(inner, {{"deep.mag", Text("deep")}});
  std::string outer = File("outer.zip");
  test::WriteZip(outer, {{"inner.zip", test::ReadBytes(inner)}});
  EXPECT_EQ(Names(outer + "/*.zip"), std::vector<std::string>{"inner.zip"});
  EXPECT_TRUE(Names(outer + "/inner.zip/*.mag").empty());
  EXPECT_EQ(findmembers((outer + "/inner.zip").c_str(), nullptr), -1);
  EXPECT_EQ(_lopen((outer + "/inner.zip/deep.mag").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(ReadAll(outer + "/inner.zip"), test::ReadBytes(inner));
}

TEST_F(ArchiveTest, OnlyAFileWithTheSignatureIsAnArchive) {
  test::WriteBytes(File("fake.zip"), Text("just text"));
  // Has -lh5- at offset 2, where an LZH header keeps its method, so that mark alone must not be
  // enough.
  test::WriteBytes(File("fake.lzh"), Text("xx-lh5- garbage that only looks like one"));
  // As found in old collections: an archive after a text line naming it and
  // padding, and a self-extracting program with the archive after it.
  Bytes lzh = test::StoredLzh({{"a.mag", Text("packed")}});
  Bytes wrapped = Text("f:PICS.LZH 41 93-01-01 a\r\n");
  // The text line has 26 bytes, so the archive starts at offset 126.
  wrapped.resize(wrapped.size() + 100, 0);
  wrapped.insert(wrapped.end(), lzh.begin(), lzh.end());
  test::WriteBytes(File("WRAPPED.LZH"), wrapped);
  Bytes program = Text("MZ");
  for (int i = 0; i < 20000; ++i) program.push_back(static_cast<BYTE>(i * 7 + 1));
  // Saved before the archive is appended, so program.exe and PICS.EXE share their first 20002
  // bytes and differ only in what follows.
  test::WriteBytes(File("program.exe"), program);
  program.insert(program.end(), lzh.begin(), lzh.end());
  test::WriteBytes(File("PICS.EXE"), program);
  fs::create_directories(File("folder.lzh"));
  test::WriteBytes(File("folder.lzh/a.mag"), Text("in a folder"));
  test::WriteZip(File("real.zip"), {{"a.mag", Text("z")}});
  // The same bytes under another extension: real.bin is expected to be no archive, so the name
  // counts as well as the signature.
  fs::copy_file(File("real.zip"), File("real.bin"));
  struct Case {
    const char* path;
    const char* archive;  // what ArchiveOfPath gives, "" for none
  } cases[] = {
      {"fake.zip", ""}, {"fake.lzh", ""}, {"folder.lzh/a.mag", ""}, {"real.bin", ""},
      {"program.exe", ""}, {"real.zip", "real.zip"}, {"real.zip/a.mag", "real.zip"},
      {"real.zip/sub/", "real.zip"}, {"WRAPPED.LZH/a.mag", "WRAPPED.LZH"},
      {"PICS.EXE/a.mag", "PICS.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[MAX_PATH_BYTES] = "";
    int length = ArchiveOfPath(File(c.path).c_str(), out);
    EXPECT_EQ(std::string(length ? out : ""), c.archive[0] ? File(c.archive) : "");
  }
  EXPECT_EQ(ReadAll(File("fake.zip")), Text("just text"));
  EXPECT_EQ(ReadAll(File("program.exe")), test::ReadBytes(File("program.exe")));
  EXPECT_EQ(ReadAll(File("WRAPPED.LZH/a.mag")), Text("packed"));
  EXPECT_EQ(ReadAll(File("PICS.EXE/a.mag")), Text("packed"));
  EXPECT_EQ(ReadAll(File("folder.lzh/a.mag")), Text("in a folder"));
  EXPECT_EQ(Names(File("folder.lzh/*.mag")), std::vector<std::string>{"a.mag"});
  EXPECT_EQ(findmembers(File("fake.zip").c_str(), nullptr), -1);
}

TEST_F(ArchiveTest, AttributesTellMembersFromTheFoldersThatHoldThem) {
  std::string archive = File("pics.zip");
  // No folder entries are given, so sub and sub/deep exist only through the path of b.mag. /su
  // must match nothing, though it begins the name of a folder.
  test::WriteZip(archive, {{"a.mag", Text("a")}, {"Sub/Deep/b.mag", Text("b")}});
  struct Case {
    const char* path;
    DWORD attributes;
  } cases[] = {
      {"", FILE_ATTRIBUTE_NORMAL},  // the archive itself is a file
      {"/a.mag", FILE_ATTRIBUTE_NORMAL},
      {"/sub", FILE_ATTRIBUTE_DIRECTORY},
      {"/sub/deep/", FILE_ATTRIBUTE_DIRECTORY},
      {"/SUB/DEEP/B.MAG", FILE_ATTRIBUTE_NORMAL},
      {"/su", INVALID_FILE_ATTRIBUTES},
      {"/none.mag", INVALID_FILE_ATTRIBUTES},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetFileAttributes((archive + c.path).c_str()), c.attributes) << c.path;
}

TEST_F(ArchiveTest, TheListingFollowsAChangedArchive) {
  std::string archive = File("pics.zip");
  test::WriteZip(archive, {{"a.mag", Text("one")}});
  // Listing once before the rewrite matters: a listing kept from this call would still show a.mag
  // afterwards.
  EXPECT_EQ(Names(archive + "/*.mag"), std::vector<std::string>{"a.mag"});
  test::WriteZip(archive, {{"b.mag", Text("two")}, {"c.mag", Text("three")}});
  EXPECT_EQ(Names(archive + "/*.mag"), (std::vector<std::string>{"b.mag", "c.mag"}));
  EXPECT_EQ(ReadAll(archive + "/c.mag"), Text("three"));
}

TEST_F(ArchiveTest, ADraggedMemberIsExtractedIntoTheCacheFolder) {
  std::string cache = dir + "/cache";
  // Keeps the extracted files in the scratch folder instead of the user's own cache.
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  std::string archive = File("pics.lzh");
  test::WriteBytes(archive, test::StoredLzh({{"sub/a.mag", Text("picture")},
                                             {"../../evil.mag", Text("evil")}}));
  struct Case {
    const char* member;
    const char* extracted;  // under the cache's kova/drag/pics.lzh
  } cases[] = {{"sub/a.mag", "sub/a.mag"}, {"evil.mag", "evil.mag"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    archives::Location where;
    ASSERT_TRUE(archives::Locate((archive + "/" + c.member).c_str(), where));
    std::string hostPath;
    ASSERT_TRUE(archives::ExtractToCache(where, hostPath));
    EXPECT_EQ(hostPath, cache + "/kova/drag/pics.lzh/" + c.extracted);
    EXPECT_EQ(test::ReadBytes(hostPath), ReadAll(archive + "/" + c.member));
  }
  EXPECT_FALSE(fs::exists(dir + "/evil.mag"));
  unsetenv("XDG_CACHE_HOME");
}

// What the load helper reports on paths, run in a process of its own with
// libraryPath, when not empty, searched first for libraries; its stderr
// into errors.
std::string RunLoadHelper(const std::vector<std::string>& paths, const std::string& libraryPath,
                          const std::string& errorFile, std::string& errors) {
  std::string command = libraryPath.empty() ? "" : "LD_LIBRARY_PATH='" + libraryPath + "' ";
  command += "'" KOVA_ARCHIVE_LOAD_HELPER "'";
  // Single quotes protect spaces in a path, so a path must not contain a single quote itself.
  for (const std::string& path : paths) command += " '" + path + "'";
  command += " 2>'" + errorFile + "'";
  std::string report;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return report;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out)) report += buffer;
  // pclose waits for the helper to end, so its error file is complete before it is read.
  EXPECT_EQ(pclose(out), 0);
  Bytes error = test::ReadBytes(errorFile);
  errors.assign(error.begin(), error.end());
  return report;
}

// Each library is loaded when the first archive of its kind turns up, not
// before and not for the other kind.
TEST_F(ArchiveTest, EachArchiveLibraryIsLoadedWhenItsFirstArchiveTurnsUp) {
  // A separate process is needed because a library loaded by an earlier test could still be mapped
  // in this one.
  std::string zip = File("pics.zip"), lzh = File("pics.lzh");
  test::WriteZip(zip, {{"a.mag", Text("picture")}});
  test::WriteBytes(lzh, test::StoredLzh({{"a.mag", Text("lzh picture")}}));
  const std::string picture = KOVA_SAMPLES_DIR "/moon.mag";
  const std::string pictureSize = std::to_string(fs::file_size(picture));
  const std::string zipSize = std::to_string(fs::file_size(zip));
  const std::string lzhSize = std::to_string(fs::file_size(lzh));
  struct Case {
    const char* what;
    std::string libraryPath;
    bool archivesAsFiles;  // the archives themselves are opened too
    // The first line is the state before anything is opened, then one line follows for each path
    // in the order built below. 7 and 11 bytes are the lengths of "picture" and "lzh picture".
    std::string report;
    std::string errors;
  } cases[] = {
      {"installed", "", false,
       "mapped -\n" + pictureSize + " bytes, archive 0; mapped -\n"
       "7 bytes, archive 1; mapped libarchive\n"
       "11 bytes, archive 1; mapped libarchive liblhasa\n",
       ""},
      // Libraries of those names without their calls: the archives are
      // plain files, said once for each.
      {"missing", KOVA_NO_ARCHIVE_LIBRARY_DIR, true,
       "mapped -\n" + pictureSize + " bytes, archive 0; mapped -\n"
       "refused: libarchive (libarchive13) is not installed; mapped -\n" +
           zipSize + " bytes, archive 0; mapped -\n"
           "refused: liblhasa (liblhasa0) is not installed; mapped -\n" +
           lzhSize + " bytes, archive 0; mapped -\n",
       "archive_load_helper: libarchive (libarchive13) is not installed; "
       "ZIP archives open as plain files\n"
       "archive_load_helper: liblhasa (liblhasa0) is not installed; "
       "LZH archives open as plain files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors;
    std::vector<std::string> paths = {picture, zip + "/a.mag"};
    if (c.archivesAsFiles) paths.push_back(zip);
    paths.push_back(lzh + "/a.mag");
    if (c.archivesAsFiles) paths.push_back(lzh);
    EXPECT_EQ(RunLoadHelper(paths, c.libraryPath, File(std::string(c.what) + ".err"), errors),
              c.report);
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(ArchiveTest, CorpusPicturesReadBackFromAnLzhAsTheyWere) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_JLHA();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KOVA_CORPUS_DIR)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".mag") || name.ends_with(".pi")) names.push_back(name);
  }
  std::string archive = File("corpus.lzh");
  test::PackLzh(archive, KOVA_CORPUS_DIR, names, 1);
  // Equal counts show that no name was lost or listed twice.
  EXPECT_EQ(Members(archive).size(), names.size());
  for (const std::string& name : names)
    EXPECT_EQ(ReadAll(archive + "/" + name), test::ReadBytes(test::CorpusFile(name))) << name;
}

// LHarc 1.x's -lh1- (1991, header level 0, DOS names in capitals): listed
// as stored, read with the CRC checked; a byte changed in the data is a
// CRC error.
TEST_F(ArchiveTest, TheLh1ArchiveOfTheCorpusListsAndReads) {
  SKIP_WITHOUT_CORPUS();
  std::string archive = File("setkytbl.lzh");
  fs::copy_file(test::CorpusFile("setkytbl.lzh"), archive);
  EXPECT_EQ(Members(archive), (std::vector<std::string>{"SETKYTBL.CPP", "SETKYTBL.EXE"}));
  // Opened in lower case though stored in capitals; the size is that of the unpacked file.
  EXPECT_EQ(ReadAll(archive + "/setkytbl.cpp").size(), 1824u);
  EXPECT_EQ(ReadAll(archive + "/SETKYTBL.EXE").size(), 10448u);
  EXPECT_EQ(Problem(archive + "/SETKYTBL.EXE"), "");
  Bytes damaged = test::ReadBytes(archive);
  damaged[damaged.size() - 100] ^= 0x20;  // inside the second member's data
  std::string copy = File("damaged.lzh");
  test::WriteBytes(copy, damaged);
  // The CRC belongs to one member, so the first still reads whole.
  EXPECT_EQ(ReadAll(copy + "/SETKYTBL.CPP").size(), 1824u);
  EXPECT_NE(Problem(copy + "/SETKYTBL.EXE"), "");
  EXPECT_EQ(_lopen((copy + "/SETKYTBL.EXE").c_str(), OF_READ), HFILE_ERROR);
}

}  // namespace
