// The instance link between real processes: the test's window is announced,
// a second process finds it, hands over a block and gets the result; starts
// at once make one instance; clients that stall, trickle or crowd the link
// do not hold up a hand-over; stale sockets are replaced; the socket folder
// is private, else a private one in the cache folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_section.h"
#include "kernel/live_handles.h"
#include "platform.h"
#include "test_support.h"
#include "user/instance_link.h"

namespace {

constexpr UINT kHandOver = WM_USER + 101;
constexpr char kClass[] = "KovaTest:Class";
constexpr char kSocketName[] = "/kovatest:class.sock";

// The request as it travels (instance_link.h).
struct WireRequest {
  uint32_t magic, message, wParam;
  int32_t lParam;
  uint32_t size;
};
constexpr uint32_t kRequestMagic = 0x526F764B;  // "KovR"
constexpr size_t kHelloSize = 8, kReplySize = 16;
// A request the test's receiver does not take: it leaves the block, as the
// viewer does with its request for the next picture.
constexpr uint32_t kIgnoredRequest = 1;

std::string RequestBytes(uint32_t magic, UINT message, uint32_t wParam, uint32_t size,
                         const std::string& text) {
  WireRequest r = {magic, message, wParam, 0x12340000, size};
  return std::string(reinterpret_cast<const char*>(&r), sizeof r) + text;
}

// The host's part, done by the test: watch the sockets, serve them.
struct TestLinkHost : user::InstanceLinkHost {
  void Watch(int fd) override { fds.insert(fd); }
  void Unwatch(int fd) override { fds.erase(fd); }
  std::set<int> fds;
};

struct Received {
  int count = 0;
  std::string text;
  WPARAM wParam = 0;
  WORD high = 0;
  HGLOBAL freed = 1;
};
Received gReceived;

LRESULT ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kHandOver) return DefWindowProc(hwnd, message, wParam, lParam);
  ++gReceived.count;
  if (wParam == kIgnoredRequest) return 0;
  HGLOBAL block = LOWORD(static_cast<DWORD>(lParam));
  const char* text = static_cast<const char*>(GlobalLock(block));
  gReceived.text.assign(text, strnlen(text, GlobalSize(block)));
  gReceived.wParam = wParam;
  gReceived.high = HIWORD(static_cast<DWORD>(lParam));
  GlobalUnlock(block);
  gReceived.freed = GlobalFree(block);  // the receiver owns the block
  return 4321;
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A client socket connected to path, or -1. Without waiting, a listener
// whose backlog is full refuses it.
int Dial(const std::string& path, bool wait = true) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_un address = AddressOf(path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// A socket bound at path, as another program leaves it: listening or not.
int BindAt(const std::string& path, bool listening) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = AddressOf(path);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_TRUE(!listening || listen(fd, 4) == 0);
  return fd;
}

bool Connects(const std::string& path) {
  int fd = Dial(path);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// Everything fd has received so far; *closed tells whether the peer closed it.
std::string Drain(int fd, bool* closed) {
  std::string bytes;
  char buffer[256];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    *closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    return bytes;
  }
}

bool ClosedByPeer(int fd) {
  bool closed;
  Drain(fd, &closed);
  return closed;
}

std::string ReadText(const std::string& path) {
  test::Bytes b = test::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// One turn of a host's loop: sync, wait 10 ms for a socket, serve those
// that are readable; the fds served.
std::vector<int> ServeOnce(const TestLinkHost& host) {
  user::SyncInstanceLink();
  std::vector<pollfd> watched;
  for (int fd : host.fds) watched.push_back({fd, POLLIN, 0});
  std::vector<int> served;
  if (poll(watched.data(), watched.size(), 10) > 0)
    for (const pollfd& p : watched)
      if (p.revents) {
        served.push_back(p.fd);
        user::ServiceInstanceLink(p.fd);
      }
  return served;
}

struct FolderCase {
  const char* name;
  void (*prepare)(const std::string& folder);
  bool fallback;   // the folder is refused and the cache folder's used
  bool needsRoot;  // only root can give a folder away
};

void MakePrivate(const std::string& folder) { mkdir(folder.c_str(), 0700); }
void MakeOpenToOthers(const std::string& folder) {
  mkdir(folder.c_str(), 0700);
  chmod(folder.c_str(), 0755);
}
void MakeOpenToAll(const std::string& folder) {
  mkdir(folder.c_str(), 0700);
  chmod(folder.c_str(), 0777);
}
void MakeLinkToPrivate(const std::string& folder) {
  std::string target = folder + ".target";
  mkdir(target.c_str(), 0700);
  EXPECT_EQ(symlink(target.c_str(), folder.c_str()), 0);
}
void MakeForeign(const std::string& folder) {  // needs root
  mkdir(folder.c_str(), 0700);
  EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
}
void MakeFile(const std::string& folder) { test::WriteBytes(folder, {'x'}); }

const FolderCase kMissing = {"missing: made 0700", [](const std::string&) {}, false, false};
const FolderCase kForeign = {"another user's", MakeForeign, true, true};
const FolderCase kOpenToAll = {"mode 0777", MakeOpenToAll, true, false};

class InstanceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // Socket paths are short (108 bytes): a folder of its own under /tmp.
    char runtime[] = "/tmp/kova-link-test-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    cache_ = runtime_ + "/cache";
    SetVariable("XDG_RUNTIME_DIR", runtime_.c_str());
    SetVariable("XDG_CACHE_HOME", cache_.c_str());
    folder_ = runtime_ + "/kova-" + std::to_string(getuid());
    test::ReplaceSection(&user::DesktopHost::instanceLink, &host_);
    WNDCLASS wc = {};
    wc.lpfnWndProc = ReceiverProc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    gReceived = {};
  }
  void TearDown() override {
    DestroyAll();
    test::ReplaceSection(&user::DesktopHost::instanceLink, nullptr);
    for (const Saved& s : saved_)
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    std::filesystem::remove_all(runtime_);
  }

  // Sets (or with null, unsets) an environment variable until the test ends.
  void SetVariable(const char* name, const char* value) {
    bool known = false;
    for (const Saved& s : saved_) known = known || std::strcmp(s.name, name) == 0;
    if (!known) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old != nullptr, old ? old : ""});
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

  void DestroyAll() {
    for (HWND h = FindWindow(nullptr, nullptr); h; h = FindWindow(nullptr, nullptr))
      DestroyWindow(h);
    user::SyncInstanceLink();  // withdraws what was announced
  }

  // Serves the link until done() holds (true) or 15 s have passed (false).
  bool ServeUntil(const std::function<bool()>& done) {
    for (int64_t end = NowMs() + 15000; !done();) {
      if (NowMs() > end) return false;
      ServeOnce(host_);
    }
    return true;
  }

  // Starts the helper program with arguments.
  static void RunHelper(const std::string& arguments) {
    std::string line = std::string(KOVA_HANDOVER_HELPER) + " " + arguments;
    EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
  }

  // A second instance that hands text over to className, served here; its
  // report.
  std::string StartSecondInstance(const char* className, const std::string& text) {
    std::string out = runtime_ + "/result.txt";
    std::remove(out.c_str());
    RunHelper(out + " " + className + " " + std::to_string(kHandOver) + " \"" + text + "\"");
    ServeUntil([&] { return !ReadText(out).empty(); });
    return ReadText(out);
  }

  HWND MakeWindow() {
    return CreateWindow(kClass, "receiver", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                        GetProgramInstance(), nullptr);
  }

  // Announces a window with the socket folder prepared as the case says
  // (in runtime, /tmp when null; the cache folder cache) and checks where
  // the socket went, what stderr said, and that a second instance still
  // hands over.
  void CheckFolderCase(const FolderCase& c, const char* runtime, const std::string& cache) {
    SCOPED_TRACE(c.name);
    SetVariable("XDG_RUNTIME_DIR", runtime);
    SetVariable("XDG_CACHE_HOME", cache.c_str());
    std::string folder = std::string(runtime ? runtime : "/tmp") + "/kova-" + std::to_string(getuid());
    c.prepare(folder);
    // Announced twice: the fallback is told once.
    testing::internal::CaptureStderr();
    HWND first = MakeWindow();
    user::SyncInstanceLink();
    DestroyWindow(first);
    user::SyncInstanceLink();
    HWND second = MakeWindow();
    user::SyncInstanceLink();
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    std::string used = c.fallback ? cache + "/kova" : folder;
    struct stat st;
    ASSERT_EQ(lstat(used.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Connects(used + kSocketName));
    size_t told = said.find(folder + " is not a private folder");
    EXPECT_EQ(told != std::string::npos, c.fallback) << said;
    EXPECT_TRUE(told == std::string::npos || said.find(folder, told + 1) == std::string::npos);
    EXPECT_EQ(StartSecondInstance(kClass, c.name), "1 4321");
    EXPECT_EQ(gReceived.text, c.name);
    DestroyAll();
  }

  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
  TestLinkHost host_;
  std::string runtime_, cache_, folder_;
};

TEST_F(InstanceLink, SecondProcessHandsOverABlockAndGetsTheResult) {
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  EXPECT_TRUE(Connects(folder_ + kSocketName));

  // The helper names the class in another case: classes compare so.
  EXPECT_EQ(StartSecondInstance("KOVATEST:CLASS", "c:/pic/a b.mag -x"), "1 4321");
  EXPECT_EQ(gReceived.count, 1);
  EXPECT_EQ(gReceived.text, "c:/pic/a b.mag -x");
  EXPECT_EQ(gReceived.wParam, 7);
  EXPECT_EQ(gReceived.high, 0x1234);
  EXPECT_EQ(gReceived.freed, 0);  // a live block of the receiver's own
}

TEST_F(InstanceLink, ProxyCarriesTheHandOverAndDiesWithItsPeer) {
  std::string out = runtime_ + "/served.txt";
  RunHelper(out + " KovaPeer:Class serve");
  HWND proxy = 0;
  for (int i = 0; i < 500 && !proxy; ++i) {
    proxy = FindWindow("KovaPeer:Class", nullptr);
    if (!proxy) usleep(10000);
  }
  ASSERT_NE(proxy, 0);
  EXPECT_TRUE(IsWindow(proxy));
  EXPECT_EQ(FindWindow("KovaPeer:Class", nullptr), proxy);  // one proxy per peer

  // Other messages do not cross; a bad block is not sent.
  EXPECT_EQ(SendMessage(proxy, WM_USER + 5, 1, 2), 0);
  EXPECT_EQ(SendMessage(proxy, WM_USER + 102, 0, 0), 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(block), "hello", 6);
  GlobalUnlock(block);
  EXPECT_EQ(SendMessage(proxy, WM_USER + 102, 0, MAKELONG(block, 0)), 555);
  EXPECT_EQ(GlobalFree(block), 0);  // the sender's block stays the sender's
  ServeUntil([&] { return !ReadText(out).empty(); });
  EXPECT_EQ(ReadText(out), "hello");

  // The peer has ended: the proxy goes with it.
  ServeUntil([&] { return !IsWindow(proxy); });
  EXPECT_FALSE(IsWindow(proxy));
  EXPECT_EQ(FindWindow("KovaPeer:Class", nullptr), 0);
}

TEST_F(InstanceLink, NoWindowNoAnswer) {
  user::SyncInstanceLink();
  EXPECT_EQ(StartSecondInstance(kClass, "x"), "none");
  // A window that is gone is withdrawn.
  HWND h = MakeWindow();
  user::SyncInstanceLink();
  DestroyWindow(h);
  user::SyncInstanceLink();
  struct stat st;
  EXPECT_NE(stat((folder_ + kSocketName).c_str(), &st), 0);
  EXPECT_EQ(gReceived.count, 0);
}

TEST_F(InstanceLink, StaleSocketOfAnEndedInstanceIsReplaced) {
  // A socket file nobody listens on, as a crashed instance leaves it.
  mkdir(folder_.c_str(), 0700);
  std::string path = folder_ + kSocketName;
  close(BindAt(path, false));
  ASSERT_FALSE(Connects(path));

  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  EXPECT_TRUE(Connects(path));
  EXPECT_EQ(StartSecondInstance(kClass, "after a crash"), "1 4321");
  EXPECT_EQ(gReceived.text, "after a crash");
}

TEST_F(InstanceLink, ASocketAnotherInstanceListensOnIsKept) {
  mkdir(folder_.c_str(), 0700);
  std::string path = folder_ + kSocketName;
  int other = BindAt(path, true);
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(host_.fds.empty());  // nothing of ours announced
  close(other);
}

// Each start finds no window, as all do when they start together, and
// takes a while before it has its own: one becomes the instance, the others
// wait for it and hand over.
TEST_F(InstanceLink, FiveStartsAtOnceLeaveOneReceiverWithEveryPath) {
  constexpr int kStarts = 5;
  std::set<std::string> paths;
  for (int i = 0; i < kStarts; ++i) {
    std::string path = "/pic/" + std::to_string(i) + ".mag";
    paths.insert(path);
    RunHelper(runtime_ + "/start" + std::to_string(i) + " KovaRace:Class race " + path + " " +
              std::to_string(kStarts));
  }
  std::vector<std::string> reports(kStarts);
  ServeUntil([&] {
    for (int i = 0; i < kStarts; ++i) reports[i] = ReadText(runtime_ + "/start" + std::to_string(i));
    return std::none_of(reports.begin(), reports.end(), [](auto& r) { return r.empty(); });
  });
  int senders = 0;
  std::vector<std::set<std::string>> received;
  for (const std::string& r : reports) {
    if (r == "sent 1 555") {
      ++senders;
      continue;
    }
    std::istringstream lines(r);
    std::set<std::string> got;
    for (std::string line; std::getline(lines, line);) got.insert(line);
    received.push_back(got);
  }
  EXPECT_EQ(senders, kStarts - 1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], paths);
}

TEST_F(InstanceLink, ARequestIsDeliveredWhenWholeAndOnlyWhenItIsOne) {
  auto request = [](uint32_t magic, UINT message, uint32_t size, const std::string& text) {
    return RequestBytes(magic, message, 7, size, text);
  };
  const std::string text("hello", 6);
  const std::string whole = request(kRequestMagic, kHandOver, 6, text);
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // sent one after another, served between
    bool delivered;
  } cases[] = {
      {"in three pieces", {whole.substr(0, 3), whole.substr(3, 19), whole.substr(22)}, true},
      {"not a request", {request(0x12345678, kHandOver, 6, text)}, false},
      {"another message", {request(kRequestMagic, WM_USER + 5, 6, text)}, false},
      {"larger than a hand-over", {request(kRequestMagic, kHandOver, (1u << 20) + 1, "x")}, false},
  };
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gReceived = {};
    int fd = Dial(folder_ + kSocketName);
    ASSERT_GE(fd, 0);
    for (const std::string& piece : c.pieces) {
      ASSERT_EQ(send(fd, piece.data(), piece.size(), MSG_NOSIGNAL), static_cast<ssize_t>(piece.size()));
      for (int i = 0; i < 5; ++i) ServeOnce(host_);
    }
    std::string got;
    bool closed = false;
    ServeUntil([&] {
      got += Drain(fd, &closed);
      return closed || got.size() >= kHelloSize + kReplySize;
    });
    close(fd);
    EXPECT_EQ(gReceived.count, c.delivered ? 1 : 0);
    EXPECT_EQ(got.size(), kHelloSize + (c.delivered ? kReplySize : 0));
    EXPECT_EQ(gReceived.text, c.delivered ? "hello" : "");
  }
}

// A request's block is the receiver's for the time of the message: what
// the procedure leaves is freed after it, so requests it does not take
// leave nothing behind however many come.
TEST_F(InstanceLink, NoRequestLeavesItsBlockBehind) {
  const struct {
    const char* name;
    UINT message;
    uint32_t wParam;
    int delivered;
  } cases[] = {
      {"taken and freed by the receiver", kHandOver, 0, 1},
      {"left alone by the receiver", kHandOver, kIgnoredRequest, 1},
      {"the other program's message", WM_USER + 102, 0, 0},
  };
  constexpr int kRequests = 20;
  const std::string payload(64 * 1024, 'x');
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gReceived = {};
    const size_t before = LiveGlobalBlockCount();
    int fd = Dial(folder_ + kSocketName);
    ASSERT_GE(fd, 0);
    std::string got;
    bool closed = false;
    for (int i = 0; i < kRequests; ++i) {
      std::string bytes = RequestBytes(kRequestMagic, c.message, c.wParam,
                                       static_cast<uint32_t>(payload.size()), payload);
      ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
      const size_t want = kHelloSize + (i + 1) * kReplySize;
      ASSERT_TRUE(ServeUntil([&] {
        got += Drain(fd, &closed);
        return closed || got.size() >= want;
      }));
      ASSERT_EQ(got.size(), want);
      EXPECT_EQ(LiveGlobalBlockCount(), before) << "after request " << i;
    }
    close(fd);
    EXPECT_EQ(gReceived.count, kRequests * c.delivered);
  }
}

TEST_F(InstanceLink, StalledAndTricklingClientsDoNotHoldUpAHandOver) {
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  std::string path = folder_ + kSocketName;
  int stalled = Dial(path);
  ASSERT_GE(stalled, 0);
  ASSERT_EQ(send(stalled, "KovR", 4, MSG_NOSIGNAL), 4);  // half a request, never more
  std::atomic<bool> trickleEnded{false};
  std::thread trickler([&] {
    // One byte of a request every 200 ms, until the receiver closes.
    int fd = Dial(path);
    const WireRequest r = {kRequestMagic, kHandOver, 0, 0, 100};
    const char* bytes = reinterpret_cast<const char*>(&r);
    for (size_t i = 0; fd >= 0 && i < 50; ++i) {
      char byte = i < sizeof r ? bytes[i] : 'x';
      if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) break;
      usleep(200000);
    }
    if (fd >= 0) close(fd);
    trickleEnded = true;
  });

  EXPECT_EQ(StartSecondInstance(kClass, "meanwhile"), "1 4321");
  EXPECT_EQ(gReceived.text, "meanwhile");
  // Both are dropped when their requests are late.
  EXPECT_TRUE(ServeUntil([&] { return ClosedByPeer(stalled) && trickleEnded; }));
  trickler.join();
  close(stalled);
  EXPECT_EQ(gReceived.count, 1);
}

TEST_F(InstanceLink, AtMostThirtyTwoConnectionsAreServedTheOldestGo) {
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  std::vector<int> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(Dial(folder_ + kSocketName));
    ASSERT_GE(held.back(), 0);
    // Accepted one at a time: the greeting has come.
    ServeUntil([&] {
      pollfd p = {held.back(), POLLIN, 0};
      return poll(&p, 1, 0) > 0;
    });
  }
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(ClosedByPeer(held[i]), i < 8) << i;
  EXPECT_EQ(StartSecondInstance(kClass, "one more"), "1 4321");
  for (int fd : held) close(fd);
}

// The receiver in a child whose open-file limit leaves room for a few
// connections; the test holds many more. The oldest make room for a real
// hand-over, and accept failing for want of descriptors does not make the
// receiver poll its listener in a tight loop.
TEST_F(InstanceLink, ManyHeldConnectionsUnderALowFileLimit) {
  int ready[2], done[2], report[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    close(report[0]);
    int open = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it)
      ++open;
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(open + 12);
    setrlimit(RLIMIT_NOFILE, &limit);
    if (!MakeWindow()) _exit(2);
    user::SyncInstanceLink();
    if (host_.fds.size() != 1) _exit(3);
    int listener = *host_.fds.begin();
    if (write(ready[1], "r", 1) != 1) _exit(4);
    // Until the hand-over came, the test let go of its connections and all
    // of them are closed here too.
    int listenerWakes = 0;
    bool released = false;
    for (int64_t end = NowMs() + 30000; NowMs() < end;) {
      for (int fd : ServeOnce(host_)) listenerWakes += fd == listener;
      pollfd p = {done[0], POLLIN, 0};
      released = released || poll(&p, 1, 0) > 0;
      bool onlyListener = std::all_of(host_.fds.begin(), host_.fds.end(),
                                      [&](int fd) { return fd == listener; });
      if (gReceived.count > 0 && released && onlyListener) break;
    }
    std::string text = std::to_string(gReceived.count) + " " + std::to_string(listenerWakes);
    _exit(write(report[1], text.data(), text.size()) > 0 ? 0 : 5);
  }
  close(ready[1]);
  close(done[0]);
  close(report[1]);
  pollfd p = {ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);

  std::string path = folder_ + kSocketName;
  std::vector<int> held;
  for (int64_t end = NowMs() + 5000; held.size() < 40 && NowMs() < end;) {
    int fd = Dial(path, false);
    if (fd >= 0)
      held.push_back(fd);
    else
      usleep(5000);
  }
  std::string out = runtime_ + "/result.txt";
  RunHelper(out + " " + kClass + " " + std::to_string(kHandOver) + " crowded");
  for (int64_t end = NowMs() + 15000; ReadText(out).empty() && NowMs() < end;) usleep(10000);
  EXPECT_EQ(ReadText(out), "1 4321");
  EXPECT_GT(held.size(), 20u);
  ASSERT_FALSE(held.empty());
  EXPECT_TRUE(ClosedByPeer(held.front()));  // the oldest made room
  for (int fd : held) close(fd);
  close(done[1]);

  std::string text;
  char buffer[64];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(report[0]);
  close(ready[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::istringstream words(text);
  int count = 0, listenerWakes = 0;
  ASSERT_TRUE(words >> count >> listenerWakes) << "the receiver's report: " << text;
  EXPECT_EQ(count, 1);
  // About one wake per accepted connection and one per rest of the
  // listener, the hand-over's among them; a receiver that polls it again
  // at once wakes many thousand times.
  EXPECT_GE(listenerWakes, 1);
  EXPECT_LT(listenerWakes, 1000);
}

TEST_F(InstanceLink, TheSocketFolderIsPrivateOrAPrivateOneIsUsed) {
  const FolderCase cases[] = {
      kMissing,
      {"0700, this user's", MakePrivate, false, false},
      {"open to others", MakeOpenToOthers, true, false},
      kOpenToAll,
      {"a symbolic link to a private folder", MakeLinkToPrivate, true, false},
      {"a file", MakeFile, true, false},
      kForeign,
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].needsRoot && geteuid() != 0) continue;
    // A runtime and cache folder of each case's own: each refusal is new.
    std::string runtime = runtime_ + "/" + std::to_string(i);
    mkdir(runtime.c_str(), 0700);
    CheckFolderCase(cases[i], runtime.c_str(), runtime_ + "/cache" + std::to_string(i));
  }
}

TEST_F(InstanceLink, WithoutARuntimeFolderTheSocketsAreInTmp) {
  std::string shared = "/tmp/kova-" + std::to_string(getuid());
  struct stat st;
  if (lstat(shared.c_str(), &st) == 0) GTEST_SKIP() << shared << " exists (in use?); left alone";
  CheckFolderCase(kMissing, nullptr, cache_);
  std::filesystem::remove_all(shared);
  // Made first by another user (or, without root, opened to all).
  CheckFolderCase(geteuid() == 0 ? kForeign : kOpenToAll, nullptr, cache_);
  std::filesystem::remove_all(shared);
}

}  // namespace
