// Host text as the programs print it: what would act on a terminal, or is
// no UTF-8, shown as its bytes.
#include <gtest/gtest.h>

#include <string>

#include "host.h"

namespace {

TEST(TerminalText, ControlsAndStrayBytesAreEscapedTextStays) {
  const struct Case {
    const char* what;
    std::string text, shown;
  } cases[] = {
      {"plain", "a b/c.mag", "a b/c.mag"},
      {"two-, three- and four-byte characters", "\xC3\xA9\xE7\xB5\xB5\xF0\x9F\x98\x80",
       "\xC3\xA9\xE7\xB5\xB5\xF0\x9F\x98\x80"},
      {"escape, bell, line break, tab, DEL", "\x1B]0;x\x07\n\t\x7F", "\\x1b]0;x\\x07\\x0a\\x09\\x7f"},
      {"C1 control (CSI)", "\xC2\x9B" "2J\xC2\xA0", "\\xc2\\x9b" "2J\xC2\xA0"},
      {"stray continuation and lead bytes", "\x80\xFF\xC3", "\\x80\\xff\\xc3"},
      {"overlong and surrogate forms", "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80", "\\xc0\\xaf\\xe0\\x80\\xaf\\xed\\xa0\\x80"},
      {"a character cut short", std::string("\xE7\xB5", 2) + "x", "\\xe7\\xb5x"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::TerminalText(c.text), c.shown) << c.what;
}

}  // namespace
