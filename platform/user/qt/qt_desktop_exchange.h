// The Qt hosts of the clipboard and of drag-and-drop (user/desktop_exchange.h),
// installed by InstallQtDriver.
#pragma once

namespace qtdriver {

// CF_DIB over QClipboard as image/bmp, also offered as an image.
void InstallQtClipboard();
// File drops on every window (text/uri-list) and QDrag for a drag out.
void InstallQtDragDrop();

}  // namespace qtdriver
