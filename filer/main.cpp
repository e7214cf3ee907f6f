// kovafile: the thumbnail filer.
//
//   kovafile [DIR/FILE]
//
// shows every file of DIR with FILE's extension as thumbnails; a second
// start hands its path to the running filer. --help and --version answer
// on stdout before the window system is touched.
#include <cstdio>
#include <cstring>

#include "filer_app.h"
#include "filer_resources.h"
#include "qt_driver.h"

namespace {

constexpr char kHelp[] =
    "Usage: kovafile [FOLDER | FILE]\n"
    "\n"
    "Shows the pictures of FOLDER, or those of FILE's folder with FILE's\n"
    "extension, as a grid of thumbnails read by the decoder plug-ins that\n"
    "deckovas set up. A double click opens a picture in the viewer kova; a\n"
    "thumbnail can be dragged onto any program that takes files. The menu\n"
    "chooses one type of picture or all of them; Ctrl+L changes the folder.\n"
    "When the filer is already running, the path is handed to it and this\n"
    "start ends.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Settings: section [KovaFiler] of $XDG_CONFIG_HOME/kova/kova.ini\n"
    "(~/.config/kova/kova.ini), or of the file KOVA_INI names.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return std::fputs(kHelp, stdout) < 0;
    if (std::strcmp(argv[i], "--version") == 0) return std::puts("kovafile " KOVA_VERSION) < 0;
  }
  InstallQtDriver(argc, argv);
  RegisterResources(FilerResources());
  return PlatformMain(argc, argv, FilerMain);
}
