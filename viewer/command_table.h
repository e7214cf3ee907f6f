// The viewer's commands as data: every menu and toolbar command with the
// operation that carries it out and whether it needs a shown picture.
#pragma once

#include <span>

#include "command_ids.h"

class ViewerWindow;

struct CommandBinding {
  WORD id;
  // id tells the commands apart that share one operation (next and
  // previous, the two copies, the full-screen modes, the special opens).
  void (*run)(ViewerWindow& w, WORD id);
  bool needsPicture;  // grayed in the menu, and ignored, while none is shown
};

// Every command the main window carries out.
std::span<const CommandBinding> CommandBindings();

// The binding of id; null for an id no operation carries out.
const CommandBinding* FindCommand(WORD id);
