#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel.h"

// Double-byte characters whose trail bytes look like ASCII: ア is 83 41
// ('A'), ヂ is 83 61 ('a'), 表 is 95 5C ('\').
TEST(Strings, FixtureCharactersHaveAsciiTrailBytes) {
  EXPECT_EQ(std::string("ア"), "\x83\x41");
  EXPECT_EQ(std::string("ヂ"), "\x83\x61");
  EXPECT_EQ(std::string("表"), "\x95\x5C");
}

TEST(Strings, CaseChangesLeaveDoubleByteCharactersAlone) {
  char lower[] = "ABアZ表Q";
  EXPECT_EQ(AnsiLower(lower), lower);
  EXPECT_EQ(std::string(lower), "abアz表q");
  char upper[] = "abヂz表q";
  EXPECT_EQ(AnsiUpper(upper), upper);
  EXPECT_EQ(std::string(upper), "ABヂZ表Q");
  // A lead byte just before the end is a character of its own.
  char cut[] = "a\x83";
  AnsiUpper(cut);
  EXPECT_EQ(std::string(cut), "A\x83");
  EXPECT_EQ(AnsiLower(nullptr), nullptr);
}

TEST(Strings, LeadBytesAndStepping) {
  struct Case {
    BYTE c;
    bool lead;
  } cases[] = {{'A', false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
               {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}, {0xFF, false}};
  for (const Case& c : cases) EXPECT_EQ(IsDBCSLeadByte(c.c) != 0, c.lead) << int(c.c);

  const char* path = "表\\x";
  EXPECT_EQ(AnsiNext(path), path + 2);  // the trail 5C is not a separator
  EXPECT_EQ(AnsiNext(path + 2), path + 3);
  const char* cut = "\x95";
  EXPECT_EQ(AnsiNext(cut), cut + 1);  // never past the terminator
  EXPECT_EQ(AnsiNext(cut + 1), cut + 1);
}

TEST(Strings, ComparisonIsUnsignedByteOrderAndCaseBlindOnlyForAscii) {
  struct Case {
    const char* a;
    const char* b;
    int cmp;   // sign of lstrcmp
    int cmpi;  // sign of lstrcmpi
  } cases[] = {
      {"abc", "abc", 0, 0},
      {"ABC", "abc", -1, 0},
      {"a", "B", 1, -1},       // 'a' > 'B' as bytes, 'a' < 'b' without case
      {"ab", "a", 1, 1},
      {"", "a", -1, -1},
      {"z", "\x81\x40", -1, -1},  // unsigned: lead bytes sort after ASCII
      {"ア", "ヂ", -1, -1},        // trail 'A' and 'a' are different characters
      {"xア", "Xア", 1, 0},
      {"表A", "表a", -1, 0},       // after a double-byte character, folding resumes
  };
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.cmp) << c.a << " / " << c.b;
    EXPECT_EQ(sign(lstrcmp(c.b, c.a)), -c.cmp) << c.b << " / " << c.a;
    EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.cmpi) << c.a << " / " << c.b;
    EXPECT_EQ(sign(lstrcmpi(c.b, c.a)), -c.cmpi) << c.b << " / " << c.a;
  }
}

TEST(Strings, CopyConcatenateAndLength) {
  char buf[16] = "ab";
  EXPECT_EQ(lstrcat(buf, "表c"), buf);
  EXPECT_EQ(std::string(buf), "ab表c");
  EXPECT_EQ(lstrlen(buf), 5);  // bytes, not characters
  EXPECT_EQ(lstrcpy(buf, "x"), buf);
  EXPECT_EQ(std::string(buf), "x");
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcpy(buf, nullptr), nullptr);
  EXPECT_EQ(lstrcat(nullptr, "a"), nullptr);
  EXPECT_EQ(std::string(buf), "x");
}

TEST(Strings, BoundedCopyNeverCutsADoubleByteCharacter) {
  struct Case {
    const char* src;
    int size;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 4, "abc"},
      {"ab", 10, "ab"},
      {"a表", 3, "a"},   // the character needs two more bytes than fit
      {"a表", 4, "a表"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(lstrcpyn(buf, c.src, c.size), buf);
    EXPECT_EQ(std::string(buf), c.expected) << c.src << " / " << c.size;
  }
  EXPECT_EQ(lstrcpyn(nullptr, "a", 4), nullptr);
}
