// Reads and writes one MAG or Pi picture for Qt through libkovacodec. A
// picture is read as an 8-bit indexed QImage with the file's palette, and
// its comment and author as the texts "Comment" and "Author". Any picture
// is written, with the texts a writer was given (QImageWriter::setText) or
// the image carries: exactly when it has at most 16 (Pi) or 256 (MAG)
// colours, else reduced to that many; MAG only at widths of 4s.
#pragma once

#include <QImageIOHandler>

class KovaImageHandler : public QImageIOHandler {
 public:
  bool canRead() const override;
  bool read(QImage* image) override;
  bool write(const QImage& image) override;
  QVariant option(ImageOption option) const override;
  void setOption(ImageOption option, const QVariant& value) override;
  bool supportsOption(ImageOption option) const override;

  // "mag", "pi" or "mki" when the device's first bytes are a MAG, Pi or
  // MAKI01 signature,
  // else empty; the device is only peeked at.
  static QByteArray FormatOf(QIODevice* device);

 private:
  QString description_;  // the texts a writer was given, "Key: text" pairs
};
