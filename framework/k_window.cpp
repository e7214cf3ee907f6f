// Window objects: creation and binding, the shared window procedure, and
// the default operations of KWindow and KSWindow.
#include "framework.h"
#include "k_globals.h"

namespace {

// The bound object of hwnd, from its extra bytes; null when none is bound.
KWindow* BoundWindow(HWND hwnd) { return reinterpret_cast<KWindow*>(GetWindowLong(hwnd, 0)); }

void Bind(HWND hwnd, KWindow* window) { SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(window)); }

constexpr char kWindowClassName[] = "_KWindow:Class";
constexpr char kChildClassName[] = "_KSWindow:Class";

}  // namespace

// ---- KObject ---------------------------------------------------------------------

KObject::KObject(KObject* parentObject) : parent(parentObject) {}

int KObject::Execute() { return -1; }

int KObject::Create(int) { return 0; }

// ---- KWindow ---------------------------------------------------------------------

KWindow::KWindow(KObject* parentObject, const char* windowTitle)
    : KObject(parentObject), title(windowTitle) {
  kind = kKindWindow;
}

KWindow::~KWindow() { Destroy(); }

// Messages sent while CreateWindowEx runs (WM_NCCREATE, WM_CREATE, ...) find
// no object yet and go to DefWindowProc: creation work belongs in OnCreate.
// A failed CreateWindowEx is not reported; the object counts as bound.
int KWindow::Create(int cmdShow) {
  WNDCLASS wc;
  GetWindowClass(&wc);
  RegisterClass(&wc);  // fails for every window of a class after the first, harmlessly
  kframework::Globals& g = kframework::TheGlobals();
  hwnd = CreateWindowEx(exStyle, GetClassName(), title, style, x, y, width, height,
                        parent ? parent->hwnd : 0, 0, g.instance, createParam);
  state = kStateBound;
  Bind(hwnd, this);
  OnCreate();
  if (IsWindow(hwnd)) {
    // The main window opens as the program was started (minimised, ...).
    ShowWindow(hwnd, !parent && g.app ? g.app->cmdShow : cmdShow);
    UpdateWindow(hwnd);
  }
  return 1;
}

void KWindow::OnCommand(WORD, LONG) {}

void KWindow::Paint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  OnPaint(hdc, &ps);
  EndPaint(hwnd, &ps);
}

const char* KWindow::GetClassName() { return kWindowClassName; }

void KWindow::OnPaint(HDC, PAINTSTRUCT*) {}

// The window extra bytes hold the bound object's pointer.
void KWindow::GetWindowClass(WNDCLASS* wc) {
  kframework::Globals& g = kframework::TheGlobals();
  wc->style = CS_HREDRAW | CS_VREDRAW;
  wc->lpfnWndProc = g.windowProc ? g.windowProc : KWINDOWPROC;
  wc->cbClsExtra = 0;
  wc->cbWndExtra = sizeof(KWindow*);
  wc->hInstance = g.instance;
  wc->hIcon = LoadIcon(0, IDI_APPLICATION);
  wc->hCursor = LoadCursor(0, IDC_ARROW);
  wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = GetClassName();
}

void KWindow::OnCreate() {}

BOOL KWindow::OnDestroy() { return TRUE; }

LRESULT KWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void KWindow::Destroy() {
  if (state != kStateBound) return;
  OnDestroy();
  Bind(hwnd, nullptr);
  DestroyWindow(hwnd);
  state = kStateUnbound;
}

void KWindow::Close() { DestroyWindow(hwnd); }

// ---- KSWindow --------------------------------------------------------------------

// The owner positions the child later.
KSWindow::KSWindow(KObject* parentObject, WORD id) : KWindow(parentObject, ""), childId(id) {
  style = WS_CHILD | WS_VISIBLE;
  x = y = width = height = 0;
}

const char* KSWindow::GetClassName() { return kChildClassName; }

LRESULT KSWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 0;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- KWINDOWPROC -----------------------------------------------------------------

// Routes WM_DESTROY, WM_PAINT and WM_COMMAND to their operations and every
// other message to WndProc. A window without a bound object gets the default
// handling.
LRESULT KWINDOWPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  KWindow* window = BoundWindow(hwnd);
  if (!window) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_DESTROY:
      // An OnDestroy that answers FALSE keeps the object bound.
      if (window->OnDestroy()) {
        Bind(hwnd, nullptr);
        KApplication* app = GetApp();
        if (app && app->mainWindow && app->mainWindow->hwnd == hwnd) PostQuitMessage(0);
        window->state = kStateUnbound;
      }
      return 0;
    case WM_PAINT:
      window->Paint();
      return 0;
    case WM_COMMAND:
      window->OnCommand(wParam, static_cast<LONG>(lParam));
      return 0;
    default:
      return window->WndProc(msg, wParam, lParam);
  }
}
