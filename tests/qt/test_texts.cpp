/*
 * Holds the menu table and the Japanese texts and font names of the Qt tests as constants, with
 * the menu arrays private and reachable through kResources.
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

}  // namespace

const ResourceTable kResources = {.menus = kMenus};

const char* const kNoImageText = "画像がロードされていません";
const char* const kMinchoText = "明朝体";
const char* const kAboutText = "&A/について...";
// The letters in these face names are full-width, so a plain ASCII "MS" would be a different name.
const char* const kGothicFace = "ＭＳ ゴシック";
const char* const kMinchoFace = "ＭＳ 明朝";
const char* const kPMinchoFace = "ＭＳ Ｐ明朝";

}  // namespace qttest
