/*
 * Drives one viewer window, g_window, through plain functions, and reads its zoom, scroll position
 * and picture colours for the tests. OpenViewer must come before the getters, which use g_window
 * unchecked; CloseViewer ends their use.
 */
#include "viewer_harness.h"

#include "image_view.h"
#include "resources.h"
#include "viewer/viewer_fixture.h"
#include "viewer_resources.h"
#include "viewer_window.h"

namespace harness {
namespace {

ViewerWindow* g_window = nullptr;

}  // namespace

bool WritePicture(const std::string& path, int width, int height) {
  // Colours run 0 to 15 and differ between neighbours: (0, 0) gives 0, (1, 0) 3, (0, 1) 5, and (5,
  // 1) wraps from 20 to 4.
  test::WriteMag(path, width, height, [](int x, int y) { return (x * 3 + y * 5) % 16; });
  return test::ReadBytes(path).size() > 0;
}

HWND OpenViewer(const std::string& file, const std::string& iniPath) {
  RegisterResources(ViewerResources());
  ViewerState& state = TheViewerState();
  state = ViewerState{};
  lstrcpy(state.iniPath, iniPath.c_str());
  g_window = new ViewerWindow(file.c_str());
  g_window->Create(SW_SHOWNORMAL);
  return g_window->hwnd;
}

void CloseViewer() {
  if (!g_window) return;
  g_window->Destroy();
  delete g_window;
  g_window = nullptr;
  UnregisterClass(kViewerClassName, 0);
  TheViewerState() = ViewerState{};
}

HWND ViewWindow() { return g_window->view->hwnd; }
int Zoom() { return g_window->view->zoom; }
int DrawnWidth() { return g_window->view->DrawnWidth(); }
int DrawnHeight() { return g_window->view->DrawnHeight(); }
int ScrollX() { return g_window->view->scrollX; }
int ScrollY() { return g_window->view->scrollY; }

COLORREF PictureColour(int x, int y) {
  // Each byte of bits is a palette index, and rows lie stride bytes apart.
  const DibImage& p = g_window->current;
  const RGBQUAD& c = p.colors[p.bits[y * p.stride + x]];
  return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

bool TranslateViewerKey(MSG* msg) {
  static HACCEL keys = 0;
  if (!keys) keys = LoadAccelerators(GetProgramInstance(), kViewerKeysName);
  HWND main = g_window ? g_window->hwnd : 0;
  // Messages for child windows count too, so keys work with the focus in one.
  return main && (msg->hwnd == main || IsChild(main, msg->hwnd)) &&
         TranslateAccelerator(main, keys, msg);
}

}  // namespace harness
