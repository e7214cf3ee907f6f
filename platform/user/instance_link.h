// The instance link: top-level windows of one program found and reached by
// another program of the same user (the single-instance hand-over).
//
// Each class that has a top-level window in a program is announced by a
// listening local socket, <folder>/<class>.sock, and every peer's uid is
// checked. The folder is <runtime>/kova-<uid>, where runtime is
// $XDG_RUNTIME_DIR (else /tmp), when that folder is a real folder of this
// user's that nobody else may enter (it is made so when missing); otherwise
// another user could hold it, and kova/ in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) is used instead, which stderr tells once.
//
// FindWindow(class, NULL) connects there when no window of the class is
// local and returns a proxy: a hidden window of this program whose
// procedure carries the hand-over messages WM_USER+101 and WM_USER+102 to
// the peer and waits for the result (other messages >= WM_USER give 0). The
// bytes of the global block in LOWORD(lParam) travel with it; the receiver
// gets a block of its own for the time of the message: its window procedure
// may take it and free it, and what it leaves is freed when it returns. The
// proxy is destroyed when the peer goes away. A socket file left by an
// instance that ended without removing it is found dead (connect fails) and
// replaced.
//
// One instance, however many start at once: a program that finds nobody
// listening for a class takes the class's start lock (<class>.lock, flock)
// and looks again; when still nobody listens it is the first instance and
// keeps the lock until it first waits for events, by when it has made its
// window and announced it. A start that finds the lock taken waits for it
// (five seconds at most) and then hands over to the instance that announced.
// Only a program with a host takes the lock.
//
// The receiving side runs inside the host's event processing and never
// waits on a peer: the host watches the link's sockets (the instance-link
// section of user/desktop.h) and calls ServiceInstanceLink when one is
// readable, and SyncInstanceLink whenever it is about to wait and when the
// time SyncInstanceLink asked for has passed. A request is read as it comes and delivered when it is whole;
// one not whole within a short deadline of its first byte is dropped. The
// connections served at once are bounded (the one idle longest makes room),
// and when accept runs out of descriptors the listener rests for a moment
// instead of being polled again at once. Without a host nothing is
// announced.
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

// Announces the classes of the program's top-level windows and withdraws
// those that have none any more; lets go of start locks; drops requests
// past their deadline; destroys proxies of peers that ended. Returns the
// milliseconds after which it wants to be called again, or -1 when only
// socket activity needs it.
int SyncInstanceLink();
// fd (one the host watches) is readable.
void ServiceInstanceLink(int fd);

// A proxy for the window of class className in another program of this
// user, or 0.
HWND FindRemoteWindow(const char* className);

}  // namespace user
