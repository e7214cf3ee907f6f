// The viewer's resources as one table for RegisterResources: the menu bar
// "MENU_00000", the main window's keys "ACCEL_00000", the icon "ICON_00000" and the toolbar's pictures "DIB_TOOL"
// of type "DIBITMAP" (a whole 4-bit BMP file image of eleven 18 x 15 cells,
// colour entry 13 the transparent button face).
#pragma once

#include "resources.h"

constexpr const char* kViewerKeysName = "ACCEL_00000";

const ResourceTable& ViewerResources();
