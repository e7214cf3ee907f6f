// kovashot: saves a PNG of the whole X screen (the display in $DISPLAY),
// for the pictures of the programs in docs/. Made for use under Xvfb:
//
//   kovashot OUT.png [DELAY_MS [X,Y,WIDTH,HEIGHT]]
//
// The rectangle, when given, cuts the picture to that part of the screen.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kovashot OUT.png [DELAY_MS [X,Y,WIDTH,HEIGHT]]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  if (argc > 2) QThread::msleep(std::strtoul(argv[2], nullptr, 10));
  QScreen* screen = QGuiApplication::primaryScreen();
  int x = 0, y = 0, width = -1, height = -1;
  if (argc > 3 && std::sscanf(argv[3], "%d,%d,%d,%d", &x, &y, &width, &height) != 4) {
    std::fprintf(stderr, "kovashot: the rectangle is X,Y,WIDTH,HEIGHT\n");
    return 2;
  }
  if (!screen || !screen->grabWindow(0, x, y, width, height).save(argv[1], "PNG")) {
    std::fprintf(stderr, "kovashot: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
