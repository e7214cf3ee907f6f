// The Qt image plug-in, loaded by Qt itself from the build's plug-in folder:
// every picture reads as the system decodes it, and what it writes the
// system reads back, with the texts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "desktop_fixture.h"

namespace {

using desktoptest::Pixels;

class QtImagePluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { QCoreApplication::setLibraryPaths({KOVA_QT_PLUGIN_DIR}); }

  static Pixels PixelsOf(const QImage& image) {
    Pixels p;
    p.width = image.width();
    p.height = image.height();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        QRgb c = image.pixel(x, y);
        p.rgb.push_back({static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                         static_cast<uint8_t>(qBlue(c))});
      }
    return p;
  }

  // Writes image as format into memory; empty when the writer refuses.
  static QByteArray Write(const QImage& image, const char* format,
                          const QList<std::pair<QString, QString>>& texts = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    for (const auto& [key, text] : texts) writer.setText(key, text);
    if (!writer.write(image)) return {};
    return bytes;
  }
};

TEST_F(QtImagePluginTest, QtOffersTheFormats) {
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("mag"));
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("pi"));
  EXPECT_TRUE(QImageWriter::supportedImageFormats().contains("mag"));
  EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-mag"));
  EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-pi"));
}

TEST_F(QtImagePluginTest, EveryPictureReadsAsTheSystemDecodesIt) {
  for (const std::string& path : desktoptest::Pictures()) {
    SCOPED_TRACE(path);
    // By contents: the name Qt is given says nothing.
    test::Bytes bytes = test::ReadBytes(path);
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const Pixels expected = desktoptest::DecodeFile(path);
    EXPECT_EQ(reader.format(), path.ends_with(".mag") ? "mag" : "pi");
    EXPECT_EQ(reader.size(), QSize(expected.width, expected.height));
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_TRUE(PixelsOf(image) == expected);
  }
}

TEST_F(QtImagePluginTest, WrittenPicturesReadBackInTheSystem) {
  for (const std::string& path : desktoptest::Pictures())
    for (const char* format : {"mag", "pi"}) {
      SCOPED_TRACE(path + " as " + format);
      QImage image(QString::fromStdString(path));
      ASSERT_FALSE(image.isNull());
      bool fits = std::string(format) == "mag" || image.colorCount() <= 16;
      QByteArray bytes = Write(image, format);
      ASSERT_EQ(!bytes.isEmpty(), fits);
      if (!fits) continue;
      Pixels written;
      ASSERT_TRUE(desktoptest::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &written));
      EXPECT_TRUE(written == desktoptest::DecodeFile(path));
      // A true-colour copy of the picture is written exactly as well.
      QByteArray fromRgb = Write(image.convertToFormat(QImage::Format_ARGB32), format);
      ASSERT_FALSE(fromRgb.isEmpty());
      ASSERT_TRUE(desktoptest::Decode(fromRgb.constData(), static_cast<size_t>(fromRgb.size()), &written));
      EXPECT_TRUE(written == desktoptest::DecodeFile(path));
    }
}

TEST_F(QtImagePluginTest, CommentAndAuthorGoBothWays) {
  QImage image(64, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (const char* format : {"mag", "pi"}) {
    SCOPED_TRACE(format);
    QByteArray bytes = Write(image, format, {{"Comment", u"夕焼けの街"_qs}, {"Author", u"かもめ"_qs}});
    ASSERT_FALSE(bytes.isEmpty());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage read = reader.read();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.text("Comment"), u"夕焼けの街"_qs);
    EXPECT_EQ(read.text("Author"), u"かもめ"_qs);
    // The texts the image itself carries are written when the writer has none.
    QByteArray again = Write(read, format);
    QBuffer againBuffer(&again);
    againBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&againBuffer, format).read().text("Comment"), u"夕焼けの街"_qs);
  }
}

TEST_F(QtImagePluginTest, ColoursAndWidthsDecideWhatCanBeWritten) {
  struct Case {
    int width, colours;
    bool translucent;
    bool mag, pi;  // written?
  } cases[] = {
      {64, 16, false, true, true},    // 16-colour MAG and Pi
      {64, 17, false, true, false},   // 256-colour MAG only
      {64, 300, false, false, false}, // more than any of them holds
      {60, 16, false, true, true},    // MAG takes a width of 4s in its 256-colour mode
      {64, 2, true, true, true},      // translucent pixels lie on white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " wide, " << c.colours << " colours");
    QImage image(c.width, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < c.width; ++x) {
        int i = (y * c.width + x) % c.colours;
        image.setPixel(x, y, qRgba(i % 256, i / 256 * 40, 7, c.translucent && i ? 128 : 255));
      }
    for (const char* format : {"mag", "pi"}) {
      QByteArray bytes = Write(image, format);
      ASSERT_EQ(!bytes.isEmpty(), std::string(format) == "mag" ? c.mag : c.pi) << format;
      if (bytes.isEmpty()) continue;
      Pixels written;
      ASSERT_TRUE(desktoptest::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &written));
      QImage opaque(image.size(), QImage::Format_RGB32);
      opaque.fill(Qt::white);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < c.width; ++x) {
          QRgb p = image.pixel(x, y);
          auto mix = [&](int v) { return (v * qAlpha(p) + 255 * (255 - qAlpha(p)) + 127) / 255; };
          opaque.setPixel(x, y, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
        }
      EXPECT_TRUE(written == PixelsOf(opaque)) << format;
    }
  }
}

// A cut file is refused, or read as far as it is sound, at its full size.
TEST_F(QtImagePluginTest, CutFilesAreRefusedOrReadAtTheirSize) {
  for (const char* name : {"garden.pi", "balloon.mag"}) {
    const std::string path = std::string(KOVA_SOURCE_DIR "/samples/") + name;
    const test::Bytes file = test::ReadBytes(path);
    const Pixels whole = desktoptest::DecodeFile(path);
    for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 50) {
      QByteArray data(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(cut));
      QBuffer buffer(&data);
      buffer.open(QIODevice::ReadOnly);
      QImage image = QImageReader(&buffer, name[0] == 'g' ? "pi" : "mag").read();
      if (!image.isNull()) {
        EXPECT_EQ(image.size(), QSize(whole.width, whole.height)) << name << " " << cut;
      }
    }
  }
}

}  // namespace
