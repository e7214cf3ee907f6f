// The viewer's commands as data: every menu and toolbar command with the
// operation that carries it out, what the operation is told, and whether it
// needs a shown picture.
#pragma once

#include <span>

#include "command_ids.h"

class ViewerWindow;

struct CommandBinding {
  WORD id;
  void (*run)(ViewerWindow& w, int argument);
  // What run is told: it tells apart the commands that share one operation
  // (the step of next and previous, the scroll of the two arrow keys, the
  // two copies, the full-screen modes, the special opens); 0 elsewhere.
  int argument;
  bool needsPicture;  // grayed in the menu, and ignored, while none is shown
};

// Every command the main window carries out.
std::span<const CommandBinding> CommandBindings();

// The binding of id; null for an id no operation carries out.
const CommandBinding* FindCommand(WORD id);
