/*
 * Draws lines, rectangles and clipped shapes into small bitmaps and checks the result pixel by
 * pixel. A test that needs a white canvas makes a Target, selects pen and brush through Tools,
 * draws, and compares Picture() or RedPixels() with what it expects; the surface and indexed tests
 * look at the raw bitmap memory as well. Tools must end before its Target, so that the DC still
 * exists when the old pen and brush go back; declaring it later or in an inner scope ensures this.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gdi.h"
#include "gdi/gdi_objects.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC on a white 32-bit bitmap.
struct Target {
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;

  // The bitmap has to be selected before FillRect, which paints whatever bitmap the DC holds. The
  // casts limit width and height to 32767.
  Target(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
    RECT all = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
  }
  // The old bitmap goes back first, because DeleteObject refuses an object that a DC still holds.
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The picture as rows of '.' (white), 'R' (red), 'B' (blue), '?' (other).
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string row;
      for (int x = 0; x < width; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        // A pixel outside the clip also ends up as '?', since GetPixel answers CLR_INVALID there.
        row += c == kWhite ? '.' : c == kRed ? 'R' : c == kBlue ? 'B' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

// Selects a pen and a brush for the scope, deleting what it made.
struct Tools {
  HDC dc;
  HGDIOBJ pen, brush, oldPen, oldBrush;
  Tools(HDC d, HGDIOBJ p, HGDIOBJ b) : dc(d), pen(p), brush(b) {
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, brush);
  }
  ~Tools() {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);  // refused for stock objects
    DeleteObject(brush);
  }
};

std::vector<std::pair<int, int>> RedPixels(const Target& t) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      if (GetPixel(t.dc, x, y) == kRed) pixels.push_back({x, y});
  return pixels;
}

}  // namespace

TEST(GdiLines, AxisLinesLeaveOutTheEndPointInBothDirections) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> picture;
  };
  // The start is painted and the end is not: (0, 0) to (5, 0) covers x = 0..4. Swapping the ends
  // therefore shifts the covered pixels by one, as the leftward case shows.
  const Case cases[] = {
      {0, 0, 5, 0, {"RRRRR.", "......", "......"}},
      {5, 1, 0, 1, {"......", ".RRRRR", "......"}},  // leftward: 5..1
      {2, 0, 2, 3, {"..R...", "..R...", "..R...", "......"}},
      {4, 3, 4, 0, {"......", "....R.", "....R.", "....R."}},  // upward, as (r, b) -> (r, top - 1)
      {3, 1, 3, 1, {"......", "......", "......"}},             // no length: nothing
  };
  for (const Case& c : cases) {
    Target t(6, static_cast<int>(c.picture.size()));
    Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), GetStockObject(NULL_BRUSH));
    MoveTo(t.dc, c.x1, c.y1);
    EXPECT_TRUE(LineTo(t.dc, c.x2, c.y2));
    EXPECT_EQ(t.Picture(), c.picture) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(GdiLines, GeneralLinesStepOnePixelAlongTheMajorAxisAndStayWithinHalfAPixel) {
  const int ends[][4] = {{1, 1, 14, 6}, {14, 6, 1, 1}, {2, 13, 7, 0}, {7, 0, 2, 13},
                         {0, 15, 15, 0}, {3, 3, 12, 5}, {12, 5, 3, 3}, {8, 2, 0, 9}};
  for (const auto& e : ends) {
    Target t(16, 16);
    Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), GetStockObject(NULL_BRUSH));
    MoveTo(t.dc, e[0], e[1]);
    LineTo(t.dc, e[2], e[3]);
    int dx = e[2] - e[0], dy = e[3] - e[1];
    // The major axis sets the pixel count: (1, 1) to (14, 6) has dx = 13 and dy = 5, so 13 pixels
    // with the end left out.
    int steps = std::max(std::abs(dx), std::abs(dy));
    std::vector<std::pair<int, int>> pixels = RedPixels(t);
    ASSERT_EQ(static_cast<int>(pixels.size()), steps) << e[0] << "," << e[1];
    EXPECT_EQ(GetPixel(t.dc, e[0], e[1]), kRed);
    EXPECT_NE(GetPixel(t.dc, e[2], e[3]), kRed);
    for (auto [x, y] : pixels) {
      // Distance from the ideal line along the minor axis.
      double off = std::abs(dx) >= std::abs(dy)
                       ? std::abs(e[1] + (x - e[0]) * double(dy) / dx - y)
                       : std::abs(e[0] + (y - e[1]) * double(dx) / dy - x);
      // For (1, 1) to (14, 6) the ideal row at x = 4 is 1 + 3 * 5 / 13 = 2.15, so row 2 passes and
      // row 3 fails. A tie may go either way: (8, 2) to (0, 9) crosses x = 4 at 5.5, and rows 5
      // and 6 both pass.
      EXPECT_LE(off, 0.5) << x << "," << y;
    }
  }
}

TEST(GdiLines, LinesFarBeyondTheBitmapDrawTheirVisiblePart) {
  Target t(5, 3);
  Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), GetStockObject(NULL_BRUSH));
  // The ends are 4,000,000,000 apart, which a signed 32-bit int cannot hold, so a plain int
  // difference would overflow.
  MoveTo(t.dc, -2000000000, 1);
  LineTo(t.dc, 2000000000, 1);
  MoveTo(t.dc, -1000000000, -1000000000);
  LineTo(t.dc, 1000000000, 1000000000);
  EXPECT_EQ(t.Picture(), (std::vector<std::string>{"R....", "RRRRR", "..R.."}));
}

TEST(GdiLines, MoveToReturnsTheOldPositionPackedAndLineToMovesIt) {
  Target t(4, 4);
  MoveTo(t.dc, 3, -1);
  // x sits in the low word and y in the high word, each cut to 16 bits: 3 gives 0x0003 and -1
  // gives 0xFFFF.
  EXPECT_EQ(MoveTo(t.dc, 1, 2), 0xFFFF0003u);
  LineTo(t.dc, 2, 2);
  POINT p;
  // The position is now the line's end point (2, 2), although LineTo leaves that pixel unpainted.
  EXPECT_TRUE(MoveToEx(t.dc, 0, 0, &p));
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(MoveTo(0x7777, 0, 0), 0u);
  EXPECT_FALSE(LineTo(0x7777, 1, 1));
}

TEST(GdiRectangles, OutlineOnTheFirstAndLastColumnsAndRowsInsideTheRightAndBottom) {
  Target t(7, 6);
  {
    Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlue));
    EXPECT_TRUE(Rectangle(t.dc, 1, 1, 6, 5));
  }
  EXPECT_EQ(t.Picture(), (std::vector<std::string>{".......", ".RRRRR.", ".RBBBR.", ".RBBBR.",
                                                   ".RRRRR.", "......."}));
}

TEST(GdiRectangles, NullBrushDrawsTheOutlineOnlyAndNullPenFillsTheWholeBox) {
  Target outline(6, 5);
  {
    Tools tools(outline.dc, CreatePen(PS_SOLID, 1, kRed), GetStockObject(NULL_BRUSH));
    Rectangle(outline.dc, 0, 0, 5, 4);
  }
  EXPECT_EQ(outline.Picture(),
            (std::vector<std::string>{"RRRRR.", "R...R.", "R...R.", "RRRRR.", "......"}));
  Target filled(6, 5);
  {
    Tools tools(filled.dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBlue));
    Rectangle(filled.dc, 1, 1, 4, 3);
  }
  EXPECT_EQ(filled.Picture(),
            (std::vector<std::string>{"......", ".BBB..", ".BBB..", "......", "......"}));
}

TEST(GdiRectangles, PenAndBrushOfOneColourCoverExactlyTheBoxWithoutRightAndBottom) {
  Target t(12, 12);
  {
    Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kRed));
    Rectangle(t.dc, 0, 0, 10, 10);
  }
  // One colour hides the border between outline and fill, so a gap or an overrun shows in the
  // count. RedPixels lists no pixel twice, so 100 pixels within x < 10 and y < 10 are the full 10
  // x 10 box.
  std::vector<std::pair<int, int>> pixels = RedPixels(t);
  ASSERT_EQ(pixels.size(), 100u);
  for (auto [x, y] : pixels) EXPECT_TRUE(x < 10 && y < 10) << x << "," << y;
}

TEST(GdiRectangles, RoundRectCutsItsCornersSymmetricallyAndKeepsTheEdgeRule) {
  Target t(14, 12);
  {
    Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlue));
    RoundRect(t.dc, 1, 1, 13, 11, 6, 6);
  }
  std::vector<std::string> p = t.Picture();
  EXPECT_EQ(p[1][1], '.');      // corner cut away
  EXPECT_EQ(p[1][7], 'R');      // middle of the top edge
  EXPECT_EQ(p[6][1], 'R');      // middle of the left edge
  EXPECT_EQ(p[6][12], 'R');     // right edge on column right - 1
  EXPECT_EQ(p[10][7], 'R');     // bottom edge on row bottom - 1
  EXPECT_EQ(p[6][6], 'B');      // inside
  EXPECT_EQ(p[6][13], '.');
  for (int y = 0; y < 12; ++y)  // left/right mirror over columns 1..12
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p[y][1 + i], p[y][12 - i]) << y << "," << i;
  for (int j = 0; j < 5; ++j) EXPECT_EQ(p[1 + j], p[10 - j]) << "row " << 1 + j;  // top/bottom
  // Without corners it is a plain rectangle.
  Target plain(6, 5), round(6, 5);
  {
    Tools a(plain.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlue));
    Rectangle(plain.dc, 0, 0, 5, 4);
    Tools b(round.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlue));
    RoundRect(round.dc, 0, 0, 5, 4, 0, 0);
  }
  EXPECT_EQ(plain.Picture(), round.Picture());
}

TEST(GdiClipping, EveryPrimitiveStaysInsideTheClipRectangle) {
  Target t(8, 6);
  SetDcClip(t.dc, {2, 1, 6, 4});
  {
    Tools tools(t.dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBlue));
    Rectangle(t.dc, 0, 0, 8, 6);
    MoveTo(t.dc, 0, 2);
    LineTo(t.dc, 8, 2);
    EXPECT_EQ(SetPixel(t.dc, 1, 1, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(t.dc, 1, 1), CLR_INVALID);
  }
  RECT all = {0, 0, 8, 6};
  EXPECT_EQ(FillRect(t.dc, &all, GetStockObject(BLACK_BRUSH)), 1);
  // Widened first, or the pixels outside the old clip would read as '?' as well. The '?' block in
  // the picture is the black fill, which covers the red and blue drawn before within columns 2..5
  // and rows 1..3.
  SetDcClip(t.dc, {0, 0, 8, 6});
  EXPECT_EQ(t.Picture(), (std::vector<std::string>{"........", "..????..", "..????..",
                                                   "..????..", "........", "........"}));
  // Selecting a bitmap gives the DC the whole new bitmap again.
  SetDcClip(t.dc, {0, 0, 1, 1});
  HBITMAP other = CreateCompatibleBitmap(t.dc, 4, 4);
  HGDIOBJ mine = SelectObject(t.dc, other);
  // (3, 3) is outside the 1 x 1 clip set above, so success shows that the selection reset it.
  EXPECT_EQ(SetPixel(t.dc, 3, 3, kRed), kRed);
  SelectObject(t.dc, mine);
  DeleteObject(other);
  // An empty clip draws nothing.
  SetDcClip(t.dc, {5, 5, 5, 5});
  FillRect(t.dc, &all, GetStockObject(BLACK_BRUSH));
  SetDcClip(t.dc, {0, 0, 8, 6});
  EXPECT_EQ(GetPixel(t.dc, 0, 0), kWhite);
}

TEST(GdiClipping, SurfaceDcsDrawIntoTheirSurfaceWithinTheirClip) {
  std::unique_ptr<Bitmap> made = NewBitmap(10, 8, 32, true);
  // Taken before std::move, which leaves made empty; the pointer is still used below to look into
  // the surface.
  const uint32_t* pixels = reinterpret_cast<uint32_t*>(made->memory);
  int rowPixels = made->stride / 4;
  HBITMAP surface = AddGdiObject(std::move(made));
  HDC dc = CreateSurfaceDc(surface, {1, 1, 9, 7});
  ASSERT_NE(dc, 0);
  RECT all = {0, 0, 10, 8};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &all, red);
  // A COLORREF keeps red in its low byte, while a stored pixel has red in bits 16 to 23 and 0xFF
  // on top. The clip {1, 1, 9, 7} covers columns 1..8 and rows 1..6, so (1, 1) and (8, 6) are its
  // outermost painted corners.
  EXPECT_EQ(pixels[1 * rowPixels + 1], 0xFFFF0000u);
  EXPECT_EQ(pixels[6 * rowPixels + 8], 0xFFFF0000u);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels[7 * rowPixels + 9], 0u);
  EXPECT_EQ(pixels[3 * rowPixels + 9], 0u);
  SetDcClip(dc, {0, 0, 10, 8});
  EXPECT_EQ(SetPixel(dc, 0, 0, kBlue), kBlue);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);

  // Pens and brushes select as everywhere; another bitmap cannot.
  HBITMAP other = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_EQ(SelectObject(dc, other), 0);
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), red);
  // The surface stays while the DC lives; a surface DC is not a memory DC.
  EXPECT_FALSE(DeleteObject(surface));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(DeleteSurfaceDc(dc));
  EXPECT_FALSE(DeleteSurfaceDc(dc));
  // Deleting the DC released the surface, so the call refused above now succeeds.
  EXPECT_TRUE(DeleteObject(surface));
  HDC memory = CreateCompatibleDC(0);
  EXPECT_FALSE(DeleteSurfaceDc(memory));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(CreateSurfaceDc(red, {0, 0, 1, 1}), 0);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(other));
}

TEST(GdiColours, ColoursDrawnIntoIndexedBitmapsBecomeTheNearestTableEntry) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header = {40, 4, -1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  info.colors[1] = {0, 0, 250, 0};    // near red
  info.colors[2] = {250, 0, 0, 0};    // near blue
  info.colors[3] = {255, 255, 255, 0};
  HDC dc = WinGCreateDC();
  void* bits = nullptr;
  HBITMAP b = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &bits);
  HGDIOBJ old = SelectObject(dc, b);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveTo(dc, 0, 0);
  LineTo(dc, 2, 0);
  // SetPixel returns the colour the pixel really got, not the one asked for. The line above
  // stopped at x = 1, so p[2] comes from this call.
  EXPECT_EQ(SetPixel(dc, 2, 0, RGB(10, 0, 240)), RGB(0, 0, 250));
  EXPECT_EQ(SetPixel(dc, 3, 0, RGB(240, 250, 255)), kWhite);
  const BYTE* p = static_cast<BYTE*>(bits);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[2], 2);
  EXPECT_EQ(p[3], 3);
  // GetPixel looks the stored index up in the table, so it gives entry 1's red of 250 and not the
  // pen's 255.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(250, 0, 0));
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
}
