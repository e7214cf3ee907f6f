// The instance link over POSIX local sockets (see instance_link.h).
#include "user/instance_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "user/user_core.h"

namespace user {
namespace {

constexpr uint32_t kHelloMagic = 0x486F764B;    // "KovH"
constexpr uint32_t kRequestMagic = 0x526F764B;  // "KovR"
constexpr uint32_t kReplyMagic = 0x416F764B;    // "KovA"
constexpr UINT kHandOverFirst = WM_USER + 101, kHandOverLast = WM_USER + 102;
// A handed-over block holds a command line; anything larger is refused.
constexpr uint32_t kMaxHandOverBytes = 1u << 20;
constexpr int kListenBacklog = 8;
// How long one side waits for the other to answer the connection or to send
// a whole request; the sender waits for the result itself without a limit.
constexpr int kHandshakeSeconds = 10;
constexpr char kProxyClass[] = "KovaLink:Proxy";
// A class whose socket another instance holds is tried again after this
// long, not at every wait of the event loop.
constexpr int64_t kRetryAnnounceMs = 1000;

struct Hello {
  uint32_t magic;
  uint32_t hwnd;
};
struct Request {
  uint32_t magic;
  uint32_t message;
  uint32_t wParam;
  int32_t lParam;
  uint32_t size;
};
struct Reply {
  uint32_t magic;
  int64_t result;
};

struct Listener {
  std::string className;
  std::string path;
  int fd;
  ino_t inode;  // of the socket file we made, so only ours is removed
};
struct Connection {  // a sender connected to one of our listeners
  std::string className;
  int fd;
};
struct Proxy {  // our stand-in for a window of another program
  std::string className;
  HWND proxy;
  int fd;
};

struct Refusal {  // an announcement that failed, by socket path
  std::string path;
  int64_t at;
};

struct Link {
  InstanceLinkHost* host = nullptr;
  std::vector<Refusal> refusals;
  std::vector<Listener> listeners;
  std::vector<Connection> connections;
  std::vector<Proxy> proxies;
};

Link& L() {
  static Link link;
  return link;
}

void Watch(int fd) {
  if (L().host) L().host->Watch(fd);
}
void CloseWatched(int fd) {
  if (L().host) L().host->Unwatch(fd);
  close(fd);
}

// The user's private socket folder; false when it is missing and cannot be
// made, or is not a folder that this user alone owns.
bool SocketFolder(std::string* folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && runtime[0] == '/' ? runtime : "/tmp";
  *folder = base + "/kova-" + std::to_string(getuid());
  mkdir(folder->c_str(), 0700);
  struct stat st;
  return lstat(folder->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

// The socket of a class: ASCII letters lower-cased (class names compare so),
// bytes other than letters, digits and ":._-" written as %XX.
bool SocketAddress(const char* className, sockaddr_un* address, std::string* path) {
  std::string folder;
  if (!className || !*className || !SocketFolder(&folder)) return false;
  std::string name;
  for (const char* p = className; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr(":._-", c)) {
      name += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      name += hex;
    }
  }
  *path = folder + "/" + name + ".sock";
  *address = {};
  address->sun_family = AF_UNIX;
  if (path->size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path->c_str(), path->size() + 1);
  return true;
}

bool PeerIsThisUser(int fd) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

void SetTimeout(int fd, int seconds) {
  timeval t = {seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

bool SendAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReceiveAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// true when path failed a moment ago; otherwise it counts as tried now.
bool RefusedRecently(const std::string& path) {
  auto& list = L().refusals;
  int64_t now = NowMs();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->path != path) continue;
    if (now - it->at < kRetryAnnounceMs) return true;
    list.erase(it);
    break;
  }
  list.push_back({path, now});
  return false;
}

void Announced(const std::string& path) {
  auto& list = L().refusals;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->path == path) {
      list.erase(it);
      return;
    }
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// Our first top-level window of a class (proxies are never announced).
HWND LocalWindow(const std::string& className) {
  for (HWND h : TopLevelWindows()) {
    Window* w = GetWindow(h);
    if (w && !w->destroying && w->cls && lstrcmpi(w->cls->name.c_str(), className.c_str()) == 0)
      return h;
  }
  return 0;
}

// ---- Receiving side ----------------------------------------------------------

// Listens on the class's socket. A socket file that nobody answers is left
// over from an instance that ended: it is replaced. One that answers
// belongs to another instance, which keeps it.
bool Announce(const std::string& className, Listener* out) {
  sockaddr_un address;
  std::string path;
  if (!SocketAddress(className.c_str(), &address, &path) || RefusedRecently(path)) return false;
  int fd = NewSocket();
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int probe = errno == EADDRINUSE ? NewSocket() : -1;
    bool alive = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (probe < 0 || alive || unlink(path.c_str()) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return false;
    }
  }
  struct stat st;
  if (listen(fd, kListenBacklog) != 0 || stat(path.c_str(), &st) != 0) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, O_NONBLOCK);
  Announced(path);
  *out = {className, path, fd, st.st_ino};
  return true;
}

void Withdraw(const Listener& listener) {
  struct stat st;
  if (stat(listener.path.c_str(), &st) == 0 && st.st_ino == listener.inode)
    unlink(listener.path.c_str());
  CloseWatched(listener.fd);
}

void Accept(const Listener& listener) {
  int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  HWND target = LocalWindow(listener.className);
  SetTimeout(fd, kHandshakeSeconds);
  Hello hello = {kHelloMagic, target};
  if (!PeerIsThisUser(fd) || !target || !SendAll(fd, &hello, sizeof hello)) {
    close(fd);
    return;
  }
  L().connections.push_back({listener.className, fd});
  Watch(fd);
}

// One request of a connected sender, delivered to our window's procedure.
// false when the connection is over.
bool Deliver(const Connection& c) {
  Request request;
  if (!ReceiveAll(c.fd, &request, sizeof request) || request.magic != kRequestMagic ||
      request.size > kMaxHandOverBytes)
    return false;
  // Only the hand-over messages cross: their one parameter that refers to
  // memory is the block, which is copied.
  if (request.message < kHandOverFirst || request.message > kHandOverLast) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, request.size);
  void* bytes = block ? GlobalLock(block) : nullptr;
  bool received = bytes && ReceiveAll(c.fd, bytes, request.size);
  if (block) GlobalUnlock(block);
  if (!received) {
    if (block) GlobalFree(block);
    return false;
  }
  LPARAM lParam = MAKELONG(block, HIWORD(static_cast<DWORD>(request.lParam)));
  Reply reply = {kReplyMagic, 0};
  // The window procedure owns the block from here on.
  if (HWND target = LocalWindow(c.className))
    reply.result = SendMessage(target, request.message, static_cast<WPARAM>(request.wParam), lParam);
  else
    GlobalFree(block);
  return SendAll(c.fd, &reply, sizeof reply);
}

// ---- Sending side --------------------------------------------------------------

bool PeerEnded(int fd) {
  pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char byte;
  return (p.revents & (POLLHUP | POLLERR)) || recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

Proxy* ProxyOf(HWND hwnd) {
  for (Proxy& p : L().proxies)
    if (p.proxy == hwnd) return &p;
  return nullptr;
}

void DropProxy(HWND hwnd) {
  auto& list = L().proxies;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->proxy != hwnd) continue;
    int fd = it->fd;
    list.erase(it);
    CloseWatched(fd);
    return;
  }
}

LRESULT Forward(Proxy& p, UINT message, WPARAM wParam, LPARAM lParam) {
  HGLOBAL block = LOWORD(static_cast<DWORD>(lParam));
  DWORD size = GlobalSize(block);
  const void* bytes = size ? GlobalLock(block) : nullptr;
  if (!bytes || size > kMaxHandOverBytes) {
    if (bytes) GlobalUnlock(block);
    return 0;
  }
  Request request = {kRequestMagic, message, wParam, static_cast<int32_t>(lParam), size};
  // The result may take as long as the peer's procedure takes.
  SetTimeout(p.fd, 0);
  Reply reply;
  bool ok = SendAll(p.fd, &request, sizeof request) && SendAll(p.fd, bytes, size) &&
            ReceiveAll(p.fd, &reply, sizeof reply) && reply.magic == kReplyMagic;
  GlobalUnlock(block);
  if (!ok) {
    DestroyWindow(p.proxy);  // the peer is gone
    return 0;
  }
  return static_cast<LRESULT>(reply.result);
}

LRESULT ProxyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Proxy* p = ProxyOf(hwnd);
  if (message == WM_DESTROY) {
    DropProxy(hwnd);
    return 0;
  }
  if (p && message >= kHandOverFirst && message <= kHandOverLast)
    return Forward(*p, message, wParam, lParam);
  // Other messages of the peer's window are not carried: 0, as for a
  // window that does not handle them.
  if (p && message >= WM_USER) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeProxyWindow() {
  WNDCLASS wc = {};
  wc.lpfnWndProc = ProxyProc;
  wc.hInstance = GetProgramInstance();
  wc.lpszClassName = kProxyClass;
  RegisterClass(&wc);  // 0 when registered already
  return CreateWindowEx(0, kProxyClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, GetProgramInstance(),
                        nullptr);
}

void DropEndedProxies() {
  std::vector<HWND> ended;
  for (const Proxy& p : L().proxies)
    if (PeerEnded(p.fd)) ended.push_back(p.proxy);
  for (HWND h : ended) DestroyWindow(h);
}

}  // namespace

void InstallInstanceLinkHost(InstanceLinkHost* host) { L().host = host; }

void SyncInstanceLink() {
  Link& link = L();
  std::vector<std::string> classes;
  for (HWND h : TopLevelWindows()) {
    Window* w = GetWindow(h);
    if (!w || w->destroying || !w->cls || lstrcmpi(w->cls->name.c_str(), kProxyClass) == 0)
      continue;
    bool known = false;
    for (const std::string& c : classes) known = known || lstrcmpi(c.c_str(), w->cls->name.c_str()) == 0;
    if (!known) classes.push_back(w->cls->name);
  }
  for (size_t i = 0; i < link.listeners.size();) {
    if (LocalWindow(link.listeners[i].className)) {
      ++i;
      continue;
    }
    Withdraw(link.listeners[i]);
    link.listeners.erase(link.listeners.begin() + static_cast<ptrdiff_t>(i));
  }
  for (const std::string& c : classes) {
    bool listening = false;
    for (const Listener& l : link.listeners)
      listening = listening || lstrcmpi(l.className.c_str(), c.c_str()) == 0;
    Listener listener;
    if (!listening && Announce(c, &listener)) {
      link.listeners.push_back(listener);
      Watch(listener.fd);
    }
  }
  DropEndedProxies();
}

void ServiceInstanceLink(int fd) {
  Link& link = L();
  for (const Listener& l : link.listeners) {
    if (l.fd != fd) continue;
    Listener copy = l;  // Accept may grow the lists
    Accept(copy);
    return;
  }
  for (size_t i = 0; i < link.connections.size(); ++i) {
    if (link.connections[i].fd != fd) continue;
    Connection c = link.connections[i];
    if (Deliver(c)) return;
    // The procedure may have changed the list meanwhile: look again.
    for (size_t j = 0; j < link.connections.size(); ++j) {
      if (link.connections[j].fd != fd) continue;
      link.connections.erase(link.connections.begin() + static_cast<ptrdiff_t>(j));
      CloseWatched(fd);
      break;
    }
    return;
  }
  for (const Proxy& p : link.proxies) {
    if (p.fd != fd) continue;
    if (PeerEnded(fd)) DestroyWindow(p.proxy);
    return;
  }
}

HWND FindRemoteWindow(const char* className) {
  DropEndedProxies();
  for (const Proxy& p : L().proxies)
    if (lstrcmpi(p.className.c_str(), className) == 0) return p.proxy;
  sockaddr_un address;
  std::string path;
  if (!SocketAddress(className, &address, &path)) return 0;
  int fd = NewSocket();
  if (fd < 0) return 0;
  SetTimeout(fd, kHandshakeSeconds);
  Hello hello;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      !PeerIsThisUser(fd) || !ReceiveAll(fd, &hello, sizeof hello) || hello.magic != kHelloMagic ||
      hello.hwnd == 0) {
    close(fd);
    return 0;
  }
  HWND proxy = MakeProxyWindow();
  if (!proxy) {
    close(fd);
    return 0;
  }
  L().proxies.push_back({className, proxy, fd});
  Watch(fd);
  return proxy;
}

}  // namespace user
