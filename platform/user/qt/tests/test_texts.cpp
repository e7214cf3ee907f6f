/*
 * Builds the test menus and cursor as constant tables and ties them together in kResources, next
 * to the texts and face names. Menus are declared from the innermost popup outwards, because a
 * popup entry refers to the array of its items. The tables hold references to one another, so they
 * are static data and not temporaries.
 */
#include "test_texts.h"

namespace qttest {
namespace {

constexpr MenuItemResource kNested[] = {MenuItem(kNestedId, "&N/入れ子")};
constexpr MenuItemResource kFile[] = {
    MenuItem(kOpenId, "&O/オープン..."),
    MenuItem(kGrayId, "&G/灰色", MF_GRAYED),
    MenuSeparator(),
    MenuPopup("&S/特殊", kNested),
};
constexpr MenuItemResource kEdit[] = {MenuItem(kEditId, "&C/コピー")};
constexpr MenuItemResource kBar[] = {MenuPopup("&F/ﾌｧｲﾙ", kFile), MenuPopup("&E/編集", kEdit)};
constexpr MenuResource kMenus[] = {{"MENU_TEST", kBar, std::size(kBar)}};

// A 16 x 16 cursor: a black square with a transparent edge.
constexpr int kCursorSize = 16;
struct CursorPixels {
  uint32_t pixels[kCursorSize * kCursorSize];
};
// Computes the picture at compile time, row by row. The outermost pixels are 0, fully transparent,
// and the inner 14 x 14 are opaque black.
constexpr CursorPixels MakeCursorPixels() {
  CursorPixels c = {};
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x)
      c.pixels[y * kCursorSize + x] =
          (x == 0 || y == 0 || x == kCursorSize - 1 || y == kCursorSize - 1) ? 0 : 0xFF000000;
  return c;
}
constexpr CursorPixels kCursorPixels = MakeCursorPixels();
constexpr PictureResource kCursors[] = {
    {kCursorName, kCursorSize, kCursorSize, kCursorHotX, kCursorHotY, kCursorPixels.pixels}};

}  // namespace

const ResourceTable kResources = {.menus = kMenus, .cursors = kCursors};

const char* const kNoImageText = "画像がロードされていません";
const char* const kMinchoText = "明朝体";
const char* const kAboutText = "&A/について...";
const char* const kGothicFace = "ＭＳ ゴシック";
const char* const kMinchoFace = "ＭＳ 明朝";
const char* const kPMinchoFace = "ＭＳ Ｐ明朝";

}  // namespace qttest
