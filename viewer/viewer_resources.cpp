// The viewer's menu bar, icon and toolbar pictures. Menu texts are CP932;
// '&' marks each item's mnemonic. Items 124-127 ("connect" a picture above,
// below, left or right) are grayed here and never enabled.
#include "viewer_resources.h"

#include <iterator>

#include "resource_data.h"

namespace {

constexpr MenuItemResource kSettings[] = {
    MenuItem(150, "Kova設定"),
    MenuItem(151, "一覧表示設定"),
};
constexpr MenuItemResource kFile[] = {
    MenuItem(101, "&O/オープン..."),
    MenuItem(102, "&S/セーブ..."),
    MenuItem(121, "&L/画像一覧"),
    MenuSeparator(),
    MenuItem(119, "&T/リストの先頭へ"),
    MenuItem(116, "&P/前画像表示"),
    MenuItem(117, "&N/次画像表示"),
    MenuItem(118, "&C/連続表示"),
    MenuSeparator(),
    MenuPopup("&E/環境設定", kSettings),
    MenuItem(103, "&X/終了"),
};
constexpr MenuItemResource kSpecialLoad[] = {
    MenuItem(123, "&O/合成して読む..."),
    MenuItem(122, "&P/パレットを読む..."),
    MenuItem(124, "&T/上方に接続...", MF_GRAYED),
    MenuItem(125, "&B/下方   〃", MF_GRAYED),
    MenuItem(126, "&L/左側   〃", MF_GRAYED),
    MenuItem(127, "&R/右側   〃", MF_GRAYED),
};
constexpr MenuItemResource kEdit[] = {
    MenuItem(104, "&C/コピー"),
    MenuItem(140, "&S/コピー(空白スキップ)"),
    MenuItem(105, "&P/ペースト"),
    MenuSeparator(),
    MenuItem(120, "&I/画像の情報..."),
    MenuPopup("&O/特殊な読み込み", kSpecialLoad),
    MenuItem(113, "&F/フルスクリーン表示"),
    MenuItem(115, "&Z/フルスクリーン拡大"),
};
constexpr MenuItemResource kHelp[] = {
    MenuItem(145, "&I/目次"),
    MenuSeparator(),
    MenuItem(106, "&A/バージョン情報..."),
};
constexpr MenuItemResource kBar[] = {
    MenuPopup("&F/ﾌｧｲﾙ", kFile),
    MenuPopup("&E/編集", kEdit),
    MenuPopup("&H/ﾍﾙﾌﾟ", kHelp),
};
constexpr MenuResource kMenus[] = {{"MENU_00000", kBar, std::size(kBar)}};

constexpr PictureResource kIcons[] = {
    {"ICON_00000", kViewerIconSize, kViewerIconSize, 0, 0, kViewerIconPixels},
};

constexpr CustomResource kCustom[] = {
    {"DIB_TOOL", "DIBITMAP", kToolbarBitmap, kToolbarBitmapSize},
};

constexpr ResourceTable kTable = {.menus = kMenus, .icons = kIcons, .custom = kCustom};

}  // namespace

const ResourceTable& ViewerResources() { return kTable; }
