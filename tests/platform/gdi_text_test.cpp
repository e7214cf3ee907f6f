/*
 * Checks how text calls on a memory device context reach a rasterizer and what they leave in its
 * bitmap. A fake table of three functions is put in the desktop section, so the results depend on
 * no real font. TextOut ends in FakeDraw, which stores each request in the global g_draws and
 * paints one pixel per byte; the tests then compare both the record and the pixels. Since g_draws
 * is shared by the tests, it is emptied before each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop_section.h"
#include "gdi.h"
#include "gdi/gdi_objects.h"

namespace {

// A rasterizer that records what it is asked: every byte is 6 x 12 pixels,
// and draw paints the cell's top-left pixel of each byte.
struct Recorded {
  TextRequest request;
  // Text and face are copied while draw runs, because the request itself holds only pointers to
  // them.
  std::string text;
  std::string face;
  uint32_t pixelUnderOrigin;  // what the target held at (x, y) when draw ran
};
std::vector<Recorded> g_draws;

bool FakeDraw(const TextRequest& r) {
  Recorded rec{r, std::string(r.text, r.count), r.font->lfFaceName, 0};
  // The stride counts bytes, so the row is found on a byte pointer before the cast to 32-bit
  // pixels. This read has no clip check, unlike the loop below: a test must start its text inside
  // the bitmap.
  const BYTE* row = reinterpret_cast<const BYTE*>(r.pixels) + static_cast<size_t>(r.y) * r.stride;
  rec.pixelUnderOrigin = reinterpret_cast<const uint32_t*>(row)[r.x];
  g_draws.push_back(rec);
  // Byte i is marked at x + 6 * i: "ab" at x 3 marks columns 3 and 9. A COLORREF has red in its
  // low byte and the pixel has blue there, so the channels are swapped: RGB(0, 0, 255) is stored
  // as 0xFF0000FF.
  for (int i = 0; i < r.count; ++i) {
    int x = r.x + 6 * i;
    if (x >= r.clip.left && x < r.clip.right && r.y >= r.clip.top && r.y < r.clip.bottom)
      reinterpret_cast<uint32_t*>(reinterpret_cast<BYTE*>(r.pixels) + r.y * r.stride)[x] =
          0xFF000000u | GetRValue(r.textColor) << 16 | GetGValue(r.textColor) << 8 |
          GetBValue(r.textColor);
  }
  return true;
}

bool FakeMeasure(const TextRequest& r, SIZE* size) {
  // Measuring has no target, so the request must come without pixels.
  EXPECT_EQ(r.pixels, nullptr);
  *size = {static_cast<int16_t>(6 * r.count), 12};
  return true;
}

bool FakeMetrics(const LOGFONT& font, TEXTMETRIC* tm) {
  tm->tmHeight = font.lfHeight;
  tm->tmAscent = static_cast<int16_t>(font.lfHeight - 2);
  tm->tmDescent = 2;
  tm->tmAveCharWidth = 6;
  tm->tmMaxCharWidth = 12;
  return true;
}

const TextRasterizer kFake = {FakeDraw, FakeMeasure, FakeMetrics};

class GdiText : public ::testing::Test {
 protected:
  void SetUp() override {
    g_draws.clear();
    test::ReplaceSection(&user::DesktopHost::text, &kFake);
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(dc, 40, 20);
    old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 40, 20};
    // On a white ground any pixel that a box or a glyph touched stands out.
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
  }
  void TearDown() override {
    test::ReplaceSection(&user::DesktopHost::text, nullptr);
    // The bitmap is taken out of the context first, as GDI does not delete one that is still
    // selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
};

}  // namespace

TEST_F(GdiText, TheRequestCarriesTargetClipPositionFontAndColour) {
  LOGFONT lf = {};
  lf.lfHeight = 12;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // The clip is smaller than the 40 x 20 bitmap on every side, so a request that carried the
  // bitmap's bounds instead would fail.
  SetDcClip(dc, {2, 1, 30, 19});
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(TextOut(dc, 3, 4, "ab", 2));
  ASSERT_EQ(g_draws.size(), 1u);
  const TextRequest& r = g_draws[0].request;
  BITMAP bm;
  ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(r.pixels, bm.bmBits);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 20);
  // 40 pixels of 4 bytes.
  EXPECT_EQ(r.stride, 160);
  EXPECT_EQ(r.clip.left, 2);
  EXPECT_EQ(r.clip.top, 1);
  EXPECT_EQ(r.clip.right, 30);
  EXPECT_EQ(r.clip.bottom, 19);
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(g_draws[0].text, "ab");
  EXPECT_EQ(g_draws[0].face, "ＭＳ ゴシック");
  // Read through the recorded pointer, so this must come before the font is deselected and
  // deleted.
  EXPECT_EQ(r.font->lfHeight, 12);
  EXPECT_EQ(r.font->lfWeight, FW_BOLD);
  EXPECT_EQ(r.textColor, RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 9, 4), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 4, 5), RGB(255, 255, 255));  // transparent: no box
  EXPECT_EQ(SelectObject(dc, oldFont), font);
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(GdiText, OpaqueModeFillsTheTextBoxBeforeTheGlyphs) {
  SetBkColor(dc, RGB(255, 0, 0));
  ASSERT_EQ(GetBkMode(dc), OPAQUE);  // the default
  ASSERT_TRUE(TextOut(dc, 1, 2, "abc", 3));
  ASSERT_EQ(g_draws.size(), 1u);
  // Red was already there when draw started, which shows that the box is filled first.
  EXPECT_EQ(g_draws[0].pixelUnderOrigin, 0xFFFF0000u);
  EXPECT_EQ(GetPixel(dc, 18, 13), RGB(255, 0, 0));  // box 1..18 x 2..13
  EXPECT_EQ(GetPixel(dc, 19, 13), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 18, 14), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 2), RGB(0, 0, 0));  // glyph in the default text colour
}

TEST_F(GdiText, ACountThatCutsADoubleByteCharacterLeavesItOut) {
  const char* text = "aあい";  // 1 + 2 + 2 bytes of CP932
  // Holds only if the literal is compiled as CP932; in UTF-8 it would be 7 bytes.
  ASSERT_EQ(std::strlen(text), 5u);
  struct Case {
    int count;
    int sent;
  } cases[] = {{5, 5}, {4, 3}, {3, 3}, {2, 1}, {1, 1}};
  for (const Case& c : cases) {
    g_draws.clear();
    ASSERT_TRUE(TextOut(dc, 0, 0, text, c.count));
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].request.count, c.sent) << "count " << c.count;
    EXPECT_EQ(LOWORD(GetTextExtent(dc, text, c.count)), 6 * c.sent);
  }
  g_draws.clear();
  // A count of zero succeeds without calling the rasterizer.
  EXPECT_TRUE(TextOut(dc, 0, 0, text, 0));
  EXPECT_TRUE(g_draws.empty());
}

TEST_F(GdiText, ExtentAndMetricsComeFromTheRasterizer) {
  // Width is in the low word, height in the high one: 4 bytes of 6 pixels give 24.
  EXPECT_EQ(GetTextExtent(dc, "abcd", 4), MAKELONG(24, 12));
  LOGFONT lf = {};
  lf.lfHeight = 16;
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

TEST_F(GdiText, WithoutARasterizerTextDrawsNothingAndMeasuresNothing) {
  test::ReplaceSection(&user::DesktopHost::text, nullptr);
  EXPECT_FALSE(TextOut(dc, 0, 0, "ab", 2));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));  // no opaque box either
  EXPECT_EQ(GetTextExtent(dc, "ab", 2), 0u);
  TEXTMETRIC tm;
  EXPECT_FALSE(GetTextMetrics(dc, &tm));
  // tm was not initialised, so the zero has to come from the failed call.
  EXPECT_EQ(tm.tmHeight, 0);
  EXPECT_TRUE(g_draws.empty());
}

TEST_F(GdiText, IndexedBitmapsAndBadArgumentsAreRefused) {
  HDC wing = WinGCreateDC();
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {{40, 8, -8, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, {}};
  void* bits;
  HBITMAP indexed = WinGCreateBitmap(wing, reinterpret_cast<BITMAPINFO*>(&info), &bits);
  HGDIOBJ oldBitmap = SelectObject(wing, indexed);
  EXPECT_FALSE(TextOut(wing, 0, 0, "a", 1));
  SelectObject(wing, oldBitmap);
  DeleteObject(indexed);
  DeleteDC(wing);
  EXPECT_FALSE(TextOut(dc, 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOut(dc, 0, 0, "a", -1));
  EXPECT_FALSE(TextOut(0x7777, 0, 0, "a", 1));
  // None of the refused calls got as far as the rasterizer.
  EXPECT_TRUE(g_draws.empty());
}
