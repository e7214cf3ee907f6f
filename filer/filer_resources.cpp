// The filer's icon and cursors; the pictures come from resources/*.txt. The
// cursors' hot spot is the tip of their arrow, the top-left pixel.
#include "filer_resources.h"

#include "filer_pictures.h"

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

constexpr ResourceTable kTable = {.icons = kIcons, .cursors = kCursors};

}  // namespace

const ResourceTable& FilerResources() { return kTable; }
