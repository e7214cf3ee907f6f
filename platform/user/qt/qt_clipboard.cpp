// The desktop clipboard through QClipboard. Our image goes there as the BMP
// file itself (image/bmp, byte-exact for programs that read BMP) and as a
// QImage, which Qt offers in the desktop's other picture formats. A picture
// another program offers without image/bmp is converted to a BMP file:
// indexed pictures keep their colour table, others become 24-bit.
//
// On X another program's clipboard is read on a connection of our own with
// a short bound (qt_selection.h), never through QClipboard, which waits for
// a silent owner many seconds per question. Whether it offers a picture is
// asked in the background whenever the clipboard changes and kept, so the
// paste item's state never waits.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <memory>

#include "qt_desktop_exchange.h"
#include "qt_selection.h"
#include "user/desktop.h"

namespace qtdriver {
namespace {

constexpr char kBmpType[] = "image/bmp";

// The target to paste from of those another program offers: the BMP file,
// else a picture format Qt reads, PNG first; empty when there is none.
std::string PictureTarget(const std::vector<std::string>& offered) {
  std::string chosen;
  for (const std::string& name : offered) {
    if (name == kBmpType) return name;
    const bool readable =
        QImageReader::supportedMimeTypes().contains(QByteArray::fromStdString(name));
    if (readable && (chosen.empty() || name == "image/png")) chosen = name;
  }
  return chosen;
}

class QtClipboard final : public user::ClipboardHost {
 public:
  QtClipboard() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    foreign_ = std::make_unique<ForeignSelection>();
    if (!foreign_->Usable()) {
      foreign_.reset();
      return;
    }
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { Refresh(); });
    Refresh();
  }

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
    QByteArray bytes;
    QImage image;
    if (Foreign()) {
      std::vector<std::string> offered;
      const std::string target = foreign_->Targets(offered) ? PictureTarget(offered) : "";
      if (target.empty() || !foreign_->Fetch(target, kMaxGlobalBlockBytes, bytes)) return false;
      if (target != kBmpType) {
        image = QImage::fromData(bytes);
        bytes.clear();
      }
    } else {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      if (data == nullptr) return false;
      if (data->hasFormat(kBmpType))
        bytes = data->data(kBmpType);
      else if (data->hasImage())
        image = qvariant_cast<QImage>(data->imageData());
    }
    if (bytes.isEmpty() && !image.isNull()) {
      if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono)
        image = image.convertToFormat(QImage::Format_RGB888);
      QBuffer buffer(&bytes);
      if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) return false;
    }
    bmpFile.assign(bytes.begin(), bytes.end());
    return !bmpFile.empty();
  }

  bool HasImage() override { return Foreign() ? foreignOffers_ : OffersHere(); }

 private:
  // Another program holds the X clipboard.
  bool Foreign() const { return foreign_ && !QGuiApplication::clipboard()->ownsClipboard(); }

  // Our own clipboard, or another's on a platform that keeps it in process.
  static bool OffersHere() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && (data->hasFormat(kBmpType) || data->hasImage());
  }

  // No picture until the new owner has said it offers one.
  void Refresh() {
    foreignOffers_ = false;
    if (!Foreign()) return;
    foreign_->AskTargets([this](const std::vector<std::string>& offered) {
      foreignOffers_ = !PictureTarget(offered).empty();
    });
  }

  std::unique_ptr<ForeignSelection> foreign_;  // on X only
  bool foreignOffers_ = false;
};

}  // namespace

user::ClipboardHost* QtClipboardSection() {
  static QtClipboard clipboard;
  return &clipboard;
}

}  // namespace qtdriver
