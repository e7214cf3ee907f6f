// The desktop clipboard through QClipboard. Our image goes there as the BMP
// file itself (image/bmp, byte-exact for programs that read BMP) and as a
// QImage, which Qt offers in the desktop's other picture formats. A picture
// another program offers without image/bmp is converted to a BMP file:
// indexed pictures keep their colour table, others become 24-bit.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "qt_desktop_exchange.h"
#include "user/desktop.h"

namespace qtdriver {
namespace {

constexpr char kBmpType[] = "image/bmp";

class QtClipboard final : public user::ClipboardHost {
 public:
  bool SetImage(const std::vector<uint8_t>& bmpFile) override {
    QByteArray bytes(reinterpret_cast<const char*>(bmpFile.data()),
                     static_cast<qsizetype>(bmpFile.size()));
    auto* data = new QMimeData;
    data->setData(kBmpType, bytes);
    QImage image = QImage::fromData(bytes, "BMP");
    if (!image.isNull()) data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
  }

  void Clear() override { QGuiApplication::clipboard()->clear(); }

  bool GetImage(std::vector<uint8_t>& bmpFile) override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return false;
    QByteArray bytes;
    if (data->hasFormat(kBmpType)) {
      bytes = data->data(kBmpType);
    } else if (data->hasImage()) {
      QImage image = qvariant_cast<QImage>(data->imageData());
      if (image.isNull()) return false;
      if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono)
        image = image.convertToFormat(QImage::Format_RGB888);
      QBuffer buffer(&bytes);
      if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) return false;
    }
    bmpFile.assign(bytes.begin(), bytes.end());
    return !bmpFile.empty();
  }

  bool HasImage() override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && (data->hasFormat(kBmpType) || data->hasImage());
  }
};

}  // namespace

user::ClipboardHost* QtClipboardSection() {
  static QtClipboard clipboard;
  return &clipboard;
}

}  // namespace qtdriver
