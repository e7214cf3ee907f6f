// The host services behind the clipboard and drag-and-drop (clipboard.h,
// shell.h), and the entry point through which the host reports a drop.
//
// Each service is installed once at start; until then a headless one runs:
// the clipboard keeps its image in memory, and a drag ends at once where the
// pointer is, over this program's own windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "user.h"
#include "user/driver.h"

namespace user {

// The desktop clipboard, holding an image as a whole BMP file ("BM" header
// included).
class ClipboardHost {
 public:
  virtual ~ClipboardHost() = default;
  // Replaces the desktop clipboard's contents with the image; false when the
  // host refuses it.
  virtual bool SetImage(const std::vector<uint8_t>& bmpFile) = 0;
  virtual void Clear() = 0;
  // The image on the desktop clipboard as a BMP file, converted when another
  // program offers it in another form; false when there is none.
  virtual bool GetImage(std::vector<uint8_t>& bmpFile) = 0;
  virtual bool HasImage() = 0;
};

// The desktop's drag protocol, for a drag that starts here.
class DragHost {
 public:
  virtual ~DragHost() = default;
  // Drags one host file from source until the user lets go, showing refused
  // or accepted (see PictureView) as the pointer; true when a target took it.
  virtual bool DragFile(HWND source, const std::string& hostPath, const PictureView& refused,
                        const PictureView& accepted) = 0;
};

// Installs a host (the core does not own it); null: the headless one.
void InstallClipboardHost(ClipboardHost* host);
ClipboardHost& TheClipboardHost();
void InstallDragHost(DragHost* host);
DragHost& TheDragHost();

// The window that takes a drop on hwnd: hwnd itself or the nearest parent
// with WS_EX_ACCEPTFILES; 0 when none does.
HWND DropTargetOf(HWND hwnd);
// Host files (UTF-8 paths) dropped on hwnd at a point in its client
// coordinates: posts WM_DROPFILES with a drop block to DropTargetOf(hwnd).
// Names CP932 cannot represent are left out. false when no window takes the
// drop or no name is left.
bool OnFilesDropped(HWND hwnd, POINT client, const std::vector<std::string>& hostPaths);

}  // namespace user
