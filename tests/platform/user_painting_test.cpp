// Painting on window surfaces: update regions, BeginPaint and rcPaint,
// erasing, UpdateWindow, GetDC drawing and ScrollWindow.
#include <functional>
#include <vector>

#include "user_test_support.h"

using namespace usertest;

namespace {

// Draws into headless windows and reads the surface's pixels, the update region and the driver's
// count of presents to check how painting behaves. Pixel and FillRows reach the surface directly
// through WindowSurface, past any DC. Tests that look at paints install a handler which answers
// WM_PAINT and records what BeginPaint reported. A new visible window starts with a paint pending,
// so tests flush it with UpdateWindow or drop it with ValidateRect before they measure anything.
class Painting : public UserTest {
 protected:
  // Rows are stride pixels apart, which need not equal the width.
  static uint32_t Pixel(HWND h, int x, int y) {
    user::SurfaceView v;
    EXPECT_TRUE(user::WindowSurface(h, &v));
    return v.pixels[y * v.stride + x];
  }
  // Row y of the surface holds y in every pixel, so moves are visible.
  static void FillRows(HWND h) {
    user::SurfaceView v;
    ASSERT_TRUE(user::WindowSurface(h, &v));
    auto* p = const_cast<uint32_t*>(v.pixels);
    // The column goes into the low byte, so sideways moves show too: (7, 12) holds 0xFF000C07.
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) p[y * v.stride + x] = 0xFF000000u | (y << 8) | x;
  }
};

TEST_F(Painting, UpdateWindowPaintsAtOnceWithTheBoundingBox) {
  HWND h = Popup(200, 100);
  UpdateWindow(h);  // the first paint
  RECT painted = {};
  // Neither TRUE nor FALSE, so a handler that never ran cannot pass for one that saw no erase.
  BOOL erase = -1;
  CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    erase = ps.fErase;
    EndPaint(w, &ps);
    return true;
  };
  RECT a = {10, 10, 20, 20}, b = {50, 5, 60, 15};
  // rcPaint is the box around both rectangles: the smaller left and top, 10 and 5, and the larger
  // right and bottom, 60 and 20.
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  Log().clear();
  UpdateWindow(h);
  ExpectSequence({{WM_PAINT, kSent}}, "UpdateWindow");
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.top, 5);
  EXPECT_EQ(painted.right, 60);
  EXPECT_EQ(painted.bottom, 20);
  EXPECT_FALSE(erase);
  // BeginPaint validated the region, so a second call has nothing to send.
  UpdateWindow(h);
  ExpectSequence({}, "nothing to update");
  // Parts outside the client area are dropped.
  RECT outside = {190, 90, 400, 400};
  InvalidateRect(h, &outside, FALSE);
  UpdateWindow(h);
  EXPECT_EQ(painted.right, 200);
  EXPECT_EQ(painted.bottom, 100);
}

TEST_F(Painting, EraseIsSentWhenPendingAndFEraseTellsWhetherItWasDone) {
  HWND h = Popup(50, 40);
  UpdateWindow(h);
  BOOL erase = -1;
  LRESULT eraseAnswer = 0;
  CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_ERASEBKGND) {
      *r = eraseAnswer;
      return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    erase = ps.fErase;
    EndPaint(w, &ps);
    return true;
  };
  InvalidateRect(h, nullptr, TRUE);
  Log().clear();
  UpdateWindow(h);
  // The erase follows WM_PAINT because it is BeginPaint, called inside the paint handler, that
  // sends it.
  ExpectSequence({{WM_PAINT, kSent}, {WM_ERASEBKGND, kSent}}, "erase pending");
  EXPECT_TRUE(erase);  // answered 0: not erased
  // A nonzero answer means the handler erased the background, which clears fErase.
  eraseAnswer = 1;
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  EXPECT_FALSE(erase);
}

TEST_F(Painting, DefaultEraseFillsTheUpdateAreaWithTheClassBrush) {
  HWND h = Popup(50, 40);
  FillRows(h);
  RECT r = {5, 5, 10, 8};
  // Drops the update pending since creation; otherwise the erase would cover the whole window and
  // not just r.
  ValidateRect(h, nullptr);
  InvalidateRect(h, &r, TRUE);
  UpdateWindow(h);  // DefWindowProc: erase with the white brush, validate
  EXPECT_EQ(Pixel(h, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(h, 9, 7), 0xFFFFFFFFu);
  // Right and bottom are exclusive, so (10, 7) and (5, 8) are the first pixels outside and keep
  // the pattern.
  EXPECT_NE(Pixel(h, 10, 7), 0xFFFFFFFFu);
  EXPECT_NE(Pixel(h, 5, 8), 0xFFFFFFFFu);
  RECT left;
  EXPECT_FALSE(GetUpdateRect(h, &left, FALSE));
  EXPECT_GT(Null().Native(h)->presents, 0);
}

TEST_F(Painting, GetDcDrawsIntoTheSurfaceAndReleasePresents) {
  HWND h = Popup(30, 20);
  UpdateWindow(h);
  int before = Null().Native(h)->presents;
  HDC dc = GetDC(h);
  ASSERT_TRUE(dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r = {2, 3, 4, 5};
  FillRect(dc, &r, red);
  // The surface holds alpha, red, green, blue from the top byte down, while a COLORREF has red in
  // its low byte.
  EXPECT_EQ(Pixel(h, 2, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel(h, 3, 4), 0xFFFF0000u);
  EXPECT_TRUE(ReleaseDC(h, dc));
  EXPECT_EQ(Null().Native(h)->presents, before + 1);
  // The first release ended the DC, so releasing it again is refused.
  EXPECT_FALSE(ReleaseDC(h, dc));
  DeleteObject(red);
}

// ReleaseDC presents the bounds of what the DC drew, cut to the client,
// and nothing when it drew nothing.
TEST_F(Painting, ReleaseDcPresentsOnlyWhatWasDrawn) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HDC memory = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(0, 8, 8);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  // A 2 x 2 24-bit DIB: rows of 6 bytes padded to 8.
  BITMAPINFO dib = {};
  dib.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  dib.bmiHeader.biWidth = 2;
  dib.bmiHeader.biHeight = 2;
  dib.bmiHeader.biPlanes = 1;
  dib.bmiHeader.biBitCount = 24;
  const BYTE dibPixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    RECT presented;  // empty: no present
  };
  // The presented rectangle has exclusive right and bottom edges. The line from (10, 8) to (4, 2)
  // counts both end points, which gives {4, 2, 11, 9}; the blit at (26, 15) would reach (34, 23)
  // and is cut to the 30 by 20 client.
  const Case cases[] = {
      {"nothing", [](HDC) {}, {}},
      {"fill", [&](HDC dc) { RECT r = {2, 3, 4, 5}; FillRect(dc, &r, red); }, {2, 3, 4, 5}},
      {"two fills", [&](HDC dc) {
         // The two fills lie apart, yet there is one present, of the box around both.
         RECT a = {2, 3, 4, 5}, b = {20, 1, 25, 2};
         FillRect(dc, &a, red);
         FillRect(dc, &b, red);
       }, {2, 1, 25, 5}},
      {"line", [](HDC dc) { MoveToEx(dc, 10, 8, nullptr); LineTo(dc, 4, 2); }, {4, 2, 11, 9}},
      {"pixel", [](HDC dc) { SetPixel(dc, 7, 6, RGB(0, 0, 255)); }, {7, 6, 8, 7}},
      {"blit past the edge", [&](HDC dc) { BitBlt(dc, 26, 15, 8, 8, memory, 0, 0, SRCCOPY); },
       {26, 15, 30, 20}},
      {"fill outside", [&](HDC dc) { RECT r = {40, 3, 50, 5}; FillRect(dc, &r, red); }, {}},
      {"DIB rows", [&](HDC dc) {
         SetDIBitsToDevice(dc, 5, 6, 2, 2, 0, 0, 0, 2, dibPixels, &dib, DIB_RGB_COLORS);
       }, {5, 6, 7, 8}},
      {"stretched DIB", [&](HDC dc) {
         StretchDIBits(dc, 1, 2, 8, 4, 0, 0, 2, 2, dibPixels, &dib, DIB_RGB_COLORS, SRCCOPY);
       }, {1, 2, 9, 6}},
  };
  HWND h = Popup(30, 20);
  // Gets the first paint and its present out of the way before the counts are taken.
  UpdateWindow(h);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Null().Native(h)->presents;
    HDC dc = GetDC(h);
    ASSERT_TRUE(dc);
    c.draw(dc);
    ASSERT_TRUE(ReleaseDC(h, dc));
    // An all-zero rectangle in the table stands for no present at all.
    const bool shown = c.presented.right > c.presented.left;
    EXPECT_EQ(Null().Native(h)->presents, before + (shown ? 1 : 0));
    if (!shown) continue;
    const RECT& r = Null().Native(h)->lastPresent;
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({c.presented.left, c.presented.top, c.presented.right,
                                c.presented.bottom}));
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteObject(red);
}

// A resized window keeps the pixels drawn into it, whichever DC drew them
// (a surface nothing drew into is made anew, as zeroed as before).
TEST_F(Painting, PixelsDrawnSurviveAResize) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  struct Case {
    const char* name;
    std::function<void(HWND)> draw;
    uint32_t pixel;  // at (3, 4) after the resize
  };
  const Case cases[] = {
      {"nothing", [](HWND) {}, 0},
      {"a DC that draws nothing", [](HWND h) { ReleaseDC(h, GetDC(h)); }, 0},
      {"GetDC", [&](HWND h) {
         HDC dc = GetDC(h);
         RECT r = {2, 3, 5, 6};
         FillRect(dc, &r, red);
         ReleaseDC(h, dc);
       }, 0xFFFF0000u},
      {"BeginPaint", [&](HWND h) {
         InvalidateRect(h, nullptr, FALSE);
         CurrentHandler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
           if (m != WM_PAINT) return false;
           PAINTSTRUCT ps;
           HDC dc = BeginPaint(w, &ps);
           RECT r = {2, 3, 5, 6};
           FillRect(dc, &r, red);
           EndPaint(w, &ps);
           return true;
         };
         UpdateWindow(h);
         // Without the handler a later WM_PAINT cannot draw the red again and hide pixels lost in
         // the resize.
         CurrentHandler() = nullptr;
       }, 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = Popup(30, 20);
    c.draw(h);
    // FALSE asks for no repaint, so the pixel read next is one that was carried over.
    MoveWindow(h, 0, 0, 60, 40, FALSE);
    EXPECT_EQ(Pixel(h, 3, 4), c.pixel);
    DestroyWindow(h);
  }
  DeleteObject(red);
}

TEST_F(Painting, ScrollWindowMovesPixelsAndInvalidatesOnlyTheStrip) {
  HWND h = Popup(40, 30);
  UpdateWindow(h);
  FillRows(h);
  uint32_t row12 = Pixel(h, 7, 12);
  // Up by 10: row 12 lands on row 2, and the rows 20 to 30 uncovered at the bottom become the
  // update region.
  ScrollWindow(h, 0, -10, nullptr, nullptr);
  EXPECT_EQ(Pixel(h, 7, 2), row12);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.top, 20);
  EXPECT_EQ(u.right, 40);
  EXPECT_EQ(u.bottom, 30);
  // Clears the first strip so that the next rectangle comes from the sideways scroll alone.
  ValidateRect(h, nullptr);

  uint32_t col5 = Pixel(h, 5, 0);
  ScrollWindow(h, 3, 0, nullptr, nullptr);
  EXPECT_EQ(Pixel(h, 8, 0), col5);
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.right, 3);
  EXPECT_EQ(u.top, 0);
  EXPECT_EQ(u.bottom, 30);
}

TEST_F(Painting, ScrollWindowCarriesThePendingUpdateAlong) {
  HWND h = Popup(40, 30);
  UpdateWindow(h);
  RECT r = {0, 10, 40, 12};
  InvalidateRect(h, &r, FALSE);
  ScrollWindow(h, 0, 5, nullptr, nullptr);
  RECT u;
  // GetUpdateRect gives only the bounding box, so the gap between the two parts does not show
  // here.
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.top, 0);  // the new strip 0..5 joined with the moved 15..17
  EXPECT_EQ(u.bottom, 17);
}

TEST_F(Painting, HiddenAndMinimisedWindowsGetNoPaint) {
  // Overlapped creates the window hidden, so its update region stays pending without a WM_PAINT.
  HWND h = Overlapped();
  InvalidateRect(h, nullptr, TRUE);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  ShowWindow(h, SW_SHOWMINNOACTIVE);
  EXPECT_FALSE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE));
  ShowWindow(h, SW_RESTORE);
  // The update was kept while the window was minimised and is delivered once it is restored.
  ASSERT_TRUE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, h);
}

}  // namespace
