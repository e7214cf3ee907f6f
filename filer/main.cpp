// kovafile: the thumbnail filer.
//
//   kovafile [DIR/FILE]
//
// shows every file of DIR with FILE's extension as thumbnails; a second
// start hands its path to the running filer.
#include "filer_app.h"
#include "filer_resources.h"
#include "qt_driver.h"

int main(int argc, char** argv) {
  InstallQtDriver(argc, argv);
  RegisterResources(FilerResources());
  return PlatformMain(argc, argv, FilerMain);
}
