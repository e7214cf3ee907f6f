#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "command_table.h"
#include "dib_exchange.h"
#include "platform.h"
#include "toolbar.h"
#include "viewer_resources.h"

namespace {

// The "connect" items are grayed in the resource and never enabled.
bool Grayed(UINT id) { return id >= kCmdConnectTop && id <= kCmdConnectRight; }

// Calls visit for menu and for every popup below it.
void ForEachMenu(HMENU menu, const std::function<void(HMENU)>& visit) {
  visit(menu);
  for (int p = 0; p < GetMenuItemCount(menu); ++p)
    if (HMENU sub = GetSubMenu(menu, p)) ForEachMenu(sub, visit);
}

// The ids of menu's own command items (no popups, no separators).
std::vector<UINT> CommandsOf(HMENU menu) {
  std::vector<UINT> ids;
  for (int p = 0; p < GetMenuItemCount(menu); ++p)
    if (!GetSubMenu(menu, p) && !(GetMenuState(menu, p, MF_BYPOSITION) & MF_SEPARATOR))
      ids.push_back(GetMenuItemID(menu, p));
  return ids;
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

// Every command of the menu and the toolbar is carried out by the main
// window, and every command it carries out can be chosen from the menu or,
// for scrolling, with a key.
TEST_F(ViewerResourceTable, EveryCommandOfTheMenuReachesAnOperation) {
  HMENU bar = LoadMenu(GetProgramInstance(), "MENU_00000");
  ASSERT_NE(bar, 0);
  std::set<UINT> inMenu;
  ForEachMenu(bar, [&](HMENU menu) {
    for (UINT id : CommandsOf(menu)) {
      EXPECT_NE(FindCommand(id), nullptr) << id;
      EXPECT_EQ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0, Grayed(id)) << id;
      EXPECT_TRUE(inMenu.insert(id).second) << id << " twice";
    }
  });
  for (const ToolButton& button : kToolButtons) {
    if (button.command == kToolSeparator) continue;
    EXPECT_NE(FindCommand(button.command), nullptr) << button.command;
  }
  std::set<UINT> keyed;
  for (const ACCEL& key : ViewerResources().accelerators[0].keys) keyed.insert(key.cmd);
  for (const CommandBinding& command : CommandBindings())
    EXPECT_TRUE(inMenu.count(command.id) || keyed.count(command.id))
        << command.id << " neither in the menu nor on a key";
  DestroyMenu(bar);
}

// Within one menu each mnemonic letter (after '&') leads to one item only.
TEST_F(ViewerResourceTable, MnemonicsAreUniqueWithinEachMenu) {
  HMENU bar = LoadMenu(GetProgramInstance(), "MENU_00000");
  ASSERT_NE(bar, 0);
  int menus = 0;
  ForEachMenu(bar, [&](HMENU menu) {
    ++menus;
    std::set<char> letters;
    for (int p = 0; p < GetMenuItemCount(menu); ++p) {
      char text[64] = "";
      GetMenuString(menu, p, text, sizeof text, MF_BYPOSITION);
      const char* mark = std::strchr(text, '&');
      if (!mark || !mark[1]) continue;
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(mark[1])));
      EXPECT_TRUE(letters.insert(letter).second) << "&" << letter << " twice: " << text;
    }
  });
  EXPECT_EQ(menus, 7);  // the bar, its four menus, the settings and special-open popups
  DestroyMenu(bar);
}

TEST_F(ViewerResourceTable, NestedCommandsReachableFromTheBar) {
  HMENU bar = LoadMenu(GetProgramInstance(), "MENU_00000");
  ASSERT_NE(bar, 0);
  for (UINT id : {kCmdViewerSettings, kCmdFilerSettings, kCmdLoadPalette, kCmdCombine,
                  kCmdConnectTop, kCmdConnectRight, kCmdAbout}) {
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
