// The clipboard over Qt's (in-process on the offscreen platform): our DIB is
// on the desktop clipboard as a BMP file and as a picture, and a picture put
// there by another program comes back as a packed DIB.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <vector>

#include "qt_test_support.h"
#include "test_support.h"

namespace {

using ClipboardTest = qttest::QtWindowTest;

// A 4-bit 2 x 2 packed DIB: rows bottom-up, colour 1 red, 2 blue.
std::vector<uint8_t> SmallDib() {
  std::vector<uint8_t> dib(40 + 64 + 8, 0);
  dib[0] = 40;
  dib[4] = 2;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 4;
  dib[40 + 4 + 2] = 0xFF;  // colour 1: red (B, G, R, 0)
  dib[40 + 8 + 0] = 0xFF;  // colour 2: blue
  dib[104] = 0x12;         // bottom row: 1, 2
  dib[108] = 0x21;         // top row: 2, 1
  return dib;
}

TEST_F(ClipboardTest, DibGoesOutAsBmpAndPictureAndComesBack) {
  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  std::vector<uint8_t> dib = SmallDib();
  ASSERT_TRUE(OpenClipboard(hwnd));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_DIB, test::GlobalBlock(dib)), 0);
  CloseClipboard();

  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  QByteArray bmp = data->data("image/bmp");
  ASSERT_EQ(bmp.size(), static_cast<qsizetype>(14 + dib.size()));
  EXPECT_TRUE(bmp.startsWith("BM"));
  EXPECT_EQ(std::memcmp(bmp.constData() + 14, dib.data(), dib.size()), 0);
  QImage picture = QGuiApplication::clipboard()->image();
  ASSERT_EQ(picture.size(), QSize(2, 2));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(0, 1), qRgb(255, 0, 0));

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(hwnd));
  HGLOBAL got = GetClipboardData(CF_DIB);
  ASSERT_NE(got, 0);
  EXPECT_EQ(test::BlockBytes(got), dib);
  CloseClipboard();
}

TEST_F(ClipboardTest, AnotherProgramsPictureBecomesA24BitDib) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(qRgb(10, 20, 30));
  image.setPixel(2, 0, qRgb(200, 100, 50));
  QGuiApplication::clipboard()->setImage(image);

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(0));
  HGLOBAL got = GetClipboardData(CF_DIB);
  ASSERT_NE(got, 0);
  std::vector<uint8_t> dib = test::BlockBytes(got);
  CloseClipboard();
  ASSERT_GE(dib.size(), 40u + 2 * 12);
  EXPECT_EQ(dib[0], 40);
  EXPECT_EQ(dib[4], 3);           // width
  EXPECT_EQ(dib[8], 2);           // height (bottom-up)
  EXPECT_EQ(dib[14], 24);         // bits per pixel
  const uint8_t* top = &dib[40 + 12];  // rows of 9 bytes padded to 12
  EXPECT_EQ(top[6], 50);          // blue of the top row's last pixel
  EXPECT_EQ(top[8], 200);         // its red

  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_EQ(GetClipboardData(CF_DIB), 0);
  CloseClipboard();
}

}  // namespace
