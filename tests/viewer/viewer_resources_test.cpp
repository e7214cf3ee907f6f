#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dib_exchange.h"
#include "platform.h"
#include "viewer_resources.h"

namespace {

constexpr UINT kSeparator = 0;
constexpr UINT kPopup = 0xFFFF;  // what GetMenuItemID answers for a popup

struct Item {
  UINT id;
  const char* text;
};

const std::vector<Item> kBar = {{kPopup, "&F/ﾌｧｲﾙ"}, {kPopup, "&E/編集"}, {kPopup, "&H/ﾍﾙﾌﾟ"}};
const std::vector<Item> kFile = {
    {101, "&O/オープン..."},    {102, "&S/セーブ..."},     {121, "&L/画像一覧"},
    {kSeparator, ""},           {119, "&T/リストの先頭へ"}, {116, "&P/前画像表示"},
    {117, "&N/次画像表示"},     {118, "&C/連続表示"},      {kSeparator, ""},
    {kPopup, "&E/環境設定"},    {103, "&X/終了"},
};
const std::vector<Item> kSettings = {{150, "Kova設定"}, {151, "一覧表示設定"}};
const std::vector<Item> kEdit = {
    {104, "&C/コピー"},          {140, "&S/コピー(空白スキップ)"}, {105, "&P/ペースト"},
    {kSeparator, ""},            {120, "&I/画像の情報..."},        {kPopup, "&O/特殊な読み込み"},
    {113, "&F/フルスクリーン表示"}, {115, "&Z/フルスクリーン拡大"},
};
const std::vector<Item> kSpecialLoad = {
    {123, "&O/合成して読む..."}, {122, "&P/パレットを読む..."}, {124, "&T/上方に接続..."},
    {125, "&B/下方   〃"},       {126, "&L/左側   〃"},         {127, "&R/右側   〃"},
};
const std::vector<Item> kHelp = {{145, "&I/目次"}, {kSeparator, ""}, {106, "&A/バージョン情報..."}};

bool Grayed(UINT id) { return id >= 124 && id <= 127; }

// Every position of menu: id, text and state flags.
void ExpectItems(HMENU menu, const std::vector<Item>& expected) {
  ASSERT_NE(menu, 0);
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const Item& want = expected[i];
    int position = static_cast<int>(i);
    SCOPED_TRACE("position " + std::to_string(i));
    EXPECT_EQ(GetMenuItemID(menu, position), want.id);
    char text[64] = "?";
    GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, want.text);
    // A popup's state holds its item count in the high byte.
    int state = GetMenuState(menu, position, MF_BYPOSITION);
    HMENU sub = GetSubMenu(menu, position);
    EXPECT_EQ(sub != 0, want.id == kPopup);
    EXPECT_EQ((state & MF_POPUP) != 0, want.id == kPopup);
    if (sub)
      EXPECT_EQ(state >> 8, GetMenuItemCount(sub));
    else
      EXPECT_EQ((state & MF_SEPARATOR) != 0, want.id == kSeparator);
    EXPECT_EQ((state & MF_GRAYED) != 0, Grayed(want.id));
  }
}

class ViewerResourceTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramResources();
    RegisterResources(ViewerResources());
  }
  void TearDown() override { RegisterResources(saved_); }
  ResourceTable saved_;
};

// The toolbar bitmap's bytes, through the resource calls a program uses.
std::vector<BYTE> ToolbarBytes() {
  HINSTANCE self = GetProgramInstance();
  HRSRC found = FindResource(self, "DIB_TOOL", "DIBITMAP");
  if (!found) return {};
  HGLOBAL loaded = LoadResource(self, found);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(loaded));
  std::vector<BYTE> copy(bytes, bytes + SizeofResource(self, found));
  UnlockResource(loaded);
  FreeResource(loaded);
  return copy;
}

uint32_t LE(const std::vector<BYTE>& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

}  // namespace

TEST_F(ViewerResourceTable, MenuHasEveryItemInPlace) {
  HMENU bar = LoadMenu(GetProgramInstance(), "MENU_00000");
  ExpectItems(bar, kBar);
  ExpectItems(GetSubMenu(bar, 0), kFile);
  ExpectItems(GetSubMenu(GetSubMenu(bar, 0), 9), kSettings);
  ExpectItems(GetSubMenu(bar, 1), kEdit);
  ExpectItems(GetSubMenu(GetSubMenu(bar, 1), 5), kSpecialLoad);
  ExpectItems(GetSubMenu(bar, 2), kHelp);
  DestroyMenu(bar);
}

TEST_F(ViewerResourceTable, NestedCommandsReachableFromTheBar) {
  HMENU bar = LoadMenu(GetProgramInstance(), "MENU_00000");
  ASSERT_NE(bar, 0);
  for (UINT id : {150u, 151u, 122u, 123u, 124u, 127u, 106u}) {
    SCOPED_TRACE(id);
    int state = GetMenuState(bar, id, MF_BYCOMMAND);
    ASSERT_NE(state, -1);
    EXPECT_EQ((state & MF_GRAYED) != 0, Grayed(id));
  }
  DestroyMenu(bar);
}

TEST_F(ViewerResourceTable, IconIsAPictureWithTransparentCorners) {
  EXPECT_NE(LoadIcon(GetProgramInstance(), "ICON_00000"), 0);
  const ResourceTable& table = ViewerResources();
  ASSERT_EQ(table.icons.size(), 1u);
  const PictureResource& icon = table.icons[0];
  EXPECT_STREQ(icon.name, "ICON_00000");
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  for (int at : {0, 31, 31 * 32, 32 * 32 - 1}) EXPECT_EQ(icon.pixels[at] >> 24, 0u) << at;
  EXPECT_EQ(icon.pixels[16 * 32 + 16] >> 24, 0xFFu);
}

TEST_F(ViewerResourceTable, ToolbarIsAFourBitBmpFileOfElevenCells) {
  std::vector<BYTE> bmp = ToolbarBytes();
  ASSERT_GE(bmp.size(), 14u + 40u + 64u);
  // File header: "BM", the file's size, the pixels after 16 colour entries.
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(LE(bmp, 2, 4), bmp.size());
  EXPECT_EQ(LE(bmp, 10, 4), 14u + 40u + 64u);
  // Info header: 198 x 15 bottom-up, one plane, 4 bits, uncompressed, 16 colours.
  EXPECT_EQ(LE(bmp, 14, 4), 40u);
  EXPECT_EQ(LE(bmp, 18, 4), 198u);
  EXPECT_EQ(LE(bmp, 22, 4), 15u);
  EXPECT_EQ(LE(bmp, 26, 2), 1u);
  EXPECT_EQ(LE(bmp, 28, 2), 4u);
  EXPECT_EQ(LE(bmp, 30, 4), static_cast<uint32_t>(BI_RGB));
  EXPECT_EQ(LE(bmp, 46, 4), 16u);
  EXPECT_EQ(bmp.size(), 14u + 40u + 64u + 100u * 15u);  // rows of 99 bytes padded to 100

  // The packed DIB after the file header reads as any BMP does.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bmp.size() - 14));
  ASSERT_NE(dib, 0);
  std::memcpy(GlobalLock(dib), bmp.data() + 14, bmp.size() - 14);
  GlobalUnlock(dib);
  HDC dc = WinGCreateDC();
  DibImage image{};
  ASSERT_EQ(DibImageFromPackedDib(dib, dc, &image), 1);
  GlobalFree(dib);
  ASSERT_EQ(image.width, 198);
  ASSERT_EQ(image.height, 15);

  // Unused cells are all the transparent face; each used cell draws something.
  constexpr BYTE kFace = 13;
  for (int cell = 0; cell < 11; ++cell) {
    int drawn = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 18 * cell; x < 18 * cell + 18; ++x)
        drawn += image.bits[y * image.stride + x] != kFace;
    SCOPED_TRACE(cell);
    if (cell == 1 || cell == 4 || cell == 10)
      EXPECT_EQ(drawn, 0);
    else
      EXPECT_GT(drawn, 20);
  }
  ReleaseDibImage(&image);
  DeleteDC(dc);
}
