// Reads a picture the way any Qt program does, with the image plug-ins of
// one folder only: `qt_read_helper PLUGINS FILE` prints "FORMAT WIDTH HEIGHT"
// (exit 0), or the reader's error (exit 1). `qt_read_helper --plugins`
// prints the folder this Qt looks in for its plug-ins.
#include <QCoreApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc == 2 && QByteArray(argv[1]) == "--plugins") {
    std::printf("%s\n", QLibraryInfo::path(QLibraryInfo::PluginsPath).toLocal8Bit().constData());
    return 0;
  }
  if (argc != 3) return 2;
  QCoreApplication::setLibraryPaths({QString::fromLocal8Bit(argv[1])});
  QImageReader reader(QString::fromLocal8Bit(argv[2]));
  const QByteArray format = reader.format();
  const QImage image = reader.read();
  if (image.isNull()) {
    std::printf("%s\n", reader.errorString().toLocal8Bit().constData());
    return 1;
  }
  std::printf("%s %d %d\n", format.constData(), image.width(), image.height());
  return 0;
}
