// The Qt image plug-in, loaded by Qt itself from the build's plug-in folder:
// every picture reads as the system decodes it, and what it writes the
// system reads back, with the texts: exactly, or reduced to the colours the
// format holds.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <unistd.h>

#include <cmath>
#include <set>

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

  // The picture with translucent pixels laid on white.
  static QImage Opaque(const QImage& image) {
    QImage opaque(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        QRgb p = image.pixel(x, y);
        auto mix = [&](int v) { return (v * qAlpha(p) + 255 * (255 - qAlpha(p)) + 127) / 255; };
        opaque.setPixel(x, y, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
      }
    return opaque;
  }

  // The opaque picture reduced to colours by libkovacodec, undithered.
  static Pixels Reduced(const QImage& opaque, int colours) {
    const QImage rgb = opaque.convertToFormat(QImage::Format_RGB888);
    KovaImage image{};
    Pixels p;
    if (!kova_quantize(rgb.constBits(), rgb.width(), rgb.height(), static_cast<size_t>(rgb.bytesPerLine()),
                       colours, 0, &image, nullptr))
      return p;
    p.width = image.width;
    p.height = image.height;
    for (int i = 0; i < image.width * image.height; ++i) {
      const uint8_t* c = image.palette[image.pixels[i]];
      p.rgb.push_back({c[0], c[1], c[2]});
    }
    kova_image_free(&image);
    return p;
  }

  static size_t ColourCount(const Pixels& p) {
    return std::set<desktoptest::Rgb>(p.rgb.begin(), p.rgb.end()).size();
  }

  // Mean over pixels and channels of |a - b|.
  static double MeanError(const Pixels& a, const Pixels& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
      for (int k = 0; k < 3; ++k) sum += std::abs(a.rgb[i][k] - b.rgb[i][k]);
    return sum / (3.0 * static_cast<double>(a.rgb.size()));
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
  // MKI is read, never written.
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("mki"));
  EXPECT_FALSE(QImageWriter::supportedImageFormats().contains("mki"));
  EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-mki"));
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
    EXPECT_EQ(reader.format(), path.ends_with(".mag") ? "mag" : path.ends_with(".mki") ? "mki" : "pi");
    EXPECT_EQ(reader.size(), QSize(expected.width, expected.height));
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_TRUE(PixelsOf(image) == expected);
  }
}

// Each picture, as Qt reads it and in true colour, is written exactly when
// the format holds its colours, else reduced to 16 colours.
TEST_F(QtImagePluginTest, WrittenPicturesReadBackInTheSystem) {
  for (const std::string& path : desktoptest::Pictures())
    for (const char* format : {"mag", "pi"}) {
      SCOPED_TRACE(path + " as " + format);
      QImage image(QString::fromStdString(path));
      ASSERT_FALSE(image.isNull());
      const Pixels original = desktoptest::DecodeFile(path);
      const bool exact = std::string(format) == "mag" || ColourCount(original) <= 16;
      for (const QImage& picture : {image, image.convertToFormat(QImage::Format_ARGB32)}) {
        QByteArray bytes = Write(picture, format);
        ASSERT_FALSE(bytes.isEmpty());
        Pixels written;
        ASSERT_TRUE(desktoptest::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &written));
        if (exact) {
          EXPECT_TRUE(written == original);
        } else {
          EXPECT_TRUE(written == Reduced(image, 16));
          EXPECT_LE(ColourCount(written), 16u);
        }
      }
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

// The pictures are written exactly when the format holds their colours,
// else with the colours libkovacodec reduces them to, at any width.
TEST_F(QtImagePluginTest, ColoursAndWidthsDecideWhatIsWritten) {
  struct Case {
    int width, colours;
    bool translucent;
  } cases[] = {
      {64, 16, false},   // 16-colour MAG and Pi
      {64, 17, false},   // 256-colour MAG, Pi reduced
      {64, 300, false},  // both reduced
      {60, 16, false},   // MAG rows widened to whole flag bytes, given back at 60
      {62, 300, false},  // ... and at 62 in its 256-colour mode
      {64, 2, true},     // translucent pixels lie on white
      {60, 900, true},   // ... before they are reduced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " wide, " << c.colours << " colours"
                                      << (c.translucent ? ", translucent" : ""));
    QImage image(c.width, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < c.width; ++x) {
        int i = (y * c.width + x) % c.colours;
        image.setPixel(x, y, qRgba(i % 256, i / 256 * 40, 7, c.translucent && i % 2 ? 128 : 255));
      }
    const QImage opaque = Opaque(image);
    for (const char* format : {"mag", "pi"}) {
      SCOPED_TRACE(format);
      const bool mag = std::string(format) == "mag";
      const QByteArray bytes = Write(image, format);
      ASSERT_FALSE(bytes.isEmpty());
      Pixels written;
      ASSERT_TRUE(desktoptest::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &written));
      const int holds = mag ? 256 : 16;
      EXPECT_TRUE(written == (c.colours <= holds ? PixelsOf(opaque) : Reduced(opaque, holds)));
      EXPECT_LE(ColourCount(written), static_cast<size_t>(holds));
    }
  }
}

// Qt empties the file before the plug-in sees the picture, so a width the
// format can hold is never refused: an existing file is replaced, and the
// picture reads back at its own width through Qt and the C library.
TEST_F(QtImagePluginTest, AnOddWidthReplacesAnExistingFileAndReadsBackAtItsWidth) {
  const std::string dir = desktoptest::ProcessScratchDir("qt-odd-width");
  QImage image(333, 20, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 16; ++i) table.push_back(qRgb(i * 16, 255 - i * 16, i * 5));
  image.setColorTable(table);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, static_cast<uint>((x / 3 + y) % 16));
  for (const char* format : {"mag", "pi"}) {
    SCOPED_TRACE(format);
    const QString path = QString::fromStdString(dir + "/old." + format);
    {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("an older picture");
    }
    QImageWriter writer(path, format);
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const QImage read = QImageReader(path, format).read();
    ASSERT_EQ(read.size(), image.size());
    EXPECT_TRUE(PixelsOf(read) == PixelsOf(image));
    Pixels decoded;
    ASSERT_TRUE(desktoptest::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &decoded));
    EXPECT_TRUE(decoded == PixelsOf(image));
  }
}

// A Pi file's memo reads with its line breaks, its author without the
// reader's leading blank; a file without an author line gives none.
TEST_F(QtImagePluginTest, PiTextsKeepTheirLineBreaksAndNoBlank) {
  const QImage smile(QStringLiteral(KOVA_CORPUS_DIR "/smile.pi"));
  ASSERT_FALSE(smile.isNull());
  EXPECT_EQ(smile.text("Comment").count(u"\r\n"_qs), 3);
  EXPECT_TRUE(smile.text("Author").isNull());
  // (QImageWriter::setText folds line breaks into blanks; the picture's
  // own texts keep them.)
  QImage image(64, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  image.setText("Author", u"かもめ"_qs);
  image.setText("Comment", u"一行目\r\n二行目"_qs);
  QByteArray bytes = Write(image, "pi");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QImage read = QImageReader(&buffer, "pi").read();
  EXPECT_EQ(read.text("Author"), u"かもめ"_qs);
  EXPECT_EQ(read.text("Comment"), u"一行目\r\n二行目"_qs);
}

// A photo-like picture of thousands of colours (a sample scaled smoothly)
// comes back at its size in 256 (MAG) or 16 (Pi) colours close to its own:
// mean errors of 0.35 and 4.5 were measured for its 4491 colours.
TEST_F(QtImagePluginTest, ManyColouredPicturesAreReduced) {
  const QImage sample(QStringLiteral(KOVA_SOURCE_DIR "/samples/garden.pi"));
  ASSERT_FALSE(sample.isNull());
  const QImage photo = sample.convertToFormat(QImage::Format_RGB32)
                           .scaled(sample.width() * 3 / 2, sample.height() * 3 / 2, Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
  const Pixels original = PixelsOf(photo);
  ASSERT_GT(ColourCount(original), 1000u);
  struct Case {
    const char* format;
    size_t colours;
    double meanError;  // at most
  } cases[] = {{"mag", 256, 0.5}, {"pi", 16, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QByteArray bytes = Write(photo, c.format);
    ASSERT_FALSE(bytes.isEmpty());
    Pixels written;
    ASSERT_TRUE(desktoptest::Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &written));
    ASSERT_EQ(QSize(written.width, written.height), photo.size());
    EXPECT_LE(ColourCount(written), c.colours);
    EXPECT_LE(MeanError(written, original), c.meanError);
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


// A huge file (sparse, 3 GB) is refused from its header, its size asked
// from the header alone, and memory stays small: a sound picture's header followed by more than it can
// need, and a header of no picture. The same picture at its own length reads.
TEST_F(QtImagePluginTest, AHugeFileIsRefusedFromItsHeader) {
  const std::string dir = test::ScratchDir("qt-huge");
  const test::Bytes moon = test::ReadBytes(KOVA_SOURCE_DIR "/samples/moon.mag");
  const struct Case {
    const char* name;
    test::Bytes start;
    off_t length = off_t{3} << 30;  // made sparse; 0: as it is
  } cases[] = {{"sound.mag", moon},
               {"signature.mag", {'M', 'A', 'K', 'I', '0', '2', ' ', ' '}},
               {"8192-square.mag", desktoptest::FlatMag256(8192, 8192), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString(dir + "/" + c.name);
    test::WriteBytes(path.toStdString(), c.start);
    if (c.length) {
      ASSERT_EQ(truncate(path.toUtf8().constData(), c.length), 0);
    }
    bool refused = false;
    const long growth = test::PeakGrowthKb(
        [&] {
          QImageReader reader(path, "mag");
          reader.size();  // from the header alone
          return reader.read().isNull();
        },
        &refused);
    EXPECT_TRUE(refused);
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 100 * 1024);
  }
  const std::string sound = dir + "/sound.mag";
  test::WriteBytes(sound, moon);
  QImageReader reader(QString::fromStdString(sound));
  EXPECT_EQ(reader.size(), QSize(desktoptest::DecodeFile(sound).width, desktoptest::DecodeFile(sound).height));
  EXPECT_FALSE(reader.read().isNull());
  const QString largest = QString::fromStdString(dir + "/4096-square.mag");
  test::WriteBytes(largest.toStdString(), desktoptest::FlatMag256(4096, 4096));
  bool read = false;
  const long growth = test::PeakGrowthKb(
      [&] { return QImageReader(largest, "mag").read().size() == QSize(4096, 4096); }, &read);
  EXPECT_TRUE(read);
  EXPECT_LT(growth, 100 * 1024);
}

}  // namespace
