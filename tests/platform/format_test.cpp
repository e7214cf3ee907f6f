/*
 * Checks that wsprintf and wvsprintf produce Win16-style text: 16-bit numbers unless 'l' is given,
 * CP932 bytes copied as they are, and output bounded by kFormatBufferBytes. Most cases run through
 * ExpectFormat, which compares both the text and the returned length. The cut-off test calls
 * wsprintf directly on a larger buffer with a guard area, and CallThroughVaList covers the va_list
 * entry point.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel.h"

namespace {

// The arguments go on through C varargs, so their types must match the format: LONG or DWORD for
// 'l' conversions, int for the rest. The expected return value leaves out the terminator.
template <typename... Args>
void ExpectFormat(const char* expected, const char* format, Args... args) {
  char out[kFormatBufferBytes];
  int n = wsprintf(out, format, args...);
  EXPECT_EQ(std::string(out), expected) << "format \"" << format << "\"";
  EXPECT_EQ(n, static_cast<int>(std::strlen(expected))) << "format \"" << format << "\"";
}

int CallThroughVaList(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}

}  // namespace

TEST(Format, Conversions) {
  ExpectFormat("ab|(null)", "%s|%s", "ab", static_cast<const char*>(nullptr));
  ExpectFormat("[x]", "[%c]", 'x');
  ExpectFormat("-5 32767 0", "%d %i %u", -5, 32767, 0);
  ExpectFormat("ff 0a BEEF", "%x %02x %X", 255, 10, 0xBEEF);
  ExpectFormat("100%", "100%%");
  ExpectFormat("画像 表.mag", "画像 %s", "表.mag");  // CP932 bytes pass unchanged
}

TEST(Format, NumbersWithoutLAreSixteenBitsWithLThirtyTwo) {
  // Only the low 16 bits count, read as signed: 40000 - 65536 = -25536.
  ExpectFormat("-25536", "%i", 40000);
  ExpectFormat("7", "%d", 65536 + 7);
  ExpectFormat("65535 ffff FFFF", "%u %x %X", -1, -1, -1);
  ExpectFormat("-32768", "%i", 32768);  // CW_USEDEFAULT
  ExpectFormat("40000 -100000", "%li %ld", LONG{40000}, LONG{-100000});
  ExpectFormat("-2147483648", "%li", LONG{INT32_MIN});
  ExpectFormat("4294967295", "%lu", DWORD{0xFFFFFFFF});
  ExpectFormat("deadbeef DEADBEEF", "%lx %lX", DWORD{0xDEADBEEF}, DWORD{0xDEADBEEF});
  ExpectFormat("00abc 12345678", "%05lx %05lx", DWORD{0xABC}, DWORD{0x12345678});
}

TEST(Format, WidthsAndFlags) {
  ExpectFormat("  7|007", "%3i|%03i", 7, 7);
  ExpectFormat("12345", "%2i", 12345);  // a narrow field does not cut
  ExpectFormat("name                |", "%-20s|", "name");
  ExpectFormat("   ab", "%5s", "ab");
  ExpectFormat("   ab", "%05s", "ab");  // zeros pad numbers only
  // Zero padding goes between the sign and the digits, and the sign counts towards the width of 5.
  ExpectFormat("-0042|  -42|-42  |", "%05i|%5i|%-5i|", -42, -42, -42);
  ExpectFormat("3    |3    |", "%-05i|%0-5i|", 3, 3);  // '-' wins over '0'
  ExpectFormat("    z|z    |", "%5c|%-5c|", 'z', 'z');
  ExpectFormat("ab|x   |", "%.2s|%-4.1s|", "abcdef", "xyz");
}

TEST(Format, BadFormatsStayInsideTheFormat) {
  ExpectFormat("abc", "abc%");
  ExpectFormat("", "%l");
  ExpectFormat("", "%-05");
  ExpectFormat("q1", "%q%i", 1);  // an unknown letter is copied, takes no argument
  ExpectFormat("", static_cast<const char*>(nullptr));
  EXPECT_EQ(wsprintf(nullptr, "abc"), 0);
}

TEST(Format, OutputIsCutAt1024BytesWithTheTerminator) {
  constexpr int kGuard = 64;
  char out[kFormatBufferBytes + kGuard];
  std::string longText(2000, 'a');
  struct Case {
    const char* format;
    const char* arg;
  } cases[] = {{"%s", longText.c_str()},
               {"%-2000s", "x"},
               {"%2000s", "x"},
               {"%999999999999i", nullptr},  // a huge width neither overflows nor overruns
               {"0123456789%s%s", longText.c_str()}};
  for (const Case& c : cases) {
    // The fill makes any byte written past the buffer show up in the guard area.
    std::memset(out, 0x55, sizeof out);
    // The argument is passed twice because the last format has two %s; the others ignore the extra
    // one. A null arg marks the numeric format, which gets an int instead.
    int n = c.arg ? wsprintf(out, c.format, c.arg, c.arg) : wsprintf(out, c.format, 5);
    EXPECT_EQ(n, kFormatBufferBytes - 1) << c.format;
    EXPECT_EQ(out[kFormatBufferBytes - 1], 0) << c.format;
    for (int i = kFormatBufferBytes; i < kFormatBufferBytes + kGuard; ++i)
      ASSERT_EQ(out[i], 0x55) << c.format << " wrote byte " << i;
  }
  // Just fitting: 1023 bytes are stored whole.
  EXPECT_EQ(wsprintf(out, "%s", std::string(1023, 'b').c_str()), 1023);
}

TEST(Format, VaListForm) {
  char out[kFormatBufferBytes];
  // 0x1FFFF loses its high bits and prints as ffff, while the 'l' keeps -70000 whole.
  EXPECT_EQ(CallThroughVaList(out, "%s=%li/%x", "k", LONG{-70000}, 0x1FFFF), 13);
  EXPECT_EQ(std::string(out), "k=-70000/ffff");
}
