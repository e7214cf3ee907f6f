// Texts are CP932 in the files and UTF-8 in Qt; they are converted with
// iconv, as the rest of the system does, since the plug-in links nothing of
// the system but libkovacodec.
#include "kova_image_handler.h"

#include <iconv.h>

#include <QImage>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kova_codec.h"

namespace {

constexpr int kPiColours = 16;
constexpr int kMagColours = 256;

// Converts text between encodings; a byte that starts no character of the
// source encoding, or a character without a form in the target, becomes
// replacement.
std::string Convert(const char* from, const char* to, const std::string& text,
                    const char* replacement) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  std::string buffer(4 * text.size() + 4, '\0');
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (r == static_cast<size_t>(-1)) {
      out += replacement;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

QString FromCp932(const char* text) {
  return QString::fromStdString(Convert("CP932", "UTF-8", text, "\xEF\xBF\xBD"));
}

// Into a CP932 field of capacity bytes (NUL included): as many whole
// characters as fit.
void ToCp932(const QString& text, char* field, size_t capacity) {
  std::string bytes;
  for (char32_t c : text.toUcs4()) {
    std::string piece = Convert("UTF-8", "CP932", QString::fromUcs4(&c, 1).toStdString(), "?");
    if (bytes.size() + piece.size() + 1 > capacity) break;
    bytes += piece;
  }
  std::memcpy(field, bytes.c_str(), bytes.size() + 1);
}

KovaFormat FormatNamed(const QByteArray& name) {
  if (name == "mag") return KOVA_FORMAT_MAG;
  if (name == "pi") return KOVA_FORMAT_PI;
  if (name == "mki") return KOVA_FORMAT_MKI;
  return KOVA_FORMAT_UNKNOWN;
}

// The value of key in a description of "Key: text" pairs separated by
// blank lines, as QImageWriter::setText builds it; null when absent.
QString DescriptionText(const QString& description, const QString& key) {
  for (const QString& pair : description.split(QStringLiteral("\n\n"))) {
    qsizetype colon = pair.indexOf(QLatin1Char(':'));
    if (colon > 0 && pair.left(colon).trimmed().compare(key, Qt::CaseInsensitive) == 0)
      return pair.mid(colon + 1).trimmed();
  }
  return QString();
}

// An opaque colour: a translucent one laid on white.
QRgb OnWhite(QRgb c) {
  int a = qAlpha(c);
  auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// Palette indexes to encode: the picture's own (in pixels) or those
// kova_quantize made (owned by the library, freed here).
struct Indexed {
  KovaImage image{};
  std::vector<uint8_t> pixels;
  ~Indexed() {
    if (image.pixels != pixels.data()) kova_image_free(&image);
  }
};

// An indexed picture's own table and indexes into *out; false when it uses
// an index the table lacks.
bool KeepIndexes(const QImage& picture, Indexed* out) {
  const int w = picture.width(), h = picture.height();
  const QList<QRgb> table = picture.colorTable();
  const int entries = static_cast<int>(table.size());
  out->pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uchar* row = picture.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (row[x] >= entries) return false;
      out->pixels[static_cast<size_t>(y) * w + x] = row[x];
    }
  }
  for (int i = 0; i < entries; ++i) {
    const QRgb c = OnWhite(table[i]);
    out->image.palette[i][0] = static_cast<uint8_t>(qRed(c));
    out->image.palette[i][1] = static_cast<uint8_t>(qGreen(c));
    out->image.palette[i][2] = static_cast<uint8_t>(qBlue(c));
  }
  out->image.width = w;
  out->image.height = h;
  out->image.colors = entries <= kPiColours ? kPiColours : kMagColours;
  out->image.pixels = out->pixels.data();
  return true;
}

// The picture in true colour, red, green and blue bytes, translucent
// pixels laid on white; null when there is no memory for it.
QImage OpaqueRgb(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB888);
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  QImage rgb(argb.size(), QImage::Format_RGB888);
  if (argb.isNull() || rgb.isNull()) return QImage();
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uchar* out = rgb.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb c = OnWhite(in[x]);
      out[3 * x] = static_cast<uchar>(qRed(c));
      out[3 * x + 1] = static_cast<uchar>(qGreen(c));
      out[3 * x + 2] = static_cast<uchar>(qBlue(c));
    }
  }
  return rgb;
}

// The picture as indexes of at most maxColours colours: its own when it is
// indexed and its table fits, else its true colours, exactly when they are
// few enough and otherwise reduced without dithering, which keeps flat
// areas flat and the file smaller (dithered Pi files of smoothly enlarged
// pictures came out 10-23% larger, MAG files 1-2%).
bool ToIndexes(const QImage& picture, int maxColours, Indexed* out) {
  if (picture.format() == QImage::Format_Indexed8 && picture.colorCount() <= maxColours)
    return KeepIndexes(picture, out);
  const QImage rgb = OpaqueRgb(picture);
  if (rgb.isNull()) return false;
  return kova_quantize(rgb.constBits(), rgb.width(), rgb.height(),
                       static_cast<size_t>(rgb.bytesPerLine()), maxColours, 0, &out->image, nullptr);
}

// The picture's bytes from device: its start first, then the rest only
// when the whole is no longer than a picture of its header can be and the
// picture at most KOVA_DESKTOP_MAX_PIXELS, so that memory stays bounded.
// false when refused.
bool ReadPictureBytes(QIODevice* device, KovaFormat format, QByteArray* bytes) {
  *bytes = device->read(KOVA_HEAD_BYTES);
  uint64_t bound = 0;
  int32_t width = 0, height = 0;
  const size_t head = static_cast<size_t>(bytes->size());
  if (!kova_probe(bytes->constData(), head, format, &width, &height, nullptr, nullptr) ||
      int64_t{width} * height > KOVA_DESKTOP_MAX_PIXELS ||
      !kova_max_file_size(bytes->constData(), head, format, &bound, nullptr))
    return false;
  auto held = [&] { return static_cast<uint64_t>(bytes->size()); };
  if (!device->isSequential() && held() + static_cast<uint64_t>(device->bytesAvailable()) > bound)
    return false;
  // In pieces (a sequential device tells no size), up to one byte past the
  // bound, which shows whether the data ends there.
  constexpr uint64_t kPiece = 1 << 20;
  while (held() <= bound) {
    const QByteArray piece = device->read(static_cast<qint64>(std::min(kPiece, bound + 1 - held())));
    if (piece.isEmpty()) break;
    bytes->append(piece);
  }
  return held() <= bound;
}

}  // namespace

QByteArray KovaImageHandler::FormatOf(QIODevice* device) {
  if (!device) return QByteArray();
  const QByteArray head = device->peek(8);
  switch (kova_detect(head.constData(), static_cast<size_t>(head.size()))) {
    case KOVA_FORMAT_MAG: return "mag";
    case KOVA_FORMAT_PI: return "pi";
    case KOVA_FORMAT_MKI: return "mki";
    default: return QByteArray();
  }
}

bool KovaImageHandler::canRead() const {
  const QByteArray format = FormatOf(device());
  if (format.isEmpty()) return false;
  setFormat(format);
  return true;
}

bool KovaImageHandler::read(QImage* out) {
  QByteArray bytes;
  if (!ReadPictureBytes(device(), FormatNamed(format()), &bytes)) return false;
  KovaImage image{};
  if (!kova_decode(bytes.constData(), static_cast<size_t>(bytes.size()), FormatNamed(format()),
                   &image, nullptr))
    return false;
  if (image.format != KOVA_FORMAT_MAG && image.format != KOVA_FORMAT_PI && image.format != KOVA_FORMAT_MKI) {
    kova_image_free(&image);
    return false;
  }
  QImage picture(image.width, image.height, QImage::Format_Indexed8);
  bool ok = !picture.isNull();
  // The colour table covers every value a pixel holds (a Pi file of fewer
  // planes may use values past its colour count).
  int entries = image.colors;
  for (int y = 0; ok && y < image.height; ++y) {
    const uint8_t* row = image.pixels + static_cast<size_t>(y) * image.width;
    std::memcpy(picture.scanLine(y), row, static_cast<size_t>(image.width));
    for (int x = 0; x < image.width; ++x) entries = std::max(entries, row[x] + 1);
  }
  if (ok) {
    QList<QRgb> table(entries);
    for (int i = 0; i < entries; ++i)
      table[i] = qRgb(image.palette[i][0], image.palette[i][1], image.palette[i][2]);
    picture.setColorTable(table);
    if (image.comment[0]) picture.setText(QStringLiteral("Comment"), FromCp932(image.comment));
    if (image.author[0]) picture.setText(QStringLiteral("Author"), FromCp932(image.author));
    *out = picture;
  }
  kova_image_free(&image);
  return ok;
}

bool KovaImageHandler::write(const QImage& picture) {
  const KovaFormat format = FormatNamed(this->format());
  if (format == KOVA_FORMAT_UNKNOWN || picture.isNull()) return false;
  // Qt has emptied the file before this is called, so nothing a file of
  // the format can hold is refused: a MAG file stores its rows widened to
  // whole flag bytes and says the picture's own width.
  Indexed indexed;
  if (!ToIndexes(picture, format == KOVA_FORMAT_PI ? kPiColours : kMagColours, &indexed))
    return false;
  KovaImage& image = indexed.image;
  QString comment = DescriptionText(description_, QStringLiteral("Comment"));
  QString author = DescriptionText(description_, QStringLiteral("Author"));
  if (comment.isNull()) comment = picture.text(QStringLiteral("Comment"));
  if (author.isNull()) author = picture.text(QStringLiteral("Author"));
  ToCp932(comment, image.comment, sizeof image.comment);
  ToCp932(author, image.author, sizeof image.author);

  void* bytes = nullptr;
  size_t size = 0;
  if (!kova_encode(&image, format, &bytes, &size, nullptr)) return false;
  bool written = device()->write(static_cast<const char*>(bytes), static_cast<qint64>(size)) ==
                 static_cast<qint64>(size);
  kova_free(bytes);
  return written;
}

QVariant KovaImageHandler::option(ImageOption option) const {
  if (option == ImageFormat) return QImage::Format_Indexed8;
  if (option == Description) return description_;
  if (option == Size && device() && !device()->isSequential()) {
    const QByteArray bytes = device()->peek(KOVA_HEAD_BYTES);
    int32_t width = 0, height = 0, colors = 0;
    if (kova_probe(bytes.constData(), static_cast<size_t>(bytes.size()), FormatNamed(format()),
                   &width, &height, &colors, nullptr))
      return QSize(width, height);
  }
  return QVariant();
}

void KovaImageHandler::setOption(ImageOption option, const QVariant& value) {
  if (option == Description) description_ = value.toString();
}

bool KovaImageHandler::supportsOption(ImageOption option) const {
  return option == ImageFormat || option == Description || option == Size;
}
