// The instance link between two real processes: the test's window is
// announced, a second process finds it, hands over a block and gets the
// result; stale sockets are replaced; the socket folder is private.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform.h"
#include "test_support.h"
#include "user/instance_link.h"

namespace {

constexpr UINT kHandOver = WM_USER + 101;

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
  HGLOBAL block = LOWORD(static_cast<DWORD>(lParam));
  const char* text = static_cast<const char*>(GlobalLock(block));
  ++gReceived.count;
  gReceived.text.assign(text, strnlen(text, GlobalSize(block)));
  gReceived.wParam = wParam;
  gReceived.high = HIWORD(static_cast<DWORD>(lParam));
  GlobalUnlock(block);
  gReceived.freed = GlobalFree(block);  // the receiver owns the block
  return 4321;
}

class InstanceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    if (old) oldRuntime_ = old;
    // Socket paths are short (108 bytes): a folder of its own under /tmp.
    char runtime[] = "/tmp/kova-link-test-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    folder_ = runtime_ + "/kova-" + std::to_string(getuid());
    user::InstallInstanceLinkHost(&host_);
    WNDCLASS wc = {};
    wc.lpfnWndProc = ReceiverProc;
    wc.lpszClassName = "KovaTest:Class";
    RegisterClass(&wc);
    gReceived = {};
  }
  void TearDown() override {
    for (HWND h = FindWindow(nullptr, nullptr); h; h = FindWindow(nullptr, nullptr))
      DestroyWindow(h);
    user::SyncInstanceLink();  // withdraws what was announced
    user::InstallInstanceLinkHost(nullptr);
    if (hadRuntime_)
      setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    chmod(folder_.c_str(), 0700);
    std::filesystem::remove_all(runtime_);
  }

  // Serves the link until path exists (or 10 s pass); the file's text.
  std::string ServeUntil(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
      user::SyncInstanceLink();
      std::vector<pollfd> watched;
      for (int fd : host_.fds) watched.push_back({fd, POLLIN, 0});
      if (poll(watched.data(), watched.size(), 10) > 0)
        for (const pollfd& p : watched)
          if (p.revents) user::ServiceInstanceLink(p.fd);
      test::Bytes b = test::ReadBytes(path);
      if (!b.empty()) return std::string(b.begin(), b.end());
    }
    return {};
  }

  std::string StartSecondInstance(const char* className, const std::string& text) {
    std::string out = runtime_ + "/result.txt";
    std::string line = std::string(KOVA_HANDOVER_HELPER) + " " + out + " " + className + " " +
                       std::to_string(kHandOver) + " \"" + text + "\"";
    EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
    return ServeUntil(out);
  }

  HWND MakeWindow() {
    return CreateWindow("KovaTest:Class", "receiver", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                        GetProgramInstance(), nullptr);
  }

  static bool Connects(const std::string& path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  TestLinkHost host_;
  std::string runtime_, folder_, oldRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(InstanceLink, SecondProcessHandsOverABlockAndGetsTheResult) {
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  struct stat st;
  ASSERT_EQ(lstat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(Connects(folder_ + "/kovatest:class.sock"));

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
  std::string line = std::string(KOVA_HANDOVER_HELPER) + " " + out + " KovaPeer:Class serve";
  ASSERT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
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
  EXPECT_EQ(ServeUntil(out), "hello");

  // The peer has ended: the proxy goes with it.
  for (int i = 0; i < 500 && IsWindow(proxy); ++i) {
    usleep(10000);
    user::SyncInstanceLink();
  }
  EXPECT_FALSE(IsWindow(proxy));
  EXPECT_EQ(FindWindow("KovaPeer:Class", nullptr), 0);
}

TEST_F(InstanceLink, NoWindowNoAnswer) {
  user::SyncInstanceLink();
  EXPECT_EQ(StartSecondInstance("KovaTest:Class", "x"), "none");
  // A window that is gone is withdrawn.
  HWND h = MakeWindow();
  user::SyncInstanceLink();
  DestroyWindow(h);
  user::SyncInstanceLink();
  struct stat st;
  EXPECT_NE(stat((folder_ + "/kovatest:class.sock").c_str(), &st), 0);
  EXPECT_EQ(gReceived.count, 0);
}

TEST_F(InstanceLink, StaleSocketOfAnEndedInstanceIsReplaced) {
  // A socket file nobody listens on, as a crashed instance leaves it.
  mkdir(folder_.c_str(), 0700);
  std::string path = folder_ + "/kovatest:class.sock";
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  ASSERT_FALSE(Connects(path));

  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  EXPECT_TRUE(Connects(path));
  EXPECT_EQ(StartSecondInstance("KovaTest:Class", "after a crash"), "1 4321");
  EXPECT_EQ(gReceived.text, "after a crash");
}

TEST_F(InstanceLink, ASocketAnotherInstanceListensOnIsKept) {
  mkdir(folder_.c_str(), 0700);
  std::string path = folder_ + "/kovatest:class.sock";
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int other = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(other, 4), 0);
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(host_.fds.empty());  // nothing of ours announced
  close(other);
}

TEST_F(InstanceLink, AFolderOthersCanEnterIsNotUsed) {
  mkdir(folder_.c_str(), 0700);
  chmod(folder_.c_str(), 0755);
  ASSERT_NE(MakeWindow(), 0);
  user::SyncInstanceLink();
  struct stat st;
  EXPECT_NE(stat((folder_ + "/kovatest:class.sock").c_str(), &st), 0);
  EXPECT_EQ(FindWindow("Other:Class", nullptr), 0);
}

}  // namespace
