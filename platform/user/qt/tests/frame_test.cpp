// Top-level windows on the desktop: which ones the host lets the user
// resize, where a window lands when it shows or is restored with its
// caption off the screen, and what fills the area a host resize uncovers.
#include <QImage>
#include <QScreen>

#include "qt_test_support.h"

namespace {

using qttest::HostWindow;
using qttest::Pump;

constexpr DWORD kFixed = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // no WS_THICKFRAME
constexpr COLORREF kBrushColor = RGB(0, 128, 128);

// A window that paints nothing itself: its class brush erases it.
constexpr const char* kBrushClass = "FrameTest:Brush";
void RegisterBrushClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(kBrushColor);
  wc.lpszClassName = kBrushClass;
  RegisterClass(&wc);
}

class FrameTest : public qttest::QtWindowTest {
 protected:
  static RECT WindowRect(HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return r;
  }
  static int ScreenCx() { return GetSystemMetrics(SM_CXSCREEN); }
  static int ScreenCy() { return GetSystemMetrics(SM_CYSCREEN); }
  // The caption and menu bar of a window of the menu class.
  static int CaptionAndMenu() {
    return GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) +
           GetSystemMetrics(SM_CYMENU);
  }
};

TEST_F(FrameTest, OnlyWindowsWithASizingFrameCanBeResizedByTheHost) {
  struct Case {
    DWORD style;
    bool resizable;
  };
  for (const Case& c : {Case{WS_OVERLAPPEDWINDOW, true}, Case{kFixed, false},
                        Case{kFixed | WS_VSCROLL, false}}) {
    SCOPED_TRACE(c.style);
    HWND hwnd = Open(qttest::kMenuClass, c.style);
    HostWindow* host = Host(hwnd);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->minimumSize() == host->maximumSize(), !c.resizable);
    // The fixed size follows every size the program sets.
    MoveWindow(hwnd, 50, 40, 260, 190, TRUE);
    Pump();
    if (!c.resizable) {
      EXPECT_EQ(host->minimumSize(), host->size());
      EXPECT_EQ(host->maximumSize(), host->size());
    }
    RECT client = {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(host->client()->width(), client.right);
    EXPECT_EQ(host->client()->height(), client.bottom);
    DestroyWindow(hwnd);
  }
}

TEST_F(FrameTest, AChangeOfStyleChangesWhetherTheHostMayResize) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HostWindow* host = Host(hwnd);
  SetWindowLong(hwnd, GWL_STYLE, kFixed);
  EXPECT_EQ(host->minimumSize(), host->maximumSize());
  SetWindowLong(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW);
  EXPECT_NE(host->minimumSize(), host->maximumSize());
}

TEST_F(FrameTest, AWindowShowsWithItsCaptionAndMenuOnTheScreen) {
  int cx = ScreenCx(), cy = ScreenCy();
  struct Case {
    int x, y, width;
    int wantX, wantY;
  };
  const Case cases[] = {
      {40, 30, 320, 40, 30},                               // on the screen: stays
      {-246, 30, 320, 0, 30},                              // left edge off
      {40, -60, 320, 40, 0},                               // caption above the screen
      {cx - 100, 30, 320, cx - 320, 30},                   // right part off
      {-100, 30, cx + 200, 0, 30},                         // wider than the screen
      {40, cy - 5, 320, 40, cy - CaptionAndMenu()},        // caption below the screen
      {40, cy - CaptionAndMenu(), 320, 40, cy - CaptionAndMenu()},  // menu just inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " width " << c.width);
    HWND hwnd = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW, c.x, c.y, c.width, 240);
    RECT r = WindowRect(hwnd);
    EXPECT_EQ(r.left, c.wantX);
    EXPECT_EQ(r.top, c.wantY);
    EXPECT_EQ(r.right - r.left, c.width);
    // The host window lies where the core has it.
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    QPoint shown = Host(hwnd)->client()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(shown, QPoint(origin.x, origin.y));
    DestroyWindow(hwnd);
  }
}

TEST_F(FrameTest, AWindowLaidOutWhileMinimisedIsRestoredOnTheScreen) {
  HWND hwnd = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW, 100, 50, 400, 300);
  ShowWindow(hwnd, SW_MINIMIZE);
  Pump();
  // What a program computes from a minimised window's rectangles.
  MoveWindow(hwnd, -246, 50, 300, 200, TRUE);
  qttest::Log().clear();
  ShowWindow(hwnd, SW_RESTORE);
  Pump();
  RECT r = WindowRect(hwnd);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 300);
  ASSERT_FALSE(qttest::Only({WM_SIZE}, hwnd).empty());
  EXPECT_EQ(qttest::Only({WM_SIZE}, hwnd).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
}

TEST_F(FrameTest, AreaUncoveredByAHostResizeIsErasedWithTheClassBrush) {
  RegisterBrushClass();
  HWND hwnd = Open(kBrushClass, WS_OVERLAPPEDWINDOW, 40, 30, 200, 150);
  HostWindow* host = Host(hwnd);
  host->resize(host->width() + 120, host->height() + 90);
  Pump();
  RECT client = {};
  GetClientRect(hwnd, &client);
  ASSERT_EQ(host->client()->width(), client.right);
  QImage shot = host->client()->grab().toImage();
  const QRgb brush = qRgb(GetRValue(kBrushColor), GetGValue(kBrushColor), GetBValue(kBrushColor));
  for (QPoint p : {QPoint(client.right - 1, client.bottom - 1), QPoint(client.right - 60, 5),
                   QPoint(5, client.bottom - 40)})
    EXPECT_EQ(shot.pixel(p), brush) << p.x() << "," << p.y();
}

}  // namespace
