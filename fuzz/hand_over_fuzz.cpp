// The receiving side of the instance link on whatever a connected peer
// sends: the requests of the single-instance hand-over are read as they
// come, delivered to the window's procedure when whole and answered. The
// input is
//
//   byte 0      the size of the pieces the rest is sent in, 1 to 256 (0: 256)
//   the rest    the bytes the peer sends, one piece at a time, the link
//               served between pieces as the host serves it; then the peer
//               ends its side and reads what it got
//
// What must hold: the peer is greeted; every answer is a reply, one for each
// request the procedure got; and no request leaves a global block behind,
// whether the procedure took its block (wParam even) or left it (odd), and
// whatever the message was.
//
// Seeds: requests as a second start sends them, one after another, and
// requests the link refuses.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform.h"
#include "user/desktop.h"
#include "user/instance_link.h"

namespace {

constexpr char kClass[] = "KovaFuzz:Class";
constexpr UINT kViewerMessage = WM_USER + 101, kFilerMessage = WM_USER + 102;
constexpr uint32_t kHelloMagic = 0x486F764B;    // "KovH"
constexpr uint32_t kRequestMagic = 0x526F764B;  // "KovR"
constexpr uint32_t kReplyMagic = 0x416F764B;    // "KovA"
constexpr size_t kHelloBytes = 8, kReplyBytes = 16;
constexpr int kMaxServeRounds = 10000;  // a link that never goes quiet is a finding

struct Request {  // as it travels (instance_link.h)
  uint32_t magic, message, wParam;
  int32_t lParam;
  uint32_t size;
};

struct Host : user::InstanceLinkHost {
  void Watch(int fd) override { fds.insert(fd); }
  void Unwatch(int fd) override { fds.erase(fd); }
  std::set<int> fds;
};

Host gHost;
int gListener = -1;
std::string gSocket;
size_t gDelivered = 0;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "hand-over: %s\n", what);
  std::abort();
}

LRESULT ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kViewerMessage && message != kFilerMessage)
    return DefWindowProc(hwnd, message, wParam, lParam);
  ++gDelivered;
  if (message == kFilerMessage || (wParam & 1)) return 0;  // the block left alone
  HGLOBAL block = LOWORD(static_cast<DWORD>(lParam));
  DWORD size = GlobalSize(block);
  if (const char* text = static_cast<const char*>(GlobalLock(block))) {
    volatile char sink = 0;
    for (DWORD i = 0; i < size; ++i) sink = sink + text[i];
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return 1;
}

void Start() {
  const std::string& runtime = fuzz::Scratch();
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  user::InstallDesktop({.instanceLink = &gHost});
  WNDCLASS wc = {};
  wc.lpfnWndProc = ReceiverProc;
  wc.lpszClassName = kClass;
  RegisterClass(&wc);
  if (!CreateWindow(kClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, GetProgramInstance(),
                    nullptr))
    Finding("no window");
  user::SyncInstanceLink();
  if (gHost.fds.size() != 1) Finding("not announced");
  gListener = *gHost.fds.begin();
  gSocket = runtime + "/kova-" + std::to_string(getuid()) + "/kovafuzz:class.sock";
}

bool Readable(int fd) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// Serves every watched socket that is readable until none is.
void ServeAll() {
  for (int round = 0; round < kMaxServeRounds; ++round) {
    std::vector<int> ready;
    for (int fd : gHost.fds)
      if (Readable(fd)) ready.push_back(fd);
    if (ready.empty()) return;
    for (int fd : ready) user::ServiceInstanceLink(fd);
  }
  Finding("the link never goes quiet");
}

std::string Drain(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  return got;
}

void WriteSeeds() {
  auto request = [](UINT message, uint32_t wParam, const std::string& text, uint32_t size) {
    Request r = {kRequestMagic, message, wParam, 0x12340000, size};
    return std::string(reinterpret_cast<const char*>(&r), sizeof r) + text;
  };
  auto whole = [&](UINT message, uint32_t wParam, const std::string& text) {
    return request(message, wParam, text, static_cast<uint32_t>(text.size()));
  };
  const std::string path("/home/u/pic/a b.mag", 20);
  const std::string seeds[] = {
      std::string(1, '\0') + whole(kViewerMessage, 0, path),
      std::string(1, '\x03') + whole(kViewerMessage, 1, "") + whole(kViewerMessage, 0, path),
      std::string(1, '\x07') + whole(kFilerMessage, 0, path) + whole(kViewerMessage, 0, "\"/x\""),
      std::string(1, '\x10') + whole(WM_USER + 5, 0, path) + whole(kViewerMessage, 0, path),
      std::string(1, '\0') + request(kViewerMessage, 0, path, (1u << 20) + 1),
      std::string(1, '\x01') + request(kViewerMessage, 0, path, 4000),
  };
  int n = 0;
  for (const std::string& s : seeds) fuzz::WriteSeed("seed" + std::to_string(n++) + ".request", s.data(), s.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gListener < 0) Start();
  const size_t blocksBefore = LiveGlobalBlockCount();
  gDelivered = 0;
  int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", gSocket.c_str());
  if (peer < 0 || connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Finding("cannot connect");
  ServeAll();  // accepted and greeted
  std::string got = Drain(peer);
  uint32_t magic = 0;
  if (got.size() < kHelloBytes || (std::memcpy(&magic, got.data(), 4), magic != kHelloMagic))
    Finding("no greeting");
  got.erase(0, kHelloBytes);

  const size_t piece = size > 0 && data[0] != 0 ? data[0] : 256;
  for (size_t at = size > 0 ? 1 : 0; at < size; at += piece) {
    size_t n = std::min(piece, size - at);
    // A peer the link has dropped cannot send any more.
    if (send(peer, data + at, n, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(n)) break;
    ServeAll();
    got += Drain(peer);
  }
  shutdown(peer, SHUT_WR);
  ServeAll();
  got += Drain(peer);
  close(peer);
  ServeAll();

  if (got.size() != gDelivered * kReplyBytes) Finding("replies and deliveries differ");
  for (size_t at = 0; at < got.size(); at += kReplyBytes) {
    std::memcpy(&magic, got.data() + at, 4);
    if (magic != kReplyMagic) Finding("an answer that is not a reply");
  }
  if (gHost.fds.size() != 1) Finding("a connection outlived its peer");
  if (LiveGlobalBlockCount() != blocksBefore) Finding("a request left its block behind");
  fuzz::CheckNoHandleLeak();
  return 0;
}
