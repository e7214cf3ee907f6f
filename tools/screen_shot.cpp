// kovashot: saves a PNG of the whole X screen (the display in $DISPLAY),
// for the pictures of the programs in docs/. Made for use under Xvfb:
//
//   kovashot OUT.png [DELAY_MS]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kovashot OUT.png [DELAY_MS]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  if (argc > 2) QThread::msleep(std::strtoul(argv[2], nullptr, 10));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(argv[1], "PNG")) {
    std::fprintf(stderr, "kovashot: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
