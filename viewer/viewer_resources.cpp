// The viewer's menu bar, icon and toolbar pictures. Menu texts are CP932;
// '&' marks each item's mnemonic. The four "connect" items (a picture above,
// below, left or right) are grayed here and never enabled.
#include "viewer_resources.h"

#include <iterator>

#include "command_ids.h"
#include "resource_data.h"

namespace {

constexpr MenuItemResource kSettings[] = {
    MenuItem(kCmdViewerSettings, "Kova設定"),
    MenuItem(kCmdFilerSettings, "一覧表示設定"),
};
constexpr MenuItemResource kFile[] = {
    MenuItem(kCmdOpen, "&O/オープン..."),
    MenuItem(kCmdSave, "&S/セーブ..."),
    MenuItem(kCmdFiler, "&L/画像一覧"),
    MenuSeparator(),
    MenuItem(kCmdFirst, "&T/リストの先頭へ"),
    MenuItem(kCmdPrevious, "&P/前画像表示"),
    MenuItem(kCmdNext, "&N/次画像表示"),
    MenuItem(kCmdContinuous, "&C/連続表示"),
    MenuSeparator(),
    MenuPopup("&E/環境設定", kSettings),
    MenuItem(kCmdExit, "&X/終了"),
};
constexpr MenuItemResource kSpecialLoad[] = {
    MenuItem(kCmdCombine, "&O/合成して読む..."),
    MenuItem(kCmdLoadPalette, "&P/パレットを読む..."),
    MenuItem(kCmdConnectTop, "&T/上方に接続...", MF_GRAYED),
    MenuItem(kCmdConnectBottom, "&B/下方   〃", MF_GRAYED),
    MenuItem(kCmdConnectLeft, "&L/左側   〃", MF_GRAYED),
    MenuItem(kCmdConnectRight, "&R/右側   〃", MF_GRAYED),
};
constexpr MenuItemResource kEdit[] = {
    MenuItem(kCmdCopy, "&C/コピー"),
    MenuItem(kCmdCopyWithoutMargins, "&S/コピー(空白スキップ)"),
    MenuItem(kCmdPaste, "&P/ペースト"),
    MenuSeparator(),
    MenuItem(kCmdInformation, "&I/画像の情報..."),
    MenuPopup("&O/特殊な読み込み", kSpecialLoad),
    MenuItem(kCmdFullScreen, "&F/フルスクリーン表示"),
    MenuItem(kCmdFullScreenEnlarge, "&Z/フルスクリーン拡大"),
};
constexpr MenuItemResource kHelp[] = {
    MenuItem(kCmdHelp, "&I/目次"),
    MenuSeparator(),
    MenuItem(kCmdAbout, "&A/バージョン情報..."),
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
