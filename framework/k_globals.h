// Framework-wide values, one set per program: set by the application object
// and read by the window classes.
#pragma once

#include "framework.h"

namespace kframework {

struct Globals {
  KApplication* app = nullptr;
  HINSTANCE instance = 0;
  WNDPROC windowProc = nullptr;  // the procedure-instance thunk of KWINDOWPROC
};

Globals& TheGlobals();

}  // namespace kframework
