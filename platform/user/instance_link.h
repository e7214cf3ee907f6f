// The instance link: top-level windows of one program found and reached by
// another program of the same user (the single-instance hand-over).
//
// Each class that has a top-level window in a program is announced by a
// listening local socket, <runtime>/kova-<uid>/<class>.sock, where runtime
// is $XDG_RUNTIME_DIR (else /tmp); the folder is the user's own (0700) and
// every peer's uid is checked. FindWindow(class, NULL) connects there when
// no window of the class is local and returns a proxy: a hidden window of
// this program whose procedure carries the hand-over messages WM_USER+101
// and WM_USER+102 to the peer and waits for the result (other messages
// >= WM_USER give 0). The bytes of the global block in LOWORD(lParam) travel
// with it; the receiver gets a block of its own, which its window procedure
// owns and frees. The proxy is destroyed when the peer
// goes away. A socket file left by an instance that ended without removing
// it is found dead (connect fails) and replaced.
//
// The receiving side runs inside the host's event processing: the host
// watches the link's sockets (InstanceLinkHost) and calls
// ServiceInstanceLink when one is readable, and SyncInstanceLink whenever
// it is about to wait. Without a host nothing is announced.
//
// Wire format (host byte order; both ends are one machine):
//
//   receiver -> sender on connect  Hello   { magic 'KovH', hwnd }
//   sender -> receiver             Request { magic 'KovR', message, wParam,
//                                            lParam, size } + size bytes
//   receiver -> sender             Reply   { magic 'KovA', result }
#pragma once

#include "user.h"

namespace user {

struct InstanceLinkHost {
  virtual ~InstanceLinkHost() = default;
  // Starts / stops watching fd for reading.
  virtual void Watch(int fd) = 0;
  virtual void Unwatch(int fd) = 0;
};
void InstallInstanceLinkHost(InstanceLinkHost* host);

// Announces the classes of the program's top-level windows and withdraws
// those that have none any more; destroys proxies of peers that ended.
void SyncInstanceLink();
// fd (one the host watches) is readable.
void ServiceInstanceLink(int fd);

// A proxy for the window of class className in another program of this
// user, or 0.
HWND FindRemoteWindow(const char* className);

}  // namespace user
