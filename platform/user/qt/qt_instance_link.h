// The instance link's sockets in Qt's event loop.
#pragma once

#include "user/desktop.h"

namespace qtdriver {

// The instance-link section: watches the link's sockets with socket
// notifiers and syncs the link whenever the event loop is about to wait and
// at the moment the link asks for. Call it once.
user::InstanceLinkHost* QtInstanceLinkSection();

}  // namespace qtdriver
