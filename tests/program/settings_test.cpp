#include "settings.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

std::string Ini(const char* name) { return test::ScratchDir(name) + "/kova.ini"; }

// A window position or switch goes in as the 16-bit number the platform
// reads back: a window left of the screen stays negative, CW_USEDEFAULT
// stays itself, and a value beyond 16 bits wraps as it will be read.
TEST(Settings, NumbersAreWrittenAsTheirSixteenBitValueAndReadBackSigned) {
  const std::string ini = Ini("settings_numbers");
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"}, {232, "232"}, {-4, "-4"}, {CW_USEDEFAULT, "-32768"}, {40000, "-25536"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(WriteSetting(kSettingViewerX, c.value, ini.c_str()));
    char text[16] = "";
    GetPrivateProfileString("Config", "AttrX", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(ReadSetting(kSettingViewerX, ini.c_str()), static_cast<int16_t>(c.value));
  }
}

// What a missing settings file gives, key by key, as the programs'
// settings are defined: the viewer's [Config], the filer's [KovaFiler].
TEST(Settings, EveryKeyHasItsDefinedSectionNameAndDefault) {
  const std::string ini = Ini("settings_defaults");
  const struct {
    SettingId id;
    const char* section;
    const char* key;
    int value;  // texts: empty
  } cases[] = {
      {kSettingViewerX, "Config", "AttrX", CW_USEDEFAULT},
      {kSettingViewerY, "Config", "AttrY", CW_USEDEFAULT},
      {kSettingViewerUseMenu, "Config", "UseMenu", 1},
      {kSettingViewerLastView, "Config", "LastView", 0},
      {kSettingViewerDocumentCheck, "Config", "DocumetCheck", 1},
      {kSettingViewerSkipSpace, "Config", "SkipSpace", 1},
      {kSettingViewerReplenish, "Config", "Replenish", 1},
      {kSettingViewerSlideInterval, "Config", "SlideInterval", 2000},
      {kSettingViewerStartZoom, "Config", "StartZoom", 0},
      {kSettingViewerAllTypes, "Config", "AllTypes", 0},
      {kSettingViewerAspectCorrection, "Config", "AspectCorrection", 1},
      {kSettingFilerX, "KovaFiler", "AttrX", CW_USEDEFAULT},
      {kSettingFilerY, "KovaFiler", "AttrY", CW_USEDEFAULT},
      {kSettingFilerWidth, "KovaFiler", "AttrW", CW_USEDEFAULT},
      {kSettingFilerHeight, "KovaFiler", "AttrH", CW_USEDEFAULT},
      {kSettingFilerLastView, "KovaFiler", "LastView", 0},
      {kSettingFilerSingleClick, "KovaFiler", "SingleClick", 0},
      {kSettingFilerBackRead, "KovaFiler", "BackRead", 0},
      {kSettingFilerDecoderPath, "KovaFiler", "DecKovaPath", 0},
      {kSettingFilerImageSize, "KovaFiler", "ImageSize", 2},
  };
  ASSERT_EQ(std::size(cases), static_cast<size_t>(kSettingCount));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_STREQ(Setting(c.id).section, c.section);
    EXPECT_STREQ(Setting(c.id).key, c.key);
    if (Setting(c.id).text) {
      char out[16] = "x";
      ReadSettingText(c.id, out, sizeof out, ini.c_str());
      EXPECT_STREQ(out, "");
    } else {
      EXPECT_EQ(ReadSetting(c.id, ini.c_str()), c.value);
    }
  }
}

// The range is what a dialog offers; a stored value outside it is read as
// it stands, and the two sections keep their own keys of the same name.
TEST(Settings, StoredValuesWinOverRangeAndSectionsStayApart) {
  const std::string ini = Ini("settings_stored");
  WritePrivateProfileString("KovaFiler", "ImageSize", "5", ini.c_str());
  EXPECT_EQ(ReadSetting(kSettingFilerImageSize, ini.c_str()), 5);
  ASSERT_TRUE(WriteSettingText(kSettingFilerLastView, "/p/*.pi", ini.c_str()));
  ASSERT_TRUE(WriteSetting(kSettingFilerX, 40, ini.c_str()));
  char out[MAX_PATH_BYTES];
  ReadSettingText(kSettingViewerLastView, out, sizeof out, ini.c_str());
  EXPECT_STREQ(out, "");
  ReadSettingText(kSettingFilerLastView, out, sizeof out, ini.c_str());
  EXPECT_STREQ(out, "/p/*.pi");
  EXPECT_EQ(ReadSetting(kSettingViewerX, ini.c_str()), CW_USEDEFAULT);
  EXPECT_EQ(ReadSetting(kSettingFilerX, ini.c_str()), 40);
}

}  // namespace
