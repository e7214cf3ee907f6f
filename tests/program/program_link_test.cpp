/*
 * Checks the forms a picture's path takes between programs: a command line naming a sibling
 * program, the text reduced to one absolute path, and a global memory block the receiver frees.
 * Refused or empty input must leave an empty string in the output buffer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "program_link.h"
#include "test_support.h"

namespace {

std::string PathOf(const std::string& text) {
  char out[MAX_PATH_BYTES];
  CommandLinePath(text.c_str(), out);
  return out;
}

TEST(HandOver, ACommandLineBecomesOneAbsolutePath) {
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string here = cwd;
  EXPECT_EQ(PathOf("/pic/a.mag"), "/pic/a.mag");
  EXPECT_EQ(PathOf("\"/my pics/a.mag\""), "/my pics/a.mag");
  EXPECT_EQ(PathOf("a.mag b.mag"), here + "/a.mag b.mag");  // one path, blank and all
  EXPECT_EQ(PathOf("\"pics/a.mag\""), here + "/pics/a.mag");
  EXPECT_EQ(PathOf(""), "");
  // The slash and MAX_PATH_BYTES letters overfill the buffer by one byte even before the
  // terminator.
  EXPECT_EQ(PathOf("/" + std::string(MAX_PATH_BYTES, 'x')), "");  // refused, not cut
}

TEST(HandOver, TheReceiverTakesThePathAndFreesTheBlock) {
  struct Case {
    test::Bytes bytes;
    const char* path;
  };
  const Case cases[] = {
      {{'"', '/', 'a', ' ', 'b', '"', 0}, "/a b"},
      {{'/', 'a', 0, 'z'}, "/a"},
      {{'/', 'a', 'b'}, "/ab"},  // no terminator: the block's size bounds it
      {{0}, ""},
  };
  for (const Case& c : cases) {
    HGLOBAL block = test::GlobalBlock(c.bytes);
    // The old text shows that even an empty result is written.
    char out[MAX_PATH_BYTES] = "old";
    TakeHandedOverPath(block, out);
    EXPECT_STREQ(out, c.path);
    EXPECT_EQ(GlobalSize(block), 0u);  // freed
  }
  char out[MAX_PATH_BYTES] = "old";
  TakeHandedOverPath(0, out);
  EXPECT_STREQ(out, "");
}

TEST(ProgramLink, TheOtherProgramStartsBesideOnAQuotedPath) {
  char out[64];
  EXPECT_EQ(ProgramCommandLine(out, sizeof out, "/opt/Kova/kova.ini", "kovafile", "/p/a b.mag"), 1);
  EXPECT_STREQ(out, "\"/opt/Kova/kovafile\" \"/p/a b.mag\"");
  // A quote inside the path would end the quoted argument early, so it is refused.
  EXPECT_EQ(ProgramCommandLine(out, sizeof out, "/opt/kova/kova.ini", "kova", "/p/a\"b.mag"), 0);
  EXPECT_STREQ(out, "");
  // The full line needs 16 + 1 + 10 characters and a terminator, 28 bytes against 24.
  char small[24];
  EXPECT_EQ(ProgramCommandLine(small, sizeof small, "/opt/kova/kova.ini", "kova", "/p/a.mag"), 0);
  EXPECT_STREQ(small, "");
}

}  // namespace
