#include "setting_number.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// A window position or switch goes in as the 16-bit number the platform
// reads back: a window left of the screen stays negative, CW_USEDEFAULT
// stays itself, and a value beyond 16 bits wraps as it will be read.
TEST(SettingNumber, WritesTheSixteenBitValueAsDecimalText) {
  const std::string ini = test::ScratchDir("setting_number") + "/kova.ini";
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"}, {232, "232"}, {-4, "-4"}, {CW_USEDEFAULT, "-32768"}, {40000, "-25536"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(WriteSettingNumber("Config", "AttrX", c.value, ini.c_str()));
    char text[16] = "";
    GetPrivateProfileString("Config", "AttrX", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(static_cast<int16_t>(GetPrivateProfileInt("Config", "AttrX", 7, ini.c_str())),
              static_cast<int16_t>(c.value));
  }
}

}  // namespace
