// The viewer's menu bar, keys, icon and toolbar pictures. Menu texts are
// CP932; '&' marks each item's mnemonic and a tab the item's keys, which the
// accelerator table below binds. The four "connect" items (a picture above,
// below, left or right) are grayed here and never enabled.
#include "viewer_resources.h"

#include <iterator>

#include "command_ids.h"
#include "resource_data.h"

namespace {

// The keys that carry + (= unshifted on a US layout) and -.
constexpr WORD kVkOemPlus = 0xBB;
constexpr WORD kVkOemMinus = 0xBD;

constexpr MenuItemResource kSettings[] = {
    MenuItem(kCmdViewerSettings, "Kova設定"),
    MenuItem(kCmdFilerSettings, "一覧表示設定"),
};
constexpr MenuItemResource kFile[] = {
    MenuItem(kCmdOpen, "&O/オープン...\tCtrl+O"),
    MenuItem(kCmdSave, "&S/セーブ...\tCtrl+S"),
    MenuItem(kCmdFiler, "&L/画像一覧"),
    MenuSeparator(),
    MenuItem(kCmdFirst, "&T/リストの先頭へ\tHome"),
    MenuItem(kCmdLast, "&B/リストの最後へ\tEnd"),
    MenuItem(kCmdPrevious, "&P/前画像表示\t←, PgUp, BS"),
    MenuItem(kCmdNext, "&N/次画像表示\t→, PgDn, Space"),
    MenuItem(kCmdContinuous, "&C/連続表示"),
    MenuSeparator(),
    MenuPopup("&E/環境設定", kSettings),
    MenuItem(kCmdExit, "&X/終了\tCtrl+Q"),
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
    MenuItem(kCmdCopy, "&C/コピー\tCtrl+C"),
    MenuItem(kCmdCopyWithoutMargins, "&S/コピー(空白スキップ)"),
    MenuItem(kCmdPaste, "&P/ペースト\tCtrl+V"),
    MenuSeparator(),
    MenuItem(kCmdInformation, "&I/画像の情報..."),
    MenuPopup("&O/特殊な読み込み", kSpecialLoad),
    MenuItem(kCmdFullScreen, "&F/フルスクリーン表示"),
    MenuItem(kCmdFullScreenEnlarge, "&Z/フルスクリーン拡大\tEnter, F11"),
};
constexpr MenuItemResource kView[] = {
    MenuItem(kCmdZoomIn, "&I/拡大\t+"),
    MenuItem(kCmdZoomOut, "&O/縮小\t-"),
    MenuSeparator(),
    MenuItem(kCmdZoom1, "&1/等倍\t0"),
    MenuItem(kCmdZoom1 + 1, "&2/2倍"),
    MenuItem(kCmdZoom1 + 2, "&3/3倍"),
    MenuItem(kCmdZoom1 + 3, "&4/4倍"),
    MenuItem(kCmdZoom1 + 4, "&5/5倍"),
    MenuItem(kCmdZoom1 + 5, "&6/6倍"),
    MenuItem(kCmdZoom1 + 6, "&7/7倍"),
    MenuItem(kCmdZoom8, "&8/8倍"),
    MenuItem(kCmdZoomFit, "&F/画面に合わせる"),
    MenuSeparator(),
    MenuItem(kCmdAspectCorrection, "&A/ドット比を補正して表示"),
};
constexpr MenuItemResource kHelp[] = {
    MenuItem(kCmdHelp, "&I/目次\tF1"),
    MenuSeparator(),
    MenuItem(kCmdAbout, "&A/バージョン情報..."),
};
constexpr MenuItemResource kBar[] = {
    MenuPopup("&F/ﾌｧｲﾙ", kFile),
    MenuPopup("&E/編集", kEdit),
    MenuPopup("&V/表示", kView),
    MenuPopup("&H/ﾍﾙﾌﾟ", kHelp),
};
constexpr MenuResource kMenus[] = {{"MENU_00000", kBar, std::size(kBar)}};

// ↑ and ↓ scroll the picture; F10 opens the menu bar (the platform's own key).
// + and - are the main keyboard's keys (+ with or without Shift, as the
// layout puts it) and the keypad's; 0 likewise.
constexpr ACCEL kKeys[] = {
    {0, VK_RIGHT, kCmdNext},
    {0, VK_NEXT, kCmdNext},
    {0, VK_SPACE, kCmdNext},
    {0, VK_LEFT, kCmdPrevious},
    {0, VK_PRIOR, kCmdPrevious},
    {0, VK_BACK, kCmdPrevious},
    {0, VK_HOME, kCmdFirst},
    {0, VK_END, kCmdLast},
    {0, VK_UP, kCmdScrollUp},
    {0, VK_DOWN, kCmdScrollDown},
    {0, VK_RETURN, kCmdFullScreenEnlarge},
    {0, VK_F11, kCmdFullScreenEnlarge},
    {FCONTROL, 'O', kCmdOpen},
    {FCONTROL, 'S', kCmdSave},
    {FCONTROL, 'C', kCmdCopy},
    {FCONTROL, 'V', kCmdPaste},
    {FCONTROL, 'Q', kCmdExit},
    {0, VK_F1, kCmdHelp},
    {0, kVkOemPlus, kCmdZoomIn},
    {FSHIFT, kVkOemPlus, kCmdZoomIn},
    {0, VK_ADD, kCmdZoomIn},
    {0, kVkOemMinus, kCmdZoomOut},
    {0, VK_SUBTRACT, kCmdZoomOut},
    {0, '0', kCmdZoom1},
    {0, VK_NUMPAD0, kCmdZoom1},
};
constexpr AcceleratorResource kAccelerators[] = {{kViewerKeysName, kKeys}};

constexpr PictureResource kIcons[] = {
    {"ICON_00000", kViewerIconSize, kViewerIconSize, 0, 0, kViewerIconPixels},
};

constexpr CustomResource kCustom[] = {
    {"DIB_TOOL", "DIBITMAP", kToolbarBitmap, kToolbarBitmapSize},
};

constexpr ResourceTable kTable = {
    .menus = kMenus, .icons = kIcons, .custom = kCustom, .accelerators = kAccelerators};

}  // namespace

const ResourceTable& ViewerResources() { return kTable; }
