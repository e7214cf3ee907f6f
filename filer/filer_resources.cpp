// The filer's menu bar, keys, icon and cursors; the pictures come from
// resources/*.txt. The cursors' hot spot is the tip of their arrow, the
// top-left pixel. Menu texts are CP932, '&' marking each item's mnemonic
// and a tab the item's key.
#include "filer_resources.h"

#include <iterator>

#include "filer_commands.h"
#include "filer_pictures.h"
#include "grid_keys.h"

namespace {

constexpr int kSize = kFilerPictureSize;

constexpr PictureResource kIcons[] = {
    {kFilerIconName, kSize, kSize, 0, 0, kFilerIconPixels},
};

constexpr PictureResource kCursors[] = {
    {kCursorNotAllowed, kSize, kSize, 0, 0, kFilerDropRefusedPixels},
    {kCursorSingle, kSize, kSize, 0, 0, kFilerDropSinglePixels},
    {kCursorMultiple, kSize, kSize, 0, 0, kFilerDropMultiplePixels},
};

// The kinds in the order of picture_types.h, all of them last. Their names
// are the same in every language: each marks a letter of its own.
constexpr MenuItemResource kTypes[] = {
    MenuItem(kCmdShowType + 0, "&MAG(*.mag)"),
    MenuItem(kCmdShowType + 1, "&Pi(*.pi)"),
    MenuItem(kCmdShowType + 2, "M&KI(*.mki)"),
    MenuItem(kCmdShowType + 3, "&BMP(*.bmp)"),
    MenuSeparator(),
    MenuItem(kCmdShowAllTypes, "&A/全ての形式"),
};
static_assert(kCmdShowAllTypes == kCmdShowType + 4, "one item for each kind of picture");
constexpr MenuItemResource kFile[] = {
    MenuItem(kCmdChangeDirectory, "&D/ディレクトリーの変更...\tCtrl+L"),
    MenuSeparator(),
    MenuItem(kCmdAbout, "&A/KovaFilerについて..."),
};
constexpr MenuItemResource kBar[] = {
    MenuPopup("&F/ﾌｧｲﾙ", kFile),
    MenuPopup("&T/種類", kTypes),
};
constexpr MenuResource kMenus[] = {{kFilerMenuName, kBar, std::size(kBar)}};

// Ctrl+L changes the directory: window managers keep Alt+Space (the
// system menu's key) for their own window menu, and file managers use
// Ctrl+L to go to another place.
constexpr ACCEL kKeys[] = {
    {0, VK_LEFT, kKeyLeft},     {0, VK_RIGHT, kKeyRight}, {0, VK_UP, kKeyUp},
    {0, VK_DOWN, kKeyDown},     {0, VK_RETURN, kKeyOpen}, {0, VK_PRIOR, kKeyPageUp},
    {0, VK_NEXT, kKeyPageDown}, {FCONTROL, 'L', kCmdChangeDirectory},
};
constexpr AcceleratorResource kAccelerators[] = {{kFilerKeysName, kKeys}};

constexpr ResourceTable kTable = {.menus = kMenus,
                                  .icons = kIcons,
                                  .cursors = kCursors,
                                  .accelerators = kAccelerators};

}  // namespace

const ResourceTable& FilerResources() { return kTable; }
