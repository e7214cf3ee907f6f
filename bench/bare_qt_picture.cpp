// kova_bare_qt_picture: the floor a Qt 6 picture window stands on, for
// bench/program_idle.py: a plain window showing one PNG at its size, and
// nothing else.
//
//   kova_bare_qt_picture PICTURE.png
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QLabel label;
  label.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
  label.show();
  return app.exec();
}
