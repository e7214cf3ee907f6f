// The filer's resources as one table for RegisterResources: the menu bar
// "MENU_00000" (filer_commands.h), the keys "ACCEL_00000" (grid_keys.h,
// and Ctrl+L for changing the directory), the icon
// "ICON_00000" and the drag cursors "DRPFIL_NOTALLOWED" (nothing under the
// pointer takes files), "DRPFIL_SINGLE" (one file can be dropped here) and
// "DRPFIL_MULTIPLE" (kept with them; a drag always carries one file).
#pragma once

#include "resources.h"

constexpr const char* kFilerIconName = "ICON_00000";
constexpr const char* kCursorNotAllowed = "DRPFIL_NOTALLOWED";
constexpr const char* kCursorSingle = "DRPFIL_SINGLE";
constexpr const char* kCursorMultiple = "DRPFIL_MULTIPLE";

const ResourceTable& FilerResources();
