// kova: the viewer program.
//
//   kova [FILE]
//
// shows FILE (or the picture shown last); a second start hands its command
// line to the running viewer. --help and --version answer on stdout before
// the window system is touched.
#include <cstdio>
#include <cstring>

#include "qt_driver.h"
#include "viewer_app.h"
#include "viewer_resources.h"

namespace {

constexpr char kHelp[] =
    "Usage: kova [FILE]\n"
    "\n"
    "Shows the MAG, Pi or BMP picture FILE and steps through the pictures of the\n"
    "same type in its folder; without FILE it shows the picture shown last. When\n"
    "the viewer is already running, FILE is handed to it and this start ends.\n"
    "Other words beginning with \"-\" are ignored.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/kova/kova.ini (~/.config/kova/kova.ini), or the\n"
    "file the environment variable KOVA_INI names.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return std::fputs(kHelp, stdout) < 0;
    if (std::strcmp(argv[i], "--version") == 0) return std::puts("kova " KOVA_VERSION) < 0;
  }
  InstallQtDriver(argc, argv);
  RegisterResources(ViewerResources());
  RegisterDialogs(ViewerDialogs());
  return PlatformMain(argc, argv, ViewerMain);
}
