// kova: the viewer program.
#include "qt_driver.h"
#include "viewer_app.h"
#include "viewer_resources.h"

int main(int argc, char** argv) {
  InstallQtDriver(argc, argv);
  RegisterResources(ViewerResources());
  RegisterDialogs(ViewerDialogs());
  return PlatformMain(argc, argv, ViewerMain);
}
