// The filer's keys, icon and cursors; the pictures come from resources/*.txt. The
// cursors' hot spot is the tip of their arrow, the top-left pixel.
#include "filer_resources.h"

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

constexpr ACCEL kKeys[] = {
    {0, VK_LEFT, kKeyLeft},     {0, VK_RIGHT, kKeyRight}, {0, VK_UP, kKeyUp},
    {0, VK_DOWN, kKeyDown},     {0, VK_RETURN, kKeyOpen}, {0, VK_PRIOR, kKeyPageUp},
    {0, VK_NEXT, kKeyPageDown},
};
constexpr AcceleratorResource kAccelerators[] = {{kFilerKeysName, kKeys}};

constexpr ResourceTable kTable = {
    .icons = kIcons, .cursors = kCursors, .accelerators = kAccelerators};

}  // namespace

const ResourceTable& FilerResources() { return kTable; }
