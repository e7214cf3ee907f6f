// The instance link's sockets in Qt's event loop.
#pragma once

namespace qtdriver {

// Watches the link's sockets with socket notifiers and announces the
// program's classes whenever the event loop is about to wait
// (InstallQtDriver does it).
void InstallInstanceLink();

}  // namespace qtdriver
