// Window surfaces as the host shows them, and text drawn by the host's
// fonts: what gdi draws through GetDC appears in the widget, child windows
// show inside their parent, Japanese text renders inside its box only.
#include <QImage>

#include <algorithm>
#include <cstring>

#include "qt_test_support.h"

namespace {

using qttest::Pump;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// QRgb is 0xAARRGGBB while COLORREF is 0x00BBGGRR, so a fill with kRed (0x000000FF) is read back
// as 0xFFFF0000. Pixel checks therefore use these values and not the COLORREF ones.
constexpr QRgb kWhitePixel = 0xFFFFFFFF;
constexpr QRgb kBlackPixel = 0xFF000000;

// Fills from l, t up to but not including r, b. The casts are spelled out because brace
// initialisation refuses to narrow an int.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT rect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
               static_cast<int16_t>(b)};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The caller owns the font and must delete it. Since lf starts zeroed and at most LF_FACESIZE - 1
// bytes are copied, a long face name still ends in a null.
HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL) {
  LOGFONT lf = {};
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWeight = static_cast<int16_t>(weight);
  lf.lfCharSet = SHIFTJIS_CHARSET;
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// Grabs the client widget together with its child widgets, so pixel coordinates in the image are
// the window's client coordinates.
QImage Shot(qttest::HostWindow* host) { return host->client()->grab().toImage(); }

// Pixels counted inside and outside a box.
struct Counts {
  int inside = 0, outside = 0;
};
// Pixels that are not white: glyphs' strokes, antialiased edges included.
Counts CountInk(const QImage& image, QRect box) {
  Counts counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0xFFFFFFFF) (box.contains(x, y) ? counts.inside : counts.outside)++;
  return counts;
}

using SurfaceTest = qttest::QtWindowTest;

TEST_F(SurfaceTest, DrawingThroughGetDcShowsInTheWidget) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, 0);
  Fill(dc, 0, 0, 320, 240, kWhite);
  Fill(dc, 10, 20, 30, 25, kRed);
  ReleaseDC(hwnd, dc);
  Pump();
  QImage shot = Shot(Host(hwnd));
  // The red box covers x 10 to 29 and y 20 to 24: these two are its opposite corners, and the
  // white checks below lie one pixel outside it.
  EXPECT_EQ(shot.pixel(10, 20), 0xFFFF0000);
  EXPECT_EQ(shot.pixel(29, 24), 0xFFFF0000);
  EXPECT_EQ(shot.pixel(30, 24), kWhitePixel);  // FillRect leaves right and bottom out
  EXPECT_EQ(shot.pixel(29, 25), kWhitePixel);
  EXPECT_EQ(shot.pixel(9, 20), kWhitePixel);
}

TEST_F(SurfaceTest, ChildWindowShowsInsideItsParentsClient) {
  HWND parent = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HDC dc = GetDC(parent);
  Fill(dc, 0, 0, 320, 240, kWhite);
  ReleaseDC(parent, dc);
  HWND child = CreateWindowEx(0, qttest::kPlainClass, "", WS_CHILD | WS_VISIBLE, 50, 40, 60, 30,
                              parent, 0, 0, nullptr);
  ASSERT_NE(child, 0);
  // This window does not come from Open, so the test adds it to the fixture's list itself.
  windows_.push_back(child);
  Pump();
  // The parent is the client widget and not the outer host, which makes the child's geometry the
  // same numbers as its CreateWindowEx position.
  EXPECT_EQ(Host(child)->parentWidget(), Host(parent)->client());
  EXPECT_EQ(Host(child)->geometry(), QRect(50, 40, 60, 30));
  dc = GetDC(child);
  Fill(dc, 0, 0, 60, 30, kBlue);
  ReleaseDC(child, dc);
  Pump();
  QImage shot = Shot(Host(parent));
  // The child spans x 50 to 109 and y 40 to 69, so (50, 40) and (109, 69) are its corners, and
  // (110, 69) and (49, 40) belong to the parent.
  EXPECT_EQ(shot.pixel(50, 40), 0xFF0000FF);
  EXPECT_EQ(shot.pixel(109, 69), 0xFF0000FF);
  EXPECT_EQ(shot.pixel(110, 69), kWhitePixel);
  EXPECT_EQ(shot.pixel(49, 40), kWhitePixel);
}

TEST_F(SurfaceTest, BorderedChildDrawsItsBorderAroundTheClient) {
  HWND parent = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HWND child = CreateWindowEx(0, qttest::kPlainClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20,
                              10, 50, 40, parent, 0, 0, nullptr);
  ASSERT_NE(child, 0);
  windows_.push_back(child);
  HDC dc = GetDC(child);
  // The fill has the full window size, which is larger than the client by the borders. The black
  // corners checked below show that it does not paint over them.
  Fill(dc, 0, 0, 50, 40, kRed);
  ReleaseDC(child, dc);
  Pump();
  RECT client;
  GetClientRect(child, &client);
  int border = GetSystemMetrics(SM_CXBORDER);
  EXPECT_EQ(client.right, 50 - 2 * border);
  QWidget* widget = Host(child)->client();
  EXPECT_EQ(widget->geometry(), QRect(border, border, client.right, client.bottom));
  // Grabs the host and not its client, since the border lies outside the client widget.
  QImage shot = Host(child)->grab().toImage();
  EXPECT_EQ(shot.pixel(0, 0), kBlackPixel);
  EXPECT_EQ(shot.pixel(49, 39), kBlackPixel);
  EXPECT_EQ(shot.pixel(border, border), 0xFFFF0000);
  // The client's own coordinates start inside the border. (QTest takes a
  // null point for the widget's centre.)
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(1, 2));
  Pump();
  std::vector<qttest::Message> down = qttest::Only({WM_LBUTTONDOWN}, child);
  ASSERT_EQ(down.size(), 1u);
  // The click arrives as (1, 2), without the border's width added.
  EXPECT_EQ(down[0].lParam, MAKELPARAM(1, 2));
}

TEST_F(SurfaceTest, TopmostPopupIsAFramelessStayOnTopWindow) {
  HWND popup = Open(qttest::kPlainClass, WS_POPUP, 0, 0, 200, 100);
  EXPECT_FALSE(Host(popup)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // One window gets the style after it was opened, the other is created with it, and both must end
  // up alike. QWidget::setWindowFlags hides a shown widget, which is why visibility is checked
  // too.
  SetWindowLong(popup, GWL_EXSTYLE, WS_EX_TOPMOST);
  Pump();
  HWND topmost = CreateWindowEx(WS_EX_TOPMOST, qttest::kPlainClass, "", WS_POPUP | WS_VISIBLE, 0,
                                0, 200, 100, 0, 0, 0, nullptr);
  windows_.push_back(topmost);
  Pump();
  for (HWND hwnd : {popup, topmost}) {
    Qt::WindowFlags flags = Host(hwnd)->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Host(hwnd)->isVisible());
    RECT window;
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(QRect(window.left, window.top, window.right - window.left, window.bottom - window.top),
              Host(hwnd)->frameGeometry());
  }
}

TEST_F(SurfaceTest, JapaneseTextDrawsInsideItsBoxOnly) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HDC dc = GetDC(hwnd);
  Fill(dc, 0, 0, 320, 240, kWhite);
  HFONT font = MakeFont(qttest::kGothicFace, 12);
  // The old font is kept so that it can go back into dc before the new one is deleted; GDI objects
  // must not be deleted while selected.
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm = {};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  // The original's 12-pixel layout: half-width 6, full-width 12.
  EXPECT_EQ(tm.tmAscent, 11);
  EXPECT_EQ(tm.tmDescent, 2);
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  EXPECT_EQ(tm.tmMaxCharWidth, 12);
  const char* text = qttest::kNoImageText;
  int count = static_cast<int>(strlen(text));
  // The count is in bytes: 13 CP932 characters of two bytes are 26. The result packs the width, 13
  // * 12 = 156, in the low word and the height, 13, in the high word.
  DWORD extent = GetTextExtent(dc, text, count);
  EXPECT_EQ(LOWORD(extent), 13 * 12);
  EXPECT_EQ(HIWORD(extent), 13);
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "Kova 1.30", 9)), 9 * 6);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  EXPECT_TRUE(TextOut(dc, 20, 30, text, count));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(hwnd, dc);
  Pump();
  // The box covers x 20 to 175 and y 30 to 42, exactly the measured extent, so a stroke drawn past
  // what GetTextExtent reported counts as outside.
  Counts ink = CountInk(Shot(Host(hwnd)), QRect(20, 30, LOWORD(extent), HIWORD(extent)));
  EXPECT_GT(ink.inside, 13 * 20);  // every character leaves strokes
  EXPECT_EQ(ink.outside, 0);
}

// Draws text into a fresh 32-bit memory bitmap and returns its pixels.
std::vector<uint32_t> Render(const char* face, int weight, int bkMode, COLORREF bk) {
  constexpr int kW = 80, kH = 20;
  // A new memory DC holds a 1 x 1 bitmap, so a bitmap of the wanted size has to be selected before
  // drawing. It is then filled white, because its initial contents are undefined.
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(0, kW, kH);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  Fill(dc, 0, 0, kW, kH, kWhite);
  HFONT font = MakeFont(face, 12, weight);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, bkMode);
  SetBkColor(dc, bk);
  // Six bytes are the three two-byte characters of kMinchoText, at 12 pixels each a box 36 wide.
  TextOut(dc, 2, 3, qttest::kMinchoText, 6);
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  const auto* pixels = static_cast<const uint32_t*>(info.bmBits);
  // The pixels belong to the bitmap, so they are copied out before DeleteObject. A row of 80
  // four-byte pixels has no padding, which lets one range cover all rows.
  std::vector<uint32_t> out(pixels, pixels + kW * kH);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

// Compares the whole value, alpha included, so grey edge pixels match neither pure black nor pure
// white.
int CountOf(const std::vector<uint32_t>& pixels, uint32_t color) {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
}

// Pixels darker than mid-grey: the cores of the strokes.
int CountDark(const std::vector<uint32_t>& pixels) {
  return static_cast<int>(
      std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return qGray(p) < 128; }));
}

TEST(TextRasterizerTest, FaceTableWeightAndOpaqueBox) {
  std::vector<uint32_t> gothic = Render(qttest::kGothicFace, FW_NORMAL, TRANSPARENT, kWhite);
  std::vector<uint32_t> mincho = Render(qttest::kMinchoFace, FW_NORMAL, TRANSPARENT, kWhite);
  std::vector<uint32_t> pmincho = Render(qttest::kPMinchoFace, FW_NORMAL, TRANSPARENT, kWhite);
  std::vector<uint32_t> unknown = Render("Nonexistent Face", FW_NORMAL, TRANSPARENT, kWhite);
  std::vector<uint32_t> bold = Render(qttest::kGothicFace, FW_BOLD, TRANSPARENT, kWhite);
  EXPECT_GT(CountDark(gothic), 50);
  EXPECT_NE(gothic, mincho);   // a serif face, not the gothic one
  EXPECT_EQ(unknown, gothic);  // anything else draws as the gothic face
  EXPECT_GT(CountOf(pmincho, 0xFF000000), 50);
  EXPECT_GT(CountDark(bold), CountDark(gothic));
  // The gothic face has grey edges; the Mincho faces are black and white.
  EXPECT_LT(CountOf(gothic, 0xFF000000) + CountOf(gothic, 0xFFFFFFFF), 80 * 20);
  // Black and white together make up all 1600 pixels, which leaves none for grey.
  EXPECT_EQ(CountOf(mincho, 0xFF000000) + CountOf(mincho, 0xFFFFFFFF), 80 * 20);
  // OPAQUE: the text box (3 full-width cells x 13 rows at (2, 3)) is filled,
  // and nothing around it.
  std::vector<uint32_t> opaque = Render(qttest::kGothicFace, FW_NORMAL, OPAQUE, kBlue);
  // The box takes 36 * 13 = 468 of the 1600 pixels, leaving 1132 white. The count would be higher
  // if white showed through inside the box, and lower if the fill spilled over.
  EXPECT_EQ(CountOf(opaque, 0xFFFFFFFF), 80 * 20 - 36 * 13);
  // The index is row * 80 + column: row 3, column 2 + 35 = 37, the last column of the box. The
  // next check is row 2, just above it.
  EXPECT_EQ(opaque[3 * 80 + 2 + 35], 0xFF0000FFu);  // the box's top right corner
  EXPECT_EQ(opaque[2 * 80 + 2], 0xFFFFFFFFu);
}

}  // namespace
