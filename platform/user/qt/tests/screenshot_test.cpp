// Screenshots through the driver: a top-level window as drawn, the
// desktop's message box (closed afterwards), a part of the screen, and the
// calls that cannot take a picture.
#include <QImage>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "qt_screenshot.h"
#include "qt_test_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Opaque red as alpha, red, green, blue. QImage::pixel returns the alpha too, so a partly
// transparent red is not counted.
constexpr QRgb kRedPixel = 0xFFFF0000;

int CountPixels(const QImage& image, QRgb color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == color;
  return n;
}

class ScreenshotTest : public qttest::QtWindowTest {
 protected:
  std::string dir = test::ScratchDir("screenshot");
};

TEST_F(ScreenshotTest, AWindowIsSavedAsDrawn) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  // Drawn directly, outside WM_PAINT. RecordingProc paints nothing and does not erase, so the box
  // is still there when the picture is taken.
  HDC dc = GetDC(hwnd);
  RECT box = {10, 20, 30, 25};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &box, red);
  DeleteObject(red);
  ReleaseDC(hwnd, dc);
  std::string path = dir + "/window.png";
  ASSERT_TRUE(SaveScreenshot(hwnd, path.c_str()));
  QImage picture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GE(picture.width(), 320);
  // FillRect leaves out the right and bottom edges: columns 10 to 29 and rows 20 to 24 make 100
  // pixels. An exact count also shows that the picture was not scaled.
  EXPECT_EQ(CountPixels(picture, kRedPixel), 20 * 5);
}

TEST_F(ScreenshotTest, CallsThatCannotTakeAPictureWriteNothing) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HWND child = CreateWindowEx(0, qttest::kPlainClass, "", WS_CHILD | WS_VISIBLE, 5, 5, 40, 30,
                              hwnd, 0, 0, nullptr);
  ASSERT_NE(child, 0);
  // TearDown destroys the parent first and the child with it; its IsWindow check then skips this
  // entry.
  windows_.push_back(child);
  std::string path = dir + "/none.png";
  struct Case {
    const char* what;
    bool saved;
  } cases[] = {
      {"a child window", SaveScreenshot(child, path.c_str())},
      {"no window", SaveScreenshot(0, path.c_str())},
      {"no path", SaveScreenshot(hwnd, nullptr)},
      {"a folder that does not exist", SaveScreenshot(hwnd, (dir + "/no/such.png").c_str())},
      {"no modal window", SaveModalScreenshotAndClose(path.c_str())},
      {"no path for the screen", SaveScreenArea(nullptr, 0, 0, 10, 10)},
  };
  // The calls already ran while the array was built, so one failure does not keep the others from
  // being reported.
  for (const Case& c : cases) EXPECT_FALSE(c.saved) << c.what;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir + "/no"));
}

TEST_F(ScreenshotTest, TheMessageBoxIsSavedAndClosedAsByItsDefaultButton) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  std::string path = dir + "/message.png";
  bool saved = false;
  // Tried until the box is shown.
  std::function<void()> attempt = [&] {
    saved = SaveModalScreenshotAndClose(path.c_str());
    // Tries again while nothing modal is up. The timer gets a copy of the function, but the
    // captured locals are references, valid because MessageBox below blocks until the box closes.
    if (!saved && QApplication::activeModalWidget() == nullptr) QTimer::singleShot(10, attempt);
  };
  // Must be queued before MessageBox, which runs its own event loop and returns after the box is
  // closed.
  QTimer::singleShot(0, attempt);
  EXPECT_EQ(MessageBox(owner, "Saved.", "Kova", MB_ICONINFORMATION), IDOK);
  EXPECT_TRUE(saved);
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

TEST_F(ScreenshotTest, APartOfTheScreenHasTheSizeAskedFor) {
  std::string path = dir + "/area.png";
  ASSERT_TRUE(SaveScreenArea(path.c_str(), 4, 6, 50, 30));
  QImage picture(QString::fromStdString(path));
  // The last two arguments are a size, not a corner: as a corner, 50, 30 would give 46 by 24.
  EXPECT_EQ(picture.size(), QSize(50, 30));
}

}  // namespace
