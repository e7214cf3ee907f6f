// The instance link's sockets in Qt's event loop.
#pragma once

namespace qtdriver {

// Watches the link's sockets with socket notifiers and syncs the link
// whenever the event loop is about to wait and at the moment the link asks
// for (InstallQtDriver does it).
void InstallInstanceLink();

}  // namespace qtdriver
