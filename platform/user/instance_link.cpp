// The instance link over POSIX local sockets (see instance_link.h).
#include "user/instance_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host.h"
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
// How long a sender waits to be connected and greeted; it waits for the
// result itself without a limit.
constexpr int kHandshakeSeconds = 10;
// A request must be whole this long after its first byte came.
constexpr int64_t kRequestDeadlineMs = 2000;
// Connections served at once; one more makes the one idle longest go.
constexpr size_t kMaxConnections = 32;
// A listener rests this long after accept ran out of descriptors: the
// waiting connection keeps it readable, so polling it again would spin.
constexpr int64_t kAcceptPauseMs = 100;
// A start waits this long for the start lock of an instance still starting,
// trying every kStartPollMs.
constexpr int64_t kStartWaitMs = 5000;
constexpr int64_t kStartPollMs = 10;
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
  ino_t inode;          // of the socket file we made, so only ours is removed
  int64_t pausedUntil;  // 0, or when it is watched again after a failed accept
};
struct Connection {  // a sender connected to one of our listeners
  std::string className;
  int fd;
  std::vector<char> received;  // the request so far
  int64_t requestStarted;      // when its first byte came; 0 between requests
  int64_t lastActive;
  bool delivering;  // its request is with the window procedure: not watched
};
struct Proxy {  // our stand-in for a window of another program
  std::string className;
  HWND proxy;
  int fd;
};
struct Claim {  // the start lock of a class whose first instance we are
  std::string className;
  int fd;
};

struct Refusal {  // an announcement that failed, by socket path
  std::string path;
  int64_t at;
};

struct Link {
  std::vector<Refusal> refusals;
  std::vector<Listener> listeners;
  std::vector<Connection> connections;
  std::vector<Proxy> proxies;
  std::vector<Claim> claims;
  std::string toldFallbackFor;  // the refused folder stderr was told about
};

Link& L() {
  static Link link;
  return link;
}

void Watch(int fd) {
  if (TheInstanceLinkHost()) TheInstanceLinkHost()->Watch(fd);
}
void Unwatch(int fd) {
  if (TheInstanceLinkHost()) TheInstanceLinkHost()->Unwatch(fd);
}
void CloseWatched(int fd) {
  Unwatch(fd);
  close(fd);
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// ---- Where the sockets live ------------------------------------------------------

// path as a folder that this user alone may enter, made 0700 when missing.
// A symbolic link, a folder of another user's or one others may enter is
// refused: whoever can write there could hold or replace our sockets.
bool PrivateFolder(const std::string& path) {
  mkdir(path.c_str(), 0700);
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

// $XDG_CACHE_HOME, else ~/.cache; empty when neither is known.
std::string CacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return xdg;  // a relative value is to be ignored
  std::string home = host::HomeFolder();
  return home.empty() ? home : home + "/.cache";
}

// The user's private socket folder (see instance_link.h); false when there
// is none.
bool SocketFolder(std::string* folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && runtime[0] == '/' ? runtime : "/tmp";
  std::string shared = base + "/kova-" + std::to_string(getuid());
  if (PrivateFolder(shared)) {
    L().toldFallbackFor.clear();  // a later refusal is told again
    *folder = shared;
    return true;
  }
  std::string cache = CacheFolder();
  if (cache.empty()) return false;
  mkdir(cache.c_str(), 0700);  // when missing, made as the cache folder is
  *folder = cache + "/kova";
  bool usable = PrivateFolder(*folder);
  if (L().toldFallbackFor != shared) {
    L().toldFallbackFor = shared;
    std::fprintf(stderr, "%s: %s is not a private folder of this user; single instance %s\n",
                 program_invocation_short_name, shared.c_str(),
                 usable ? ("uses " + *folder + " instead").c_str() : "is off");
  }
  return usable;
}

// The socket and start-lock paths of a class, without their extensions:
// ASCII letters lower-cased (class names compare so), bytes other than
// letters, digits and ":._-" written as %XX.
bool ClassPaths(const char* className, sockaddr_un* address, std::string* base) {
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
  *base = folder + "/" + name;
  std::string path = *base + ".sock";
  *address = {};
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// ---- Sockets ---------------------------------------------------------------------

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

// The sender's side blocks (bounded by SetTimeout); the receiver's never.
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

// A small message on a socket whose peer is waiting for it: sent whole at
// once or not at all.
bool SendNow(int fd, const void* data, size_t size) {
  return send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

enum class Reach { kConnected, kNobody, kFailed };

// A socket connected to address, or -1 with *reach telling why: kNobody
// when no socket is there or nobody listens on it. Without wait, a listener
// whose backlog is full is not waited for (kFailed).
int Dial(const sockaddr_un& address, bool wait, Reach* reach) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
  *reach = Reach::kFailed;
  if (fd < 0) return -1;
  // Bounds connect too, when the listener's backlog is full.
  SetTimeout(fd, kHandshakeSeconds);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    *reach = Reach::kConnected;
    return fd;
  }
  if (errno == ENOENT || errno == ECONNREFUSED) *reach = Reach::kNobody;
  close(fd);
  return -1;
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

// Our first top-level window of a class (proxies are never announced).
HWND LocalWindow(const std::string& className) {
  for (HWND h : TopLevelWindows()) {
    Window* w = GetWindow(h);
    if (w && !w->destroying && w->cls && lstrcmpi(w->cls->name.c_str(), className.c_str()) == 0)
      return h;
  }
  return 0;
}

// ---- Start lock --------------------------------------------------------------------

// The start lock at path, waited for kStartWaitMs at most; -1 when it could
// not be had.
int TakeStartLock(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  for (int64_t waited = 0; waited <= kStartWaitMs; waited += kStartPollMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    timespec pause = {0, kStartPollMs * 1000000};
    nanosleep(&pause, nullptr);
  }
  close(fd);
  return -1;
}

bool Claimed(const char* className) {
  for (const Claim& c : L().claims)
    if (lstrcmpi(c.className.c_str(), className) == 0) return true;
  return false;
}

void ReleaseClaims() {
  for (const Claim& c : L().claims) close(c.fd);  // closing lets go of the flock
  L().claims.clear();
}

// ---- Receiving side ----------------------------------------------------------

// Listens on the class's socket. A socket file that nobody answers is left
// over from an instance that ended: it is replaced. One that answers
// belongs to another instance, which keeps it.
bool Announce(const std::string& className, Listener* out) {
  sockaddr_un address;
  std::string base;
  if (!ClassPaths(className.c_str(), &address, &base)) return false;
  std::string path = address.sun_path;
  if (RefusedRecently(path)) return false;
  int fd = NewSocket();
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Reach reach = Reach::kFailed;
    int probe = errno == EADDRINUSE ? Dial(address, false, &reach) : -1;
    if (probe >= 0) close(probe);
    if (reach != Reach::kNobody || unlink(path.c_str()) != 0 ||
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
  *out = {className, path, fd, st.st_ino, 0};
  return true;
}

void Withdraw(const Listener& listener) {
  struct stat st;
  if (stat(listener.path.c_str(), &st) == 0 && st.st_ino == listener.inode)
    unlink(listener.path.c_str());
  CloseWatched(listener.fd);
}

Connection* ConnectionOf(int fd) {
  for (Connection& c : L().connections)
    if (c.fd == fd) return &c;
  return nullptr;
}

void DropConnection(int fd) {
  auto& list = L().connections;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->fd != fd) continue;
    list.erase(it);
    CloseWatched(fd);
    return;
  }
}

// Makes room: the connection that has been idle longest goes (one whose
// request is being delivered stays).
void DropLeastActive() {
  const Connection* oldest = nullptr;
  for (const Connection& c : L().connections)
    if (!c.delivering && (!oldest || c.lastActive < oldest->lastActive)) oldest = &c;
  if (oldest) DropConnection(oldest->fd);
}

bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

void Accept(Listener& listener) {
  int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    if (OutOfDescriptors(errno)) {
      DropLeastActive();
      Unwatch(listener.fd);
      listener.pausedUntil = NowMs() + kAcceptPauseMs;
    }
    return;
  }
  HWND target = LocalWindow(listener.className);
  Hello hello = {kHelloMagic, target};
  if (!PeerIsThisUser(fd) || !target || !SendNow(fd, &hello, sizeof hello)) {
    close(fd);
    return;
  }
  if (L().connections.size() >= kMaxConnections) DropLeastActive();
  L().connections.push_back({listener.className, fd, {}, 0, NowMs(), false});
  Watch(fd);
}

bool AcceptableHeader(const Request& r) {
  // Only the hand-over messages cross: their one parameter that refers to
  // memory is the block, which is copied.
  return r.magic == kRequestMagic && r.message >= kHandOverFirst && r.message <= kHandOverLast &&
         r.size <= kMaxHandOverBytes;
}

enum class Progress { kPartial, kWhole, kOver };

// Reads what has come of c's request without waiting. kOver when the peer
// ended, failed or sent what is not a request.
Progress ReadRequest(Connection& c) {
  for (;;) {
    size_t have = c.received.size(), want = sizeof(Request);
    if (have >= want) {
      Request header;
      std::memcpy(&header, c.received.data(), sizeof header);
      if (!AcceptableHeader(header)) return Progress::kOver;
      want += header.size;
    }
    if (have == want) return Progress::kWhole;
    c.received.resize(want);
    ssize_t n = recv(c.fd, c.received.data() + have, want - have, MSG_DONTWAIT);
    c.received.resize(have + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::kPartial;
    if (n <= 0) return Progress::kOver;
    c.lastActive = NowMs();
    if (have == 0) c.requestStarted = c.lastActive;
  }
}

// Reads on connection fd and, when its request is whole, delivers it to
// our window's procedure and replies.
void Serve(int fd) {
  Connection* c = ConnectionOf(fd);
  if (!c || c->delivering) return;
  Progress progress = ReadRequest(*c);
  if (progress == Progress::kPartial) return;
  HGLOBAL block = 0;
  Request request = {};
  if (progress == Progress::kWhole) {
    std::memcpy(&request, c->received.data(), sizeof request);
    block = GlobalAlloc(GMEM_MOVEABLE, request.size);
    if (void* bytes = block ? GlobalLock(block) : nullptr) {
      std::memcpy(bytes, c->received.data() + sizeof request, request.size);
      GlobalUnlock(block);
    } else if (block) {
      GlobalFree(block);
      block = 0;
    }
  }
  if (!block) {
    DropConnection(fd);
    return;
  }
  c->received.clear();
  c->received.shrink_to_fit();
  c->requestStarted = 0;
  c->delivering = true;
  std::string className = c->className;
  // The procedure may run a loop of its own (a message box): this socket
  // stays quiet meanwhile, and the list may change.
  Unwatch(fd);
  LPARAM lParam = MAKELONG(block, HIWORD(static_cast<DWORD>(request.lParam)));
  Reply reply = {kReplyMagic, 0};
  // The block lives as long as the request: a procedure that takes it frees
  // it, as the hand-over's receivers do, and whatever it left is freed when
  // it returns, so a request it does not take (the other program's message,
  // a wParam it ignores) leaves nothing behind. A handle it freed is a
  // stale one here, which GlobalFree refuses (handle_table.h).
  if (HWND target = LocalWindow(className))
    reply.result = SendMessage(target, request.message, static_cast<WPARAM>(request.wParam), lParam);
  GlobalFree(block);
  c = ConnectionOf(fd);
  if (!c) return;
  c->delivering = false;
  c->lastActive = NowMs();
  if (!SendNow(fd, &reply, sizeof reply)) {
    DropConnection(fd);
    return;
  }
  Watch(fd);
}

// Drops requests past their deadline and watches rested listeners again;
// the milliseconds to the next such moment, or -1.
int KeepTime() {
  Link& link = L();
  int64_t now = NowMs(), next = -1;
  auto sooner = [&](int64_t at) {
    if (next < 0 || at < next) next = at;
  };
  std::vector<int> late;
  for (const Connection& c : link.connections) {
    if (c.delivering || c.requestStarted == 0) continue;
    if (now - c.requestStarted >= kRequestDeadlineMs)
      late.push_back(c.fd);
    else
      sooner(c.requestStarted + kRequestDeadlineMs);
  }
  for (int fd : late) DropConnection(fd);
  for (Listener& l : link.listeners) {
    if (l.pausedUntil == 0) continue;
    if (now >= l.pausedUntil) {
      l.pausedUntil = 0;
      Watch(l.fd);
    } else {
      sooner(l.pausedUntil);
    }
  }
  return next < 0 ? -1 : static_cast<int>(std::max<int64_t>(next - now, 1));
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

// fd connected to the class's socket, or -1. When nobody listens and this
// program has a host, the class's start lock decides: a first instance
// still starting holds it and has announced when it lets go; when nobody
// listens then either, this program is the first and keeps the lock.
int ConnectToClass(const char* className) {
  sockaddr_un address;
  std::string base;
  if (!ClassPaths(className, &address, &base)) return -1;
  Reach reach;
  int fd = Dial(address, true, &reach);
  if (reach != Reach::kNobody || !TheInstanceLinkHost() || Claimed(className)) return fd;
  int lock = TakeStartLock(base + ".lock");
  if (lock < 0) return -1;
  fd = Dial(address, true, &reach);
  if (reach == Reach::kNobody)
    L().claims.push_back({className, lock});
  else
    close(lock);
  return fd;
}

}  // namespace

int SyncInstanceLink() {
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
  // Starts that wait on our start locks now find what we announced.
  ReleaseClaims();
  DropEndedProxies();
  return KeepTime();
}

void ServiceInstanceLink(int fd) {
  Link& link = L();
  for (Listener& l : link.listeners)
    if (l.fd == fd) {
      if (l.pausedUntil == 0) Accept(l);
      return;
    }
  if (ConnectionOf(fd)) {
    Serve(fd);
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
  int fd = ConnectToClass(className);
  if (fd < 0) return 0;
  Hello hello;
  if (!PeerIsThisUser(fd) || !ReceiveAll(fd, &hello, sizeof hello) || hello.magic != kHelloMagic ||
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
