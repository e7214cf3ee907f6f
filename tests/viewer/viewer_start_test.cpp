// Start-up: the start file of a command line, and the hand-over of a second
// start of the real program to a running viewer.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "desktop_section.h"
#include "user/instance_link.h"
#include "viewer_app.h"
#include "viewer_fixture.h"

namespace test {
namespace {

std::string StartFile(const char* cmdLine) {
  char out[MAX_PATH_BYTES];
  StartFileOf(cmdLine, out);
  return out;
}

TEST(ViewerStartFile, IsTheLastWordThatIsNoOptionMadeAbsolute) {
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(StartFile("-x /pic/a.mag -y"), "/pic/a.mag");
  EXPECT_EQ(StartFile("a.mag b.mag"), std::string(cwd) + "/b.mag");
  EXPECT_EQ(StartFile("\"/my pics/a.mag\""), "/my pics/a.mag");
  EXPECT_EQ(StartFile("-x"), "");
  EXPECT_EQ(StartFile(""), "");
}

TEST(ViewerDialogTable, HoldsEveryDialogOfTheViewer) {
  std::set<std::string> names;
  for (const DialogResource& d : ViewerDialogs()) names.insert(d.name);
  EXPECT_EQ(names, (std::set<std::string>{"DLG_SAVE", "DLG_INFO", "DLG_ENV_KOVA",
                                          "DLG_ENV_FILER", "DLG_ABOUT"}));
}

struct LinkHost : user::InstanceLinkHost {
  void Watch(int fd) override { fds.insert(fd); }
  void Unwatch(int fd) override { fds.erase(fd); }
  std::set<int> fds;
};

// The test runs the first viewer; the real program is started as the second.
class ViewerHandOverTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    char runtime[] = "/tmp/kova-viewer-test-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::ReplaceSection(&user::DesktopHost::instanceLink, &host_);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    user::SyncInstanceLink();
    test::ReplaceSection(&user::DesktopHost::instanceLink, nullptr);
    std::filesystem::remove_all(runtime_);
  }
  // Serves the link until done() holds or 10 s have passed.
  template <typename Done>
  void ServeUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      user::SyncInstanceLink();
      std::vector<pollfd> watched;
      for (int fd : host_.fds) watched.push_back({fd, POLLIN, 0});
      if (poll(watched.data(), watched.size(), 10) > 0)
        for (const pollfd& p : watched)
          if (p.revents) user::ServiceInstanceLink(p.fd);
    }
  }
  // Starts the viewer program with args; true when it ended by itself.
  bool SecondStart(const std::string& args) {
    std::string marker = runtime_ + "/ended";
    std::remove(marker.c_str());
    // WinExec gives no exit status: a small script runs the program and
    // leaves its status in a file.
    std::string script = runtime_ + "/second.sh";
    std::string text = "#!/bin/sh\n\"" + std::string(KOVA_VIEWER_PATH) + "\" " + args +
                       "\necho $? > \"" + marker + "\"\n";
    WriteBytes(script, Bytes(text.begin(), text.end()));
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_GE(WinExec(script.c_str(), SW_SHOW), 32u);
    ServeUntil([&] { return !ReadBytes(marker).empty(); });
    Bytes result = ReadBytes(marker);
    return std::string(result.begin(), result.end()) == "0\n";
  }

  LinkHost host_;
  std::string runtime_;
};

TEST_F(ViewerHandOverTest, ASecondStartHandsItsFileOverAndEnds) {
  WriteMag(File("a.mag"), 16, 8);
  WriteMag(File("b.mag"), 16, 8);
  Open(File("a.mag"));
  CloseWindow(window->hwnd);
  user::SyncInstanceLink();

  EXPECT_TRUE(SecondStart(""));  // an empty command line changes nothing
  EXPECT_EQ(window->currentIndex, 0);
  EXPECT_TRUE(IsIconic(window->hwnd));

  EXPECT_TRUE(SecondStart("\"" + File("b.mag") + "\""));
  EXPECT_EQ(window->currentIndex, 1);
  EXPECT_EQ(Title(), "Kova - " + File("b.mag"));
  EXPECT_FALSE(IsIconic(window->hwnd));  // restored
}

// A damaged file or a folder handed over: the second start has ended before
// the running viewer says why it shows neither.
TEST_F(ViewerHandOverTest, TheSecondStartEndsBeforeTheMessageIsShown) {
  WriteMag(File("a.mag"), 16, 8);
  WriteBytes(File("b.mag"), {'M', 'A', 'K', 'I'});
  Open(File("a.mag"));
  user::SyncInstanceLink();
  std::vector<user::NullDialogHost::Box>& boxes = user::TheNullDialogHost().boxes;
  boxes.clear();
  for (const std::string& path : {File("b.mag"), dir}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(SecondStart("\"" + path + "\""));
    EXPECT_TRUE(boxes.empty());
    Drain();
    EXPECT_EQ(boxes.size(), 1u);
    boxes.clear();
    EXPECT_EQ(Title(), "Kova - " + File("a.mag"));
  }
}

}  // namespace
}  // namespace test
