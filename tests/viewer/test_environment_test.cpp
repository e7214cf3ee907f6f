// The environment CTest gives each test: a runtime folder of its own, so a
// viewer the user has open is never reached by a test's FindWindow, and a
// test's sockets never land beside the user's.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>


extern char** environ;

namespace fs = std::filesystem;

namespace {

std::set<std::string> Sockets(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".sock") names.insert(e.path().filename().string());
  return names;
}

// Starts argv with the environment this test has plus extra; the child's id.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra) {
  std::vector<std::string> environment(extra);
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) replaced |= x.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) environment.push_back(entry);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) == 0 ? pid : 0;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the program it holds when the test ends, however it ends.
struct Running {
  pid_t pid;
  ~Running() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

TEST(TestEnvironment, EachTestHasAPrivateRuntimeFolderOfItsOwn) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(std::string(runtime).rfind(std::string(KOVA_TEST_TMP) + "/", 0), 0u) << runtime;
  struct stat st;
  ASSERT_EQ(lstat(runtime, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The user's viewer runs in the runtime folder CTest was started with; a
// test of the viewer's keys that ends "the" viewer with Ctrl+Q and looks it
// up by FindWindow, run by CTest from there, passes and leaves no socket
// there.
TEST(TestEnvironment, AViewerTheUserHasOpenIsNotReached) {
  char name[] = "/tmp/kova-outer-XXXXXX";  // short: a socket path has to be
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string outer = name;
  struct Removed {
    std::string folder;
    ~Removed() { fs::remove_all(folder); }
  } removed{outer};
  std::vector<std::string> userEnvironment = {"XDG_RUNTIME_DIR=" + outer,
                                              "QT_QPA_PLATFORM=offscreen"};
  Running viewer{Start({KOVA_VIEWER_PATH}, userEnvironment)};
  ASSERT_NE(viewer.pid, 0);
  std::string sockets = outer + "/kova-" + std::to_string(getuid());
  for (int i = 0; i < 1000 && Sockets(sockets).empty(); ++i)
    usleep(10000);
  const std::set<std::string> before = Sockets(sockets);
  ASSERT_FALSE(before.empty()) << "the viewer announced itself nowhere";

  pid_t ctest = Start({KOVA_CTEST, "--test-dir", KOVA_BUILD_DIR, "--output-on-failure", "-R",
                       "^ViewerKeysTest\\.WithoutAPictureItsKeysDoNothingAndOthersStillWork$"},
                      userEnvironment);
  ASSERT_NE(ctest, 0);
  EXPECT_EQ(ExitStatus(ctest), 0);
  EXPECT_EQ(Sockets(sockets), before);
  EXPECT_EQ(waitpid(viewer.pid, nullptr, WNOHANG), 0) << "the user's viewer ended";
}
