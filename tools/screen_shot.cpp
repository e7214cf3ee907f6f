// kovashot: saves a PNG of the whole X screen (the display in $DISPLAY),
// for the pictures of the programs in docs/. Made for use under Xvfb:
//
//   kovashot OUT.png [DELAY_MS [X,Y,WIDTH,HEIGHT]]
//
// The rectangle, when given, cuts the picture to that part of the screen.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "qt_driver.h"
#include "qt_screenshot.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kovashot OUT.png [DELAY_MS [X,Y,WIDTH,HEIGHT]]\n");
    return 2;
  }
  InstallQtDriver(argc, argv);
  if (argc > 2) {
    unsigned long ms = std::strtoul(argv[2], nullptr, 10);
    timespec delay = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    nanosleep(&delay, nullptr);
  }
  int x = 0, y = 0, width = -1, height = -1;
  if (argc > 3 && std::sscanf(argv[3], "%d,%d,%d,%d", &x, &y, &width, &height) != 4) {
    std::fprintf(stderr, "kovashot: the rectangle is X,Y,WIDTH,HEIGHT\n");
    return 2;
  }
  if (!SaveScreenArea(argv[1], x, y, width, height)) {
    std::fprintf(stderr, "kovashot: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
