// The commands of the filer's menu bar "MENU_00000" (WM_COMMAND). Changing
// the directory and the About box carry the numbers of the system menu's
// items; the kinds of picture to show run from kCmdShowType (MAG, in the
// order of picture_types.h) to kCmdShowType + kAllPictureTypes (all).
#pragma once

#include "picture_types.h"
#include "platform.h"

constexpr const char* kFilerMenuName = "MENU_00000";

constexpr WORD kCmdChangeDirectory = 101;
constexpr WORD kCmdAbout = 103;
constexpr WORD kCmdShowType = 110;
constexpr WORD kCmdShowAllTypes = kCmdShowType + kAllPictureTypes;
