// Resources by type (writable copies) and bitmaps from whole BMP files, and
// the help requests of the recording help host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform.h"
#include "resources.h"
#include "test_support.h"
#include "user/headless_desktop.h"

namespace {

using test::Bytes;

// A BI_RGB BMP file of width x height with the given rows, bottom row
// first, each padded to 4 bytes by the caller.
Bytes BmpFile(int width, int height, int bits, const Bytes& colors, const Bytes& rows) {
  Bytes b = {'B', 'M'};
  uint32_t offBits = 14 + 40 + static_cast<uint32_t>(colors.size());
  test::PutLE32(b, offBits + static_cast<uint32_t>(rows.size()));
  test::PutLE32(b, 0);
  test::PutLE32(b, offBits);
  test::PutLE32(b, 40);
  test::PutLE32(b, static_cast<uint32_t>(width));
  test::PutLE32(b, static_cast<uint32_t>(height));
  test::PutLE16(b, 1);
  test::PutLE16(b, static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) test::PutLE32(b, i == 4 ? static_cast<uint32_t>(colors.size() / 4) : 0);
  b.insert(b.end(), colors.begin(), colors.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Two colours (blue, red), 2 x 2: bottom row 0 1, top row 1 0.
const Bytes kIndexed = BmpFile(2, 2, 8, {255, 0, 0, 0, 0, 0, 255, 0}, {0, 1, 0, 0, 1, 0, 0, 0});
// 2 x 2 true colour: bottom row green, white; top row red, black.
const Bytes kTrueColour =
    BmpFile(2, 2, 24, {}, {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0});
const Bytes kToolBytes = {1, 2, 3, 4, 5};
Bytes gShortBmp(kIndexed.begin(), kIndexed.end() - 3);  // rows cut short

class ResourcesByType : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramResources();
    static CustomResource custom[] = {
        {"DIB_TOOL", "DIBITMAP", kToolBytes.data(), kToolBytes.size()},
        {"PAL8", "BITMAP", kIndexed.data(), kIndexed.size()},
        {"RGB24", "BITMAP", kTrueColour.data(), kTrueColour.size()},
        {"SHORT", "BITMAP", gShortBmp.data(), gShortBmp.size()},
        {"NOTBMP", "BITMAP", kToolBytes.data(), kToolBytes.size()},
    };
    RegisterResources({.custom = custom});
  }
  void TearDown() override { RegisterResources(saved_); }
  ResourceTable saved_;
};

TEST_F(ResourcesByType, FoundByNameAndTypeAndWritable) {
  HINSTANCE self = GetProgramInstance();
  EXPECT_EQ(FindResource(self, "DIB_TOOL", "BITMAP"), 0);  // the type counts
  EXPECT_EQ(FindResource(self, "NONE", "DIBITMAP"), 0);
  EXPECT_EQ(FindResource(self, nullptr, "DIBITMAP"), 0);
  HRSRC found = FindResource(self, "dib_tool", "DIBitmap");
  ASSERT_NE(found, 0);
  EXPECT_EQ(SizeofResource(self, found), kToolBytes.size());

  HGLOBAL loaded = LoadResource(self, found);
  ASSERT_NE(loaded, 0);
  BYTE* bytes = static_cast<BYTE*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::memcmp(bytes, kToolBytes.data(), kToolBytes.size()), 0);
  bytes[3] = 0xEE;  // the toolbar writes its face colour into the table
  EXPECT_EQ(static_cast<BYTE*>(LockResource(loaded))[3], 0xEE);
  EXPECT_TRUE(UnlockResource(loaded));
  EXPECT_FALSE(UnlockResource(loaded));
  EXPECT_FALSE(UnlockResource(loaded));  // not locked any more
  EXPECT_EQ(kToolBytes[3], 4);           // the program's own bytes are untouched
  EXPECT_FALSE(FreeResource(loaded));
  EXPECT_TRUE(FreeResource(loaded));  // freed already
  EXPECT_EQ(LockResource(loaded), nullptr);
  EXPECT_EQ(LoadResource(self, 0), 0);
  EXPECT_EQ(LoadResource(self, 99), 0);
}

TEST_F(ResourcesByType, LoadBitmapKeepsIndexesOf8BitPictures) {
  HBITMAP bitmap = LoadBitmap(GetProgramInstance(), "PAL8");
  ASSERT_NE(bitmap, 0);
  BITMAP info;
  ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 8);
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  RGBQUAD table[2];
  ASSERT_EQ(WinGGetDIBColorTable(dc, 0, 2, table), 2u);
  EXPECT_EQ(table[1].rgbRed, 255);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));  // top row: 1 0
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));  // bottom row: 0 1
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(ResourcesByType, LoadBitmapMakesTrueColourPictures32Bit) {
  HBITMAP bitmap = LoadBitmap(GetProgramInstance(), "RGB24");
  ASSERT_NE(bitmap, 0);
  BITMAP info;
  ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmBitsPixel, 32);
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(ResourcesByType, LoadBitmapRefusesDamagedAndMissingPictures) {
  for (const char* name : {"SHORT", "NOTBMP", "DIB_TOOL", "MISSING"})
    EXPECT_EQ(LoadBitmap(GetProgramInstance(), name), 0) << name;
}

// Header fields that must be refused, each changed in a sound file.
TEST(LoadBitmapHeader, RefusesUnsoundFields) {
  struct Case {
    size_t offset;
    uint32_t value;
    int bytes;
  } cases[] = {
      {10, 0xFFFFFF00u, 4},  // pixels beyond the file
      {14, 12, 4},           // header too small
      {14, 0x7FFFFFF0u, 4},  // header beyond the file
      {18, 0, 4},            // width 0
      {22, 0, 4},            // height 0
      {26, 2, 2},            // planes
      {28, 16, 2},           // bits
      {30, 1, 4},            // compressed
      {46, 257, 4},          // more colours than 8 bits hold
  };
  ResourceTable saved = ProgramResources();
  for (const Case& c : cases) {
    Bytes file = kIndexed;
    for (int i = 0; i < c.bytes; ++i) file[c.offset + i] = static_cast<BYTE>(c.value >> (8 * i));
    CustomResource custom[] = {{"B", "BITMAP", file.data(), file.size()}};
    RegisterResources({.custom = custom});
    EXPECT_EQ(LoadBitmap(0, "B"), 0) << "offset " << c.offset;
  }
  RegisterResources(saved);
}

TEST(WinHelpRecorded, IndexContextAndQuit) {
  std::string dir = test::ScratchDir("winhelp_recorded");
  test::WriteBytes(dir + "/kova.hlp", {'<', 'p', '>'});
  const user::HelpRequest& last = user::LastHelpRequest();
  int shows = last.shows;
  // The file is found without regard to case.
  EXPECT_TRUE(WinHelp(0, (dir + "/KOVA.HLP").c_str(), HELP_CONTEXT, 200));
  EXPECT_EQ(last.shows, shows + 1);
  EXPECT_EQ(std::string(last.hostPath), dir + "/kova.hlp");
  EXPECT_STREQ(last.anchor, "200");
  EXPECT_TRUE(WinHelp(0, (dir + "/kova.hlp").c_str(), HELP_INDEX, 0));
  EXPECT_STREQ(last.anchor, "");
  int closes = last.closes;
  EXPECT_TRUE(WinHelp(0, nullptr, HELP_QUIT, 0));
  EXPECT_EQ(last.closes, closes + 1);
  // A missing file and an unknown command ask nothing of the host.
  EXPECT_FALSE(WinHelp(0, (dir + "/none.hlp").c_str(), HELP_INDEX, 0));
  EXPECT_FALSE(WinHelp(0, (dir + "/kova.hlp").c_str(), 0x99, 0));
  EXPECT_EQ(last.shows, shows + 2);
}

}  // namespace
