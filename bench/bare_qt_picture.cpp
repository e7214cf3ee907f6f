// kova_bare_qt_picture: the floor a Qt 6 picture window stands on, for
// bench/program_idle.py: a plain window showing one PNG at its size, and
// nothing else; with --text also the text the viewer's window shows beside
// its picture (a menu bar of four Japanese menus and a bold line of
// Japanese text in the viewer's status-line font), so that the fonts'
// set-up is on both sides.
//
//   kova_bare_qt_picture [--text] PICTURE.png
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool text = argc > 2 && std::strcmp(argv[1], "--text") == 0;
  if (argc < 2) return 2;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* picture = new QLabel;
  picture->setPixmap(QPixmap(QString::fromLocal8Bit(argv[argc - 1])));
  if (text) {
    auto* bar = new QMenuBar;
    for (const char* title : {"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"})
      bar->addMenu(QString::fromUtf8(title));
    layout->setMenuBar(bar);
  }
  layout->addWidget(picture);
  if (text) {
    auto* status = new QLabel(QString::fromUtf8("KOVA 小波太郎  湖のほとりの家。Kova の見本画像です。 (640x400 16色)"));
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setPixelSize(12);
    font.setBold(true);
    status->setFont(font);
    layout->addWidget(status);
  }
  window.show();
  return app.exec();
}
