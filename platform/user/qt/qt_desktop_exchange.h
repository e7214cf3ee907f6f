// The Qt sections of the clipboard and of drag-and-drop (user/desktop.h),
// installed by InstallQtDriver.
#pragma once

#include "user/desktop.h"

namespace qtdriver {

// CF_DIB over QClipboard as image/bmp, also offered as an image.
user::ClipboardHost* QtClipboardSection();
// File drops on every window (text/uri-list) and QDrag for a drag out.
user::DragHost* QtDragSection();

}  // namespace qtdriver
