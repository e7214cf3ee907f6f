/*
 * Checks the library's path and argument helpers, mostly through tables of input and expected
 * text. The helpers write into a caller's buffer of MAX_PATH_BYTES, and several also return the
 * result, so a call can sit directly inside a check. Paths mix DOS and Unix separators, and
 * literals are expected in CP932, where the second byte of a character can equal a backslash or a
 * letter. Only the folder test touches the disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "brisa.h"
#include "test_support.h"

namespace {

// The result is copied into the returned string while out still exists.
std::string Make(const char* path, const char* drive, const char* dir, const char* name,
                 const char* ext) {
  char out[MAX_PATH_BYTES];
  return MYMAKEPATH(out, path, drive, dir, name, ext);
}

}  // namespace

// For each part, nullptr keeps what path has, "" removes it and other text replaces it. Only the
// last dot starts the extension, so "a.b.mag" with an empty ext becomes "a.b".
TEST(MakePath, ReplacesComponentsAndKeepsCase) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"C:\\APPS\\VIEW.EXE", nullptr, nullptr, nullptr, ".ini", "C:\\APPS\\VIEW.ini"},
      {"C:\\A\\B.MAG", nullptr, nullptr, nullptr, ".pi", "C:\\A\\B.pi"},
      {"C:\\A\\B.MAG", nullptr, nullptr, "", "", "C:\\A\\"},
      {"/home/Pics/PICT.MAG", nullptr, nullptr, nullptr, nullptr, "/home/Pics/PICT.MAG"},
      {"/home/pics/a.b.mag", nullptr, nullptr, nullptr, "", "/home/pics/a.b"},
      {"/home/pics/a.mag", "", "", nullptr, nullptr, "a.mag"},
      {"/p/x.mag", nullptr, "/q", nullptr, "pi", "/q/x.pi"},       // separator and dot added
      {"/p/x.mag", nullptr, nullptr, nullptr, "", "/p/x"},
      {"/p/.hidden", nullptr, nullptr, nullptr, "", "/p/.hidden"},  // a leading dot is the name
      {"/P/README", nullptr, nullptr, nullptr, ".TXT", "/P/README.TXT"},
      {"/p/Pic.MAG", nullptr, nullptr, "PIC", nullptr, "/p/PIC.MAG"},
      {nullptr, nullptr, "/d/", "n", ".e", "/d/n.e"},
  };
  // A null path is a valid case, but must not be streamed as a C string, hence the "null" text.
  for (const Case& c : cases)
    EXPECT_EQ(Make(c.path, c.drive, c.dir, c.name, c.ext), c.expected) << (c.path ? c.path : "null");
}

TEST(MakePath, TrailByteBackslashIsNotASeparator) {
  // "表" is 0x95 0x5C in CP932: its trail byte is a backslash.
  std::string dir = "/pics/表";
  // Guards the test itself: "/pics/" fills bytes 0 to 5, so the trail byte is byte 7. In a UTF-8
  // build it would differ and the checks below would prove nothing.
  ASSERT_EQ(static_cast<unsigned char>(dir[7]), 0x5C);
  // The directory does not end in a separator, so one is added; the name
  // part is split after the real separator only.
  EXPECT_EQ(Make("/x/a.mag", nullptr, dir.c_str(), nullptr, nullptr), "/pics/表/a.mag");
  // Splitting at the trail byte would leave ".MAG" as the name, whose leading dot is no extension,
  // and ".pi" would be appended to it.
  EXPECT_EQ(Make("/pics/表.MAG", nullptr, nullptr, nullptr, ".pi"), "/pics/表.pi");
  EXPECT_EQ(Make("/pics/表.MAG", nullptr, nullptr, "", ""), "/pics/");
  // A double-byte character whose trail byte is an upper-case letter stays.
  std::string kana = "/ア";  // 0x83 0x41
  EXPECT_EQ(Make(kana.c_str(), nullptr, nullptr, nullptr, ".MAG"), kana + ".MAG");
}

TEST(MakePath, OverlongResultIsRefusedCleanly) {
  std::string longDir(MAX_PATH_BYTES, 'a');
  char out[MAX_PATH_BYTES];
  // A non-empty start shows that the refusal really empties the buffer.
  out[0] = 'x';
  MYMAKEPATH(out, "/p/x.mag", nullptr, longDir.c_str(), nullptr, nullptr);
  EXPECT_STREQ(out, "");
}

TEST(RegulatePath, DropsOneTrailingSeparatorExceptAtTheRoot) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a:\\", "a:\\"}, {"a:\\DIR\\", "a:\\DIR"}, {"/", "/"},
               {"/home/Pics/", "/home/Pics"}, {"/home/pics", "/home/pics"}};
  for (const Case& c : cases) {
    char path[MAX_PATH_BYTES];
    EXPECT_STREQ(MYREGULATEPATH(path, c.in), c.out) << c.in;
  }
  // With nullptr as the source, the path already in the buffer is adjusted in place.
  char table[MAX_PATH_BYTES] = "/表";  // the trail backslash stays
  EXPECT_STREQ(MYREGULATEPATH(table, nullptr), "/表");
}

TEST(DropDotParts, LeavesOutDotPartsAndRepeatedSlashesOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/p/./a//b.mag", "/p/a/b.mag"}, {"/././/a.mag", "/a.mag"}, {"./a.mag", "a.mag"},
      {"/p/../a.mag", "/p/../a.mag"},  // ".." could lead elsewhere through a link
      {"/p/.hidden/a.mag", "/p/.hidden/a.mag"}, {"/p/dir/", "/p/dir"}, {"/", "/"},
      {"", ""}, {"/表/./a.mag", "/表/a.mag"},
  };
  for (const Case& c : cases) {
    char path[MAX_PATH_BYTES];
    // The function edits its argument, so it gets a writable copy of the literal.
    lstrcpy(path, c.in);
    EXPECT_STREQ(MYDROPDOTPARTS(path), c.out) << c.in;
  }
}

TEST(IsFolder, FoldersOnlyNotFilesNorMissingPaths) {
  const std::string dir = test::ScratchDir("is-folder");
  test::WriteBytes(dir + "/a.mag", test::Bytes{1});
  EXPECT_EQ(MYISFOLDER(dir.c_str()), 1);
  EXPECT_EQ(MYISFOLDER((dir + "/").c_str()), 1);
  EXPECT_EQ(MYISFOLDER((dir + "/a.mag").c_str()), 0);
  EXPECT_EQ(MYISFOLDER((dir + "/none").c_str()), 0);
}

// Words count from 1, and the result is the first byte of the word, or 0 with an empty out when
// there is none. A run of blanks separates once; quotes are dropped but keep the blanks inside
// them.
TEST(GetArg, WordsQuotesAndBlanks) {
  char out[MAX_PATH_BYTES];
  EXPECT_EQ(MYGETARG(out, "one two", 2), 't');
  EXPECT_STREQ(out, "two");
  EXPECT_EQ(MYGETARG(out, "one two", 3), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(MYGETARG(out, "one  two", 2), 't');
  EXPECT_STREQ(out, "two");
  EXPECT_EQ(MYGETARG(out, "one two", 0), 0);
  EXPECT_EQ(MYGETARG(out, "-x \"/my pics/a.mag\" last", 2), '/');
  EXPECT_STREQ(out, "/my pics/a.mag");
  EXPECT_EQ(MYGETARG(out, "  ", 1), 0);
  std::string sjis = "画像.mag";
  // The first byte is above 0x7F, so it must come back as a positive value, not sign-extended from
  // char.
  EXPECT_EQ(MYGETARG(out, sjis.c_str(), 1), static_cast<unsigned char>(sjis[0]));
}
