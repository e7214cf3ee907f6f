// The viewer's zoom as the desktop shows it: the picture read back from
// the widgets Qt paints (at the device pixel ratio, 2 on a desktop scaled
// to 200 %) is made of exact blocks, the keys and the wheel reach the zoom,
// and under a window manager the window the X server has is the one the
// viewer laid out, kept when the user resizes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_input.h"
#include "qt_window.h"
#include "test_support.h"
#include "viewer_harness.h"
#include "viewer_host.h"
#include "wm_support.h"

namespace {

constexpr WORD kZoom1 = 171;   // the viewer's "1 time" command; n times is 170 + n
constexpr WORD kZoomIn = 160;

using hosttest::OnX;
using hosttest::Xdotool;

void Pump(int settleMs = 20) { hosttest::Pump(harness::TranslateViewerKey, settleMs); }

template <typename Done>
bool PumpUntil(Done done) {
  return hosttest::PumpUntil(harness::TranslateViewerKey, done);
}

qtdriver::HostWindow* Host(HWND hwnd) { return qtdriver::FindHostWindow(hwnd); }

class ZoomOnTheHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hosttest::SkipReason().empty()) GTEST_SKIP() << hosttest::SkipReason();
    dir = test::ScratchDir("viewer-" + hosttest::HostName());
    ASSERT_TRUE(harness::WritePicture(dir + "/a.mag", 40, 24));
    ASSERT_TRUE(harness::WritePicture(dir + "/b.mag", 24, 16));
    main = harness::OpenViewer(dir + "/a.mag", dir + "/kova.ini");
    ASSERT_NE(main, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host(main)));
    Pump();
  }
  void TearDown() override {
    harness::CloseViewer();
    Pump(0);
  }

  // The view as Qt paints it, in device pixels, and the ratio.
  QImage Shown(double* ratio) {
    QPixmap picture = Host(harness::ViewWindow())->client()->grab();
    *ratio = picture.devicePixelRatio();
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Every picture pixel is a block of zoom x ratio device pixels of its
  // own colour, at the place the layer draws it.
  void ExpectBlocks(int zoom) {
    SCOPED_TRACE(testing::Message() << zoom << "x on " << hosttest::HostName());
    ASSERT_EQ(harness::DrawnWidth(), 40 * zoom);
    double ratio = 0;
    QImage shown = Shown(&ratio);
    EXPECT_EQ(ratio, qApp->devicePixelRatio());
    RECT client;
    GetClientRect(harness::ViewWindow(), &client);
    ASSERT_EQ(shown.width(), static_cast<int>(client.right * ratio));
    const int x0 = client.right > harness::DrawnWidth() ? (client.right - harness::DrawnWidth()) / 2 : 0;
    const int y0 =
        client.bottom > harness::DrawnHeight() ? (client.bottom - harness::DrawnHeight()) / 2 : 0;
    int wrong = 0, seen = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const int dx = static_cast<int>(x / ratio) - x0 + harness::ScrollX();
        const int dy = static_cast<int>(y / ratio) - y0 + harness::ScrollY();
        if (dx < 0 || dy < 0 || dx >= harness::DrawnWidth() || dy >= harness::DrawnHeight())
          continue;
        const COLORREF c = harness::PictureColour(dx / zoom, dy / zoom);
        const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        wrong += (shown.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
        ++seen;
      }
    EXPECT_EQ(wrong, 0);
    // All of the picture the view holds was there.
    const int shownW = std::min<int>(client.right - x0, harness::DrawnWidth() - harness::ScrollX());
    const int shownH = std::min<int>(client.bottom - y0, harness::DrawnHeight() - harness::ScrollY());
    EXPECT_EQ(seen, static_cast<int>(shownW * ratio) * static_cast<int>(shownH * ratio));
  }

  std::string dir;
  HWND main = 0;
};

TEST_F(ZoomOnTheHost, ZoomedPicturesAreExactBlocksOfDevicePixels) {
  ExpectBlocks(1);
  for (int zoom : {2, 3}) {
    SendMessage(main, WM_COMMAND, static_cast<WORD>(kZoom1 + zoom - 1), 0);
    Pump();
    ExpectBlocks(zoom);
  }
  // The + key at the window, as Qt delivers it.
  QTest::keyClick(Host(main), Qt::Key_Plus);
  ASSERT_TRUE(PumpUntil([] { return harness::Zoom() == 4; }));
  ExpectBlocks(4);
  // The next picture keeps the zoom.
  SendMessage(main, WM_COMMAND, 117, 0);
  Pump();
  EXPECT_EQ(harness::Zoom(), 4);
  EXPECT_EQ(harness::DrawnWidth(), 96);
}

// Real input through the X server: Ctrl with the wheel over the picture,
// a drag of the picture, and a resize of the window's frame that the
// viewer keeps.
TEST_F(ZoomOnTheHost, UnderAWindowManagerRealInputZoomsScrollsAndResizes) {
  if (!OnX()) GTEST_SKIP() << "needs the X server";
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "needs xdotool";
  wmtest::XServer x11;
  bool framed = false;
  ASSERT_TRUE(PumpUntil([&] {
    x11.Frame(*Host(main), &framed);
    return framed;
  }));
  // The X server's window is the one the layer laid out, at the zoom.
  const double ratio = qApp->devicePixelRatio();
  auto sameSize = [&] {
    RECT client;
    GetClientRect(main, &client);
    wmtest::ScreenRect inside = x11.Inside(*Host(main));
    const int menu = GetSystemMetrics(SM_CYMENU);
    return inside.width == static_cast<int>(client.right * ratio) &&
           inside.height == static_cast<int>((client.bottom + menu) * ratio);
  };
  EXPECT_TRUE(PumpUntil(sameSize));

  POINT centre = {20, 12};
  ClientToScreen(harness::ViewWindow(), &centre);
  const std::string px = std::to_string(static_cast<int>(centre.x * ratio));
  const std::string py = std::to_string(static_cast<int>(centre.y * ratio));
  // Ctrl is held while the wheel turns (and while the viewer takes the
  // turns), as a hand holds it.
  ASSERT_TRUE(Xdotool({"mousemove", px, py, "keydown", "ctrl"}));
  Pump();
  ASSERT_TRUE(Xdotool({"click", "4", "click", "4"}));
  EXPECT_TRUE(PumpUntil([] { return harness::Zoom() == 3; })) << harness::Zoom();
  ASSERT_TRUE(Xdotool({"keyup", "ctrl"}));
  Pump();
  EXPECT_TRUE(PumpUntil(sameSize));
  ExpectBlocks(3);

  // The user makes the window smaller than the picture at 8 times: it
  // keeps that size and scrolls, and dragging the picture scrolls it.
  SendMessage(main, WM_COMMAND, static_cast<WORD>(kZoom1 + 7), 0);
  Pump();
  const std::string side = std::to_string(static_cast<int>(200 * ratio));
  ASSERT_TRUE(Xdotool({"windowsize", std::to_string(Host(main)->winId()), side, side}));
  EXPECT_TRUE(PumpUntil([&] {
    RECT c;
    GetClientRect(harness::ViewWindow(), &c);
    return c.right < 320 && harness::DrawnWidth() == 320;
  }));
  // Kept: the viewer does not take its own size back, and the X server agrees.
  Pump(200);
  EXPECT_TRUE(PumpUntil(sameSize));
  RECT view;
  GetClientRect(harness::ViewWindow(), &view);
  ASSERT_LT(view.right, 320);
  POINT from = {int16_t(view.right / 2), int16_t(view.bottom / 2)};
  ClientToScreen(harness::ViewWindow(), &from);
  auto at = [&](int v) { return std::to_string(static_cast<int>(v * ratio)); };
  ASSERT_TRUE(Xdotool({"mousemove", at(from.x), at(from.y), "mousedown", "1", "mousemove",
                       at(from.x - 30), at(from.y), "mousemove", at(from.x - 60), at(from.y),
                       "mouseup", "1"}));
  EXPECT_TRUE(PumpUntil([] { return harness::ScrollX() == 60; })) << harness::ScrollX();
  ExpectBlocks(8);
}

}  // namespace
