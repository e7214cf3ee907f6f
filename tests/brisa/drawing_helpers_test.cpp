/*
 * Draws with the helpers on small in-memory bitmaps and compares the outcome with expected pixels,
 * mostly as rows of letters. Canvas supplies a bitmap of known background, Picture turns its
 * pixels into letters, and Expect sends the wanted rows through the same mapping, so both sides
 * compare as strings. Tests of lines, boxes and frames also check that the DC has its stock pen
 * and brush back. Text goes through a fake rasterizer installed for one test, and bitmap files and
 * resources come from BMP bytes built here, some of them damaged on purpose.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brisa.h"
#include "desktop_section.h"
#include "gdi/gdi_objects.h"
#include "resources.h"
#include "test_support.h"
#include "user.h"

namespace {

// Differs from black, white and the drawing colours, so a pixel left alone cannot be mistaken for
// one painted in a default colour.
constexpr COLORREF kBackground = RGB(1, 2, 3);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A memory DC with a 32-bit bitmap of w x h filled with kBackground.
struct Canvas {
  Canvas(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(0, w, h);
    oldBitmap = SelectObject(dc, bitmap);
    // RECT holds 16-bit coordinates here, so a canvas side must not exceed 32767.
    RECT all = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The pixels as rows of letters: each colour of legend becomes its letter,
  // kBackground '.', any other colour '?'.
  std::string Picture(const std::map<char, COLORREF>& legend) const {
    std::string out;
    for (int y = 0; y < height; ++y) {
      // Every row ends in a newline, the last one too, so strings written out by hand in the tests
      // need it as well.
      for (int x = 0; x < width; ++x) out += Letter(GetPixel(dc, x, y), legend);
      out += '\n';
    }
    return out;
  }
  static char Letter(COLORREF c, const std::map<char, COLORREF>& legend) {
    // The background is tested before the legend: a legend colour equal to it also becomes '.'.
    if (c == kBackground) return '.';
    // The map is walked in letter order, so the lowest letter wins when colours coincide. If A and
    // D share a colour, both come out as A.
    for (auto& [letter, colour] : legend)
      if (colour == c) return letter;
    return '?';
  }
  // Rows given as strings, with the same letters as Picture. Letters whose
  // colours coincide compare alike, because both sides go through Letter.
  static std::string Expect(const std::vector<std::string>& rows,
                            const std::map<char, COLORREF>& legend) {
    std::string out;
    for (const std::string& row : rows) {
      // at() throws for a letter the legend lacks, so a mistyped row fails the test instead of
      // matching by chance.
      for (char ch : row) out += ch == '.' ? '.' : Letter(legend.at(ch), legend);
      out += '\n';
    }
    return out;
  }

  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
};

// The DC's pen and brush are the stock ones every DC starts with.
void ExpectStockPenAndBrush(HDC dc) {
  // SelectObject returns what was selected before, which is the way to read the current pen and
  // brush. Both stock objects stay selected afterwards, whatever the checks find.
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(pen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(brush, GetStockObject(WHITE_BRUSH));
}

}  // namespace

TEST(DrawingHelpers, LineLeavesOutItsEndPointInEveryDirection) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> rows;
  };
  // Right, left, down and up. The start pixel is painted and the end pixel is not: from (5,2) to
  // (0,2) columns 5 to 1 are red and column 0 stays background. The upward line ends at y = -1,
  // outside the canvas, so that row 0 is still painted.
  const Case cases[] = {
      {0, 0, 5, 0, {"RRRRR.", "......", "......"}},
      {5, 2, 0, 2, {"......", "......", ".RRRRR"}},
      {1, 0, 1, 3, {".R....", ".R....", ".R...."}},
      {4, 2, 4, -1, {"....R.", "....R.", "....R."}},
  };
  const std::map<char, COLORREF> legend = {{'R', kRed}};
  for (const Case& c : cases) {
    Canvas canvas(6, 3);
    MYLINE(canvas.dc, c.x1, c.y1, c.x2, c.y2, kRed);
    EXPECT_EQ(canvas.Picture(legend), Canvas::Expect(c.rows, legend))
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    ExpectStockPenAndBrush(canvas.dc);
  }
  Canvas wide(12, 1);
  MYLINE(wide.dc, 0, 0, 10, 0, kRed);
  EXPECT_EQ(wide.Picture(legend), "RRRRRRRRRR..\n");  // 0..9, not 10
}

TEST(DrawingHelpers, BoxOutlinesAndFilledBoxExcludeRightAndBottom) {
  const std::map<char, COLORREF> legend = {{'R', kRed}};
  Canvas box(7, 6);
  // Right 6 and bottom 5 are exclusive, so columns 1 to 5 and rows 1 to 4 are covered. The canvas
  // is one pixel larger on each side to show any overrun.
  MYBOX(box.dc, 1, 1, 6, 5, kRed);
  EXPECT_EQ(box.Picture(legend), Canvas::Expect({".......",
                                                 ".RRRRR.",
                                                 ".R...R.",
                                                 ".R...R.",
                                                 ".RRRRR.",
                                                 "......."},
                                                legend));
  ExpectStockPenAndBrush(box.dc);
  Canvas filled(7, 6);
  MYBOXF(filled.dc, 1, 1, 6, 5, kRed);
  EXPECT_EQ(filled.Picture(legend), Canvas::Expect({".......",
                                                    ".RRRRR.",
                                                    ".RRRRR.",
                                                    ".RRRRR.",
                                                    ".RRRRR.",
                                                    "......."},
                                                   legend));
  ExpectStockPenAndBrush(filled.dc);
}

TEST(DrawingHelpers, RoundRectIsFilledInsideItsBox) {
  Canvas canvas(12, 12);
  // Single points are sampled rather than a whole picture, which leaves the exact curve of the
  // corners open. With the right and bottom at 11, the last column and row that may be painted are
  // 10.
  MYROUNDRECT(canvas.dc, 1, 1, 11, 11, 4, kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 6, 6), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 6, 1), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kBackground);  // the corner is rounded off
  EXPECT_EQ(GetPixel(canvas.dc, 11, 6), kBackground);
  EXPECT_EQ(GetPixel(canvas.dc, 6, 11), kBackground);
  ExpectStockPenAndBrush(canvas.dc);
}

TEST(DrawingHelpers, ThreeDBoxWithTwoColours) {
  const std::map<char, COLORREF> legend = {{'L', kRed}, {'D', kBlue}};
  Canvas canvas(11, 11);
  // The first colour takes the top and left edges, the second the bottom and right. The top-right
  // and bottom-left corners belong to the second colour, and the inside is not filled.
  MY3DBOX(canvas.dc, 0, 0, 10, 10, kRed, kBlue);
  EXPECT_EQ(canvas.Picture(legend), Canvas::Expect({"LLLLLLLLLD.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "L........D.",
                                                    "DDDDDDDDDD.",
                                                    "..........."},
                                                   legend));
  ExpectStockPenAndBrush(canvas.dc);
}

TEST(DrawingHelpers, ThreeDBoxWithASchemeOfSystemColours) {
  // A outer top/left, B outer bottom/right, C inner top/left, D inner
  // bottom/right.
  const std::vector<std::string> frame = {"AAAAAAAB",
                                          "ACCCCCDB",
                                          "AC....DB",
                                          "AC....DB",
                                          "AC....DB",
                                          "AC....DB",
                                          "ADDDDDDB",
                                          "BBBBBBBB"};
  // Codes 0 to 3 stand for the four named colours; from 4 on the code is itself the system colour
  // index.
  const int codeColour[16] = {COLOR_WINDOWFRAME, COLOR_BTNSHADOW, COLOR_BTNFACE,
                              COLOR_BTNHIGHLIGHT, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The scheme's hex digits, from the highest, are A, C, D and B. 0x3210 thus gives a highlight
  // outside top/left, button face inside it, shadow at the inner bottom/right and the window frame
  // colour outside. 0x4F9E covers codes above 3: A is 4, C is 15, D is 9 and B is 14.
  for (WORD scheme : {0x3210, 0x0123, 0x2301, 0x4F9E}) {
    std::map<char, COLORREF> legend = {
        {'A', GetSysColor(codeColour[(scheme >> 12) & 15])},
        {'C', GetSysColor(codeColour[(scheme >> 8) & 15])},
        {'D', GetSysColor(codeColour[(scheme >> 4) & 15])},
        {'B', GetSysColor(codeColour[scheme & 15])},
    };
    Canvas canvas(8, 8);
    MY3DBOX(canvas.dc, 0, 0, 8, 8, scheme);
    EXPECT_EQ(canvas.Picture(legend), Canvas::Expect(frame, legend)) << std::hex << scheme;
    ExpectStockPenAndBrush(canvas.dc);
  }
}

TEST(DrawingHelpers, BitBltAndStretchBltLeaveTheCallersBitmap) {
  // Source 2 x 2: red green / blue red.
  Canvas source(2, 2);
  SetPixel(source.dc, 0, 0, kRed);
  SetPixel(source.dc, 1, 0, kGreen);
  SetPixel(source.dc, 0, 1, kBlue);
  SetPixel(source.dc, 1, 1, kRed);
  HBITMAP bitmap = CreateCompatibleBitmap(0, 2, 2);
  HDC copyDc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(copyDc, bitmap);
  BitBlt(copyDc, 0, 0, 2, 2, source.dc, 0, 0, SRCCOPY);
  // A bitmap can be selected into only one DC at a time, so it is released here before the helpers
  // get it.
  SelectObject(copyDc, old);
  DeleteDC(copyDc);

  const std::map<char, COLORREF> legend = {{'R', kRed}, {'G', kGreen}, {'B', kBlue}};
  Canvas blit(4, 3);
  // One row of two pixels is taken from source (0,1), the blue red row, and lands at (1,1).
  MYBITBLT(blit.dc, 1, 1, 2, 1, bitmap, 0, 1);
  EXPECT_EQ(blit.Picture(legend), Canvas::Expect({"....", ".BR.", "...."}, legend));
  Canvas stretch(5, 5);
  // Doubling both sides turns each source pixel into a 2 x 2 block.
  MYSTRETCHBLT(stretch.dc, 1, 1, 4, 4, bitmap, 0, 0, 2, 2);
  EXPECT_EQ(stretch.Picture(legend),
            Canvas::Expect({".....", ".RRGG", ".RRGG", ".BBRR", ".BBRR"}, legend));
  // The bitmap is still the caller's, unselected: it can be selected and deleted.
  BITMAP info;
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_TRUE(DeleteObject(bitmap));
}

namespace {

// A stand-in rasterizer: every byte is an 8 x 10 cell whose only glyph
// pixel is its top-left corner.
constexpr int kCellWidth = 8, kCellHeight = 10;

bool FakeDraw(const TextRequest& r) {
  for (int i = 0; i < r.count; ++i) {
    int x = r.x + i * kCellWidth, y = r.y;
    // Pixels outside the clip rectangle are skipped, which also keeps the write below within the
    // area the caller allows.
    if (x < r.clip.left || x >= r.clip.right || y < r.clip.top || y >= r.clip.bottom) continue;
    // stride is in bytes and a pixel takes four, hence the division. COLORREF keeps red in its low
    // byte while the buffer wants it in bits 16 to 23, so the channels are repacked with full
    // alpha: kRed, 0x0000FF, is stored as 0xFFFF0000.
    r.pixels[y * (r.stride / 4) + x] = 0xFF000000u | (GetRValue(r.textColor) << 16) |
                                       (GetGValue(r.textColor) << 8) | GetBValue(r.textColor);
  }
  return true;
}
bool FakeMeasure(const TextRequest& r, SIZE* size) {
  // The width must agree with the cells FakeDraw steps through: two bytes measure 16 x 10.
  size->cx = static_cast<int16_t>(r.count * kCellWidth);
  size->cy = kCellHeight;
  return true;
}
bool FakeMetrics(const LOGFONT&, TEXTMETRIC* m) {
  *m = {};
  m->tmHeight = kCellHeight;
  m->tmAscent = kCellHeight - 2;
  m->tmDescent = 2;
  m->tmAveCharWidth = kCellWidth;
  return true;
}
const TextRasterizer kFakeRasterizer = {FakeDraw, FakeMeasure, FakeMetrics};

// Installs the fake for the lifetime of the object. The destructor takes it out even when an
// assertion leaves the test early, so later tests do not draw with it.
struct WithFakeRasterizer {
  WithFakeRasterizer() { test::ReplaceSection(&user::DesktopHost::text, &kFakeRasterizer); }
  ~WithFakeRasterizer() { test::ReplaceSection(&user::DesktopHost::text, nullptr); }
};

}  // namespace

TEST(DrawingHelpers, DrawTextIsTransparentAndLeavesOpaqueMode) {
  WithFakeRasterizer fake;
  // The helper ends in OPAQUE mode whichever mode it found, so it does not restore the mode. The
  // text colour, in contrast, must be the caller's again.
  for (int modeBefore : {OPAQUE, TRANSPARENT}) {
    Canvas canvas(24, 12);
    SetBkMode(canvas.dc, modeBefore);
    SetBkColor(canvas.dc, kGreen);
    SetTextColor(canvas.dc, kBlue);
    MYDRAWTEXT(canvas.dc, 2, 1, "ab", kRed);
    // Glyph pixels in the colour given; the rest of the text box untouched
    // (an opaque background would have painted it green).
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), kRed);
    // The second character's cell starts at 2 + 8 = 10.
    EXPECT_EQ(GetPixel(canvas.dc, 10, 1), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 3, 1), kBackground);
    EXPECT_EQ(GetPixel(canvas.dc, 5, 6), kBackground);
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(GetTextColor(canvas.dc), kBlue);
  }
}

TEST(DrawingHelpers, MakeFontAndSetFont) {
  const char face[] = "ＭＳ ゴシック";
  // The last argument selects the weight: 1 gives bold, 0 normal. The height stays positive, which
  // GDI takes as the cell height, and width 0 leaves the width to the font.
  HFONT font = MYMAKEFONT(face, 12, 1);
  ASSERT_NE(font, 0);
  LOGFONT lf;
  ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfQuality, 0);
  EXPECT_STREQ(lf.lfFaceName, face);
  EXPECT_TRUE(DeleteObject(font));

  // A face longer than LOGFONT holds is cut before a whole character.
  std::string longFace;
  for (int i = 0; i < 20; ++i) longFace += "ゴ";
  font = MYMAKEFONT(("x" + longFace).c_str(), 10, 0);
  ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  // In UTF-8 each ゴ takes three bytes, so the expected name is the x and ten whole characters, 31
  // bytes. The x shifts the characters off multiples of three.
  EXPECT_EQ(std::string(lf.lfFaceName), std::string("x").append(longFace, 0, 30));
  DeleteObject(font);

  Canvas canvas(2, 2);
  // The return value is the font selected before, here the one a fresh DC starts with. The caller
  // needs it to get the new font out of the DC.
  HFONT before = MYSETFONT(canvas.dc, face, 12, 0);
  EXPECT_EQ(before, GetStockObject(SYSTEM_FONT));
  // Selecting the old font back yields the one the helper made, which is then free to be deleted.
  HFONT selected = SelectObject(canvas.dc, before);  // the caller's clean-up
  ASSERT_EQ(GetObject(selected, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_STREQ(lf.lfFaceName, face);
  EXPECT_TRUE(DeleteObject(selected));
}

namespace {

// A 24-bit bottom-up BMP of w x h whose pixel (x, y from the top) is
// colour(x, y); fields can be damaged afterwards through the returned bytes.
test::Bytes MakeBmp(int w, int h, COLORREF (*colour)(int, int)) {
  // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 and takes 12.
  int rowBytes = (w * 3 + 3) / 4 * 4;
  test::Bytes b = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header. The damage below relies on this
  // layout: file size at 2, pixel offset at 10, info header size at 14, width at 18, height at 22
  // and bits per pixel at 28.
  test::PutLE32(b, 54 + rowBytes * h);
  test::PutLE32(b, 0);
  test::PutLE32(b, 54);
  test::PutLE32(b, 40);
  test::PutLE32(b, w);
  test::PutLE32(b, h);
  test::PutLE16(b, 1);
  test::PutLE16(b, 24);
  for (int i = 0; i < 6; ++i) test::PutLE32(b, 0);
  // A positive height means the bottom row is stored first. Each pixel is blue, green, red, the
  // reverse of COLORREF's byte order.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      COLORREF c = colour(x, y);
      b.push_back(GetBValue(c));
      b.push_back(GetGValue(c));
      b.push_back(GetRValue(c));
    }
    for (int i = w * 3; i < rowBytes; ++i) b.push_back(0);
  }
  return b;
}

// A red top row above one green pixel and blue ones: a picture flipped, mirrored or with swapped
// channels would look different.
COLORREF Stripes(int x, int y) { return y == 0 ? kRed : x == 0 ? kGreen : kBlue; }

// Overwrites four bytes in place, low byte first; at + 4 must not exceed the size of b.
void Put32(test::Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(DrawingHelpers, DisplayBmpDrawsAFileAtItsOwnSize) {
  std::string dir = test::ScratchDir("DrawingHelpers.DisplayBmp");
  std::string path = dir + "/three.bmp";
  test::WriteBytes(path, MakeBmp(3, 2, Stripes));
  const std::map<char, COLORREF> legend = {{'R', kRed}, {'G', kGreen}, {'B', kBlue}};
  Canvas canvas(5, 4);
  // -1 for width and height asks for the picture's own size, here 3 x 2.
  EXPECT_EQ(MYDISPLAYBMP(canvas.dc, path.c_str(), 1, 1, -1, -1), 0);
  EXPECT_EQ(canvas.Picture(legend), Canvas::Expect({".....", ".RRR.", ".GBB.", "....."}, legend));
  Canvas part(5, 4);
  EXPECT_EQ(MYDISPLAYBMP(part.dc, path.c_str(), 0, 0, 2, 1), 0);
  // The source rectangle starts at the picture's bottom row, as StretchDIBits counts.
  EXPECT_EQ(part.Picture(legend), Canvas::Expect({"GB...", ".....", ".....", "....."}, legend));
  Canvas none(2, 2);
  // A file that does not exist returns -1, while the damaged files of the next test return 0.
  EXPECT_EQ(MYDISPLAYBMP(none.dc, (dir + "/missing.bmp").c_str(), 0, 0, -1, -1), -1);
}

TEST(DrawingHelpers, DisplayBmpOfADamagedFileDrawsNothing) {
  std::string dir = test::ScratchDir("DrawingHelpers.DisplayBmpDamaged");
  struct Case {
    const char* what;
    void (*damage)(test::Bytes&);
  };
  // The intact file has 78 bytes: 54 of headers and two rows of 12. Cutting four bytes leaves the
  // last row incomplete, and bfSize is zeroed with it so that this field does not give the cut
  // away. With 8 bits per pixel a full colour table would take 256 x 4 bytes, far more than the 60
  // left.
  const Case cases[] = {
      {"pixels beyond the end", [](test::Bytes& b) { Put32(b, 10, 40); }},
      {"offset far past the file", [](test::Bytes& b) { Put32(b, 10, 0xFFFFFF00u); }},
      {"offset inside the header", [](test::Bytes& b) { Put32(b, 10, 20); }},
      {"huge width", [](test::Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
      {"huge height", [](test::Bytes& b) { Put32(b, 22, 0x00FFFFFF); }},
      {"info header larger than the file", [](test::Bytes& b) { Put32(b, 14, 0x10000); }},
      {"info header too small", [](test::Bytes& b) { Put32(b, 14, 12); }},
      {"rows cut short", [](test::Bytes& b) { b.resize(b.size() - 4); Put32(b, 2, 0); }},
      {"colour table past the end", [](test::Bytes& b) { b[28] = 8; b.resize(60); }},
      {"header only", [](test::Bytes& b) { b.resize(20); }},
      {"shorter than a file header", [](test::Bytes& b) { b.resize(9); }},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one damage does not carry over to the next.
    test::Bytes bytes = MakeBmp(3, 2, Stripes);
    c.damage(bytes);
    std::string path = dir + "/damaged.bmp";
    test::WriteBytes(path, bytes);
    Canvas canvas(4, 3);
    EXPECT_EQ(MYDISPLAYBMP(canvas.dc, path.c_str(), 0, 0, -1, -1), 0) << c.what;
    // With an empty legend any painted pixel becomes '?', so only an untouched canvas matches. The
    // return value 0 alone would not show this.
    EXPECT_EQ(canvas.Picture({}), "....\n....\n....\n") << c.what;
  }
  // A file longer than its header's bfSize (or with bfSize 0) still draws.
  test::Bytes bytes = MakeBmp(3, 2, Stripes);
  Put32(bytes, 2, 0);
  std::string path = dir + "/zero_size.bmp";
  test::WriteBytes(path, bytes);
  Canvas canvas(3, 2);
  EXPECT_EQ(MYDISPLAYBMP(canvas.dc, path.c_str(), 0, 0, -1, -1), 0);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kRed);
}

TEST(DrawingHelpers, BlitsOfABitmapResourceByName) {
  // The resource table keeps plain pointers into these vectors, so they are static and must not be
  // resized while registered.
  static const test::Bytes bmp = MakeBmp(3, 2, Stripes);
  static test::Bytes damaged = MakeBmp(3, 2, Stripes);
  // A width of 1000 needs 3000 bytes for each row, but the data holds just 24 bytes of pixels.
  Put32(damaged, 18, 1000);  // wider than its rows
  static const CustomResource custom[] = {
      {"TOOL_BMP", "BITMAP", bmp.data(), bmp.size()},
      {"DAMAGED", "BITMAP", damaged.data(), damaged.size()},
      {"OTHER_TYPE", "DIBITMAP", bmp.data(), bmp.size()},
  };
  RegisterResources({.custom = custom});
  const std::map<char, COLORREF> legend = {{'R', kRed}, {'G', kGreen}, {'B', kBlue}};
  Canvas blit(4, 3);
  // The lower-case name must find TOOL_BMP, so the lookup ignores case. Source column 1 onwards
  // skips the green pixel, leaving red above blue.
  MYBITBLT(blit.dc, 1, 1, 2, 2, 0, "tool_bmp", 1, 0);
  EXPECT_EQ(blit.Picture(legend), Canvas::Expect({"....", ".RR.", ".BB."}, legend));
  Canvas stretch(6, 2);
  MYSTRETCHBLT(stretch.dc, 0, 0, 6, 2, 0, "TOOL_BMP", 0, 0, 3, 2);
  EXPECT_EQ(stretch.Picture(legend), Canvas::Expect({"RRRRRR", "GGBBBB"}, legend));
  // An unknown name, a broken picture and a resource of another type must each leave the canvas as
  // it was, for both helpers.
  for (const char* name : {"NO_SUCH_BITMAP", "DAMAGED", "OTHER_TYPE"}) {
    Canvas none(4, 3);
    MYBITBLT(none.dc, 0, 0, 4, 3, 0, name, 0, 0);
    MYSTRETCHBLT(none.dc, 0, 0, 4, 3, 0, name, 0, 0, 2, 2);
    EXPECT_EQ(none.Picture({}), "....\n....\n....\n") << name;
  }
  // Replaces the set with an empty one, so that later tests do not find these names.
  RegisterResources({});
}
