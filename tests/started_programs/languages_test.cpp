// The viewer and the filer started as programs, under an English and a
// Japanese locale, on a real X server with a window manager: what they show
// (menus, the status line, a dialog, message boxes, the filer's title) is
// read from the record KOVA_SHOWN_TEXTS asks them to keep. Japanese must be
// the original texts byte for byte; in English no menu item, title or
// message box may hold anything but ASCII (the names here are ASCII).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "archive_maker.h"
#include "test_support.h"
#include "wm_server.h"

namespace {

std::string& SkipReason() {
  static std::string reason;
  return reason;
}

class XServer : public ::testing::Environment {
 public:
  void SetUp() override {
    if (system("command -v xdotool >/dev/null") != 0) {
      SkipReason() = "needs xdotool (scripts/setup.sh installs it)";
      return;
    }
    std::string failure;
    if (!wmtest::StartXvfbWithOpenbox(&SkipReason(), &failure)) {
      ASSERT_TRUE(failure.empty()) << failure;
    }
  }
};

// A program started with exactly the environment given; ended (SIGTERM)
// with the object.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& environment) {
    pid_ = fork();
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ~Started() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

// The record's lines "KIND\tTEXT".
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the record holds line (whole, or as a part of a line).
bool WaitForLine(const std::string& file, const std::string& line, bool part) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& l : Lines(file))
      if (part ? l.find(line) != std::string::npos : l == line) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Waits up to seconds for a title line that does not start with mainTitle:
// a dialog's.
bool WaitForTitle(const std::string& file, const std::string& mainTitle, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& l : Lines(file))
      if (l.rfind("title\t", 0) == 0 && l.rfind(mainTitle, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Ascii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

struct Shown {
  std::string line;   // "KIND\tTEXT", \n for line ends
  bool part = false;  // the line holds it (the status line also holds the file's own words)
};
struct ProgramRun {
  const char* name;
  const char* program;  // in the build's bin folder
  std::string argument;
  const char* lang;     // LANG
  bool saveKey;         // Ctrl+S once the picture is shown: the save dialog
  std::vector<Shown> shown;
};

const std::string kBin = KOVA_BIN_DIR;
const std::string kSample = std::string(KOVA_SOURCE_DIR) + "/samples/landscape.mag";

TEST(StartedPrograms, ShowTheLocalesTexts) {
  if (!SkipReason().empty()) GTEST_SKIP() << SkipReason();
  const std::string dir = test::ScratchDir("started_programs");
  const std::string archive = dir + "/text.lzh";
  test::WriteBytes(archive, test::StoredLzh({{"readme.txt", test::Bytes(16, 'a')}}));
  const std::string member = dir + "/method.lzh/a.mag";
  test::WriteBytes(dir + "/method.lzh", test::StoredLzh({{"a.mag", test::Bytes(64, 1), -1, "-lhz-"}}));
  const std::string missing = dir + "/missing.mag";
  const std::string pattern = "KovaFiler - " + archive + "/*.mag";
  const ProgramRun runs[] = {
      {"viewer", "kova", kSample, "en_US.UTF-8", true,
       {{"menu\t&File"},
        {"menu\t&Save...\tCtrl+S"},
        {"(640x400 16 colours)", true},
        {"title\tSave as MAG"},
        {"text\tObject image"},
        {"text\tCancel"}}},
      {"viewer", "kova", kSample, "ja_JP.UTF-8", true,
       {{"menu\t&F/ﾌｧｲﾙ"},
        {"menu\t&S/セーブ...\tCtrl+S"},
        {"(640x400 16色)", true},
        {"title\tMAGで保存"},
        {"text\tオブジェクトイメージ"},
        {"text\tｷｬﾝｾﾙ"}}},
      {"viewer's message box", "kova", missing, "en_US.UTF-8", false,
       {{"box\tCould not be shown\\nFile not found\\n\\n" + missing}, {"box title\tKova Version 1.30"}}},
      {"viewer's message box", "kova", missing, "ja_JP.UTF-8", false,
       {{"box\t表示出来ませんでした\\nファイルが見つかりません\\n\\n" + missing}}},
      {"viewer's message box", "kova", member, "en_US.UTF-8", false,
       {{"box\tCould not be shown\\nA compression method that cannot be handled: -lhz-\\n\\n" + member}}},
      {"viewer's message box", "kova", member, "ja_JP.UTF-8", false,
       {{"box\t表示出来ませんでした\\n扱えない圧縮方式です: -lhz-\\n\\n" + member}}},
      {"filer", "kovafile", archive, "en_US.UTF-8", false,
       {{"title\t" + pattern + " (The archive holds no pictures)"}, {"menu\t&Type"}, {"menu\t&All formats"}}},
      {"filer", "kovafile", archive, "ja_JP.UTF-8", false,
       {{"title\t" + pattern + " (書庫に画像がありません)"}, {"menu\t&T/種類"}, {"menu\t&A/全ての形式"}}},
  };
  int n = 0;
  for (const ProgramRun& run : runs) {
    SCOPED_TRACE(std::string(run.name) + " under LANG=" + run.lang);
    const std::string home = test::Numbered((dir + "/run").c_str(), ++n);
    const std::string record = home + "/shown.txt";
    ASSERT_EQ(system(("mkdir -p -m 700 " + home + "/config " + home + "/runtime").c_str()), 0);
    const std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin",
        std::string("DISPLAY=") + std::getenv("DISPLAY"),
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_RUNTIME_DIR=" + home + "/runtime",
        "KOVA_INI=" + home + "/kova.ini",
        std::string("LANG=") + run.lang,
        "KOVA_SHOWN_TEXTS=" + record,
    };
    Started program(kBin + "/" + run.program, {run.argument}, environment);
    if (run.saveKey) {
      ASSERT_TRUE(WaitForLine(record, "title\tKova - " + run.argument, false));
      // The window manager may hand the focus over a moment after the
      // window shows: the key is sent again until a dialog opens.
      const std::string key = "DISPLAY=" + std::string(std::getenv("DISPLAY")) +
                              " xdotool search --sync --name '^Kova - ' windowactivate --sync"
                              " windowfocus --sync key ctrl+s";
      bool opened = false;
      for (int i = 0; i < 10 && !opened; ++i) {
        ASSERT_EQ(system(key.c_str()), 0);
        opened = WaitForTitle(record, "title\tKova", 1);
      }
      ASSERT_TRUE(opened) << "no dialog";
    }
    for (const Shown& s : run.shown)
      EXPECT_TRUE(WaitForLine(record, s.line, s.part)) << "not shown: " << s.line;
    if (std::string(run.lang).rfind("en", 0) != 0) continue;
    for (const std::string& line : Lines(record)) {
      if (line.rfind("text\t", 0) != 0) {
        EXPECT_TRUE(Ascii(line)) << line;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XServer);
  return RUN_ALL_TESTS();
}
