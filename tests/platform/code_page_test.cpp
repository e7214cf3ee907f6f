#include <gtest/gtest.h>

#include <string>

#include "host.h"

// Both directions: ASCII (with the backslash and the tilde CP932 keeps as
// they are) goes through unchanged, double-byte characters are converted,
// text that is not of its code page is refused and leaves out alone.
TEST(CodePage, AsciiUnchangedDoubleBytesConvertedBadTextRefused) {
  struct Case {
    std::string cp932;
    std::string utf8;
  } both[] = {
      {"", ""},
      {"a/b\\c~d.MAG", "a/b\\c~d.MAG"},
      {std::string("\x01\x7F", 2), std::string("\x01\x7F", 2)},
      {"\x83\x41/\x95\x5C.pi", "\xE3\x82\xA2/\xE8\xA1\xA8.pi"},  // ア/表.pi
  };
  for (const Case& c : both) {
    std::string out = "old";
    EXPECT_TRUE(host::Utf8FromCp932(c.cp932, out));
    EXPECT_EQ(out, c.utf8);
    out = "old";
    EXPECT_TRUE(host::Cp932FromUtf8(c.utf8, out));
    EXPECT_EQ(out, c.cp932);
  }
  std::string out = "old";
  EXPECT_FALSE(host::Utf8FromCp932("ab\x83", out));  // a lead byte without its trail byte
  EXPECT_EQ(out, "old");
  EXPECT_FALSE(host::Cp932FromUtf8("ab\xE3\x82", out));  // a cut sequence
  EXPECT_EQ(out, "old");
}
