#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "kernel.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path) {
  test::Bytes b = test::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

void Put(const std::string& path, const std::string& text) {
  test::WriteBytes(path, test::Bytes(text.begin(), text.end()));
}

std::string ReadString(const char* section, const char* key, const std::string& file,
                       int size = 80) {
  std::vector<char> out(static_cast<size_t>(size));
  GetPrivateProfileString(section, key, "<none>", out.data(), size, file.c_str());
  return out.data();
}

// Names the files in dir, so that a test can see nothing was left behind.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets environment variables for one test and restores them afterwards.
class Environment {
 public:
  ~Environment() {
    for (auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? setenv(name, value, 1) : unsetenv(name);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh folder of the test's own in /tmp that every user may enter, so a
// part that gives up root reaches it wherever the clone lies (a home folder
// or a mktemp -d folder is mode 0700); removed with all it holds at the end.
class OpenScratch {
 public:
  OpenScratch() {
    char name[] = "/tmp/kova-profile-test-XXXXXX";
    if (mkdtemp(name) && chmod(name, 0755) == 0) path_ = name;
  }
  ~OpenScratch() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs body in a child process; true when it returned true there.
bool InChild(const std::function<bool()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kSample =
    "; settings\r\n"
    "[Config]\r\n"
    "AttrX=-4\r\n"
    "AttrY = 120 \r\n"
    "Big=32768\r\n"
    "Plus=+7\r\n"
    "Word=abc\r\n"
    "Lead=12abc\r\n"
    "Empty=\r\n"
    "Huge=99999999999\r\n"
    "Spaces=  hello world  \r\n"
    "\r\n"
    "[KovaFiler]\r\n"
    "AttrX=300\r\n";

}  // namespace

TEST(Profile, NumbersAreSignedSixteenBitValues) {
  std::string ini = test::ScratchDir("profile_numbers") + "/kova.ini";
  Put(ini, kSample);
  struct Case {
    const char* section;
    const char* key;
    int defaultValue;
    int expected;
  } cases[] = {
      {"Config", "AttrX", 0, -4},        {"Config", "AttrY", 0, 120},
      {"Config", "Big", 0, -32768},      {"Config", "Plus", 0, 7},
      {"Config", "Word", 9, 0},          {"Config", "Lead", 0, 12},
      {"Config", "Empty", 9, 0},         {"Config", "Huge", 0, -6145},  // low 16 bits 0xE7FF
      {"config", "attrx", 0, -4},        {"KOVAFILER", "AttrX", 0, 300},
      {"Config", "Missing", 2, 2},       {"Config", "Missing", 32768, -32768},
      {"Nowhere", "AttrX", 5, 5},        {"Config", "AttrX=", 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, c.defaultValue, ini.c_str()), c.expected)
        << c.section << "/" << c.key;
  std::string missing = test::ScratchDir("profile_numbers_missing") + "/none.ini";
  EXPECT_EQ(GetPrivateProfileInt("Config", "AttrX", 32768, missing.c_str()), -32768);
  EXPECT_EQ(GetPrivateProfileInt("Config", "UseMenu", 1, missing.c_str()), 1);
}

TEST(Profile, StringsAreTrimmedCutAndDefaulted) {
  std::string ini = test::ScratchDir("profile_strings") + "/kova.ini";
  Put(ini, kSample);
  EXPECT_EQ(ReadString("Config", "Spaces", ini), "hello world");
  EXPECT_EQ(ReadString("Config", "AttrY", ini), "120");  // no CR from the CR LF ending
  EXPECT_EQ(ReadString("Config", "Empty", ini), "");
  EXPECT_EQ(ReadString("Config", "Missing", ini), "<none>");
  EXPECT_EQ(ReadString("Config", "Spaces", ini + ".gone"), "<none>");
  char out[4];
  EXPECT_EQ(GetPrivateProfileString("Config", "Spaces", "", out, 4, ini.c_str()), 3);
  EXPECT_STREQ(out, "hel");
  EXPECT_EQ(GetPrivateProfileString("Config", "Missing", "defaults", out, 4, ini.c_str()), 3);
  EXPECT_STREQ(out, "def");
  EXPECT_EQ(GetPrivateProfileString("Config", "Missing", nullptr, out, 4, ini.c_str()), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetPrivateProfileString("Config", "Spaces", "", out, 0, ini.c_str()), 0);
}

TEST(Profile, WriteChangesOneKeyAndKeepsEveryOtherLine) {
  std::string ini = test::ScratchDir("profile_write") + "/kova.ini";
  Put(ini, kSample);
  EXPECT_TRUE(WritePrivateProfileString("config", "attry", "-4", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("CONFIG", "LastView", "c:/表/a.mag", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Extra", "Key", "1", ini.c_str()));
  EXPECT_EQ(Text(ini),
            "; settings\n"
            "[Config]\n"
            "AttrX=-4\n"
            "AttrY=-4\n"  // the name keeps its spelling
            "Big=32768\n"
            "Plus=+7\n"
            "Word=abc\n"
            "Lead=12abc\n"
            "Empty=\n"
            "Huge=99999999999\n"
            "Spaces=  hello world  \n"
            "LastView=c:/表/a.mag\n"  // a new key ends its section
            "\n"
            "[KovaFiler]\n"
            "AttrX=300\n"
            "[Extra]\n"  // a new section ends the file
            "Key=1\n");
  EXPECT_EQ(GetPrivateProfileInt("Config", "AttrY", 0, ini.c_str()), -4);
  EXPECT_EQ(ReadString("config", "lastview", ini), "c:/表/a.mag");
  EXPECT_EQ(Listing(fs::path(ini).parent_path()),
            (std::vector<std::string>{".kova.ini.lock", "kova.ini"}));  // no temporary file left
}

// What editors leave in a file: a byte-order mark before the first section,
// CRs doubled before the LF. Neither is part of a name or a value, and a
// write keeps the mark.
TEST(Profile, AByteOrderMarkAndDoubledCarriageReturnsAreNotText) {
  std::string ini = test::ScratchDir("profile_editors") + "/kova.ini";
  Put(ini, "\xEF\xBB\xBF[Config]\nAttrX=12\r\r\n[KovaFiler]\nAttrX=3\n");
  EXPECT_EQ(GetPrivateProfileInt("Config", "AttrX", 0, ini.c_str()), 12);
  EXPECT_EQ(ReadString("Config", "AttrX", ini), "12");
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrY", "5", ini.c_str()));
  EXPECT_EQ(Text(ini), "\xEF\xBB\xBF[Config]\nAttrX=12\nAttrY=5\n[KovaFiler]\nAttrX=3\n");
  EXPECT_EQ(ReadString("Config", "AttrX", ini), "12");
}

TEST(Profile, NullValueRemovesTheKeyAndNullKeyTheSection) {
  std::string dir = test::ScratchDir("profile_remove");
  std::string ini = dir + "/kova.ini";
  Put(ini, "[A]\nx=1\ny=2\n[B]\nx=3\n[a]\nX=4\n");
  EXPECT_TRUE(WritePrivateProfileString("a", "x", nullptr, ini.c_str()));
  EXPECT_EQ(Text(ini), "[A]\ny=2\n[B]\nx=3\n[a]\n");
  EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(Text(ini), "[B]\nx=3\n");
  // Removing what is not there neither fails nor creates a file.
  std::string none = dir + "/none.ini";
  EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, none.c_str()));
  EXPECT_FALSE(fs::exists(none));
}

TEST(Profile, DoubleByteNamesAndValuesAreStoredAsTheyAre) {
  // ゾ is 83 5D: its trail byte is ']' and must not end the section name.
  ASSERT_EQ(std::string("ゾ"), "\x83]");
  std::string ini = test::ScratchDir("profile_dbcs") + "/sub/dir/kova.ini";
  EXPECT_TRUE(WritePrivateProfileString("ゾーン", "ソフト", "表示", ini.c_str()));
  EXPECT_EQ(Text(ini), "[ゾーン]\nソフト=表示\n");
  EXPECT_EQ(ReadString("ゾーン", "ソフト", ini), "表示");
}

TEST(Profile, NamesAndValuesThatWouldBreakTheFileAreRefused) {
  std::string ini = test::ScratchDir("profile_refuse") + "/kova.ini";
  Put(ini, "[A]\nx=1\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"A]B", "k", "v"}, {"", "k", "v"},   {" A", "k", "v"}, {"A\n", "k", "v"},
               {"A", "k=2", "v"}, {"A", "[k", "v"}, {"A", ";k", "v"}, {"A", "k ", "v"},
               {"A", "", "v"},    {"A", "k", "1\n[B]"},             {nullptr, "k", "v"}};
  for (const Case& c : cases)
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, ini.c_str()))
        << (c.section ? c.section : "(null)") << "/" << c.key << "/" << c.value;
  EXPECT_EQ(Text(ini), "[A]\nx=1\n");
}

TEST(Profile, BareNamesAndTheProgramsFolderMeanTheUsersFile) {
  std::string dir = test::ScratchDir("profile_location");
  Environment env;
  // KOVA_INI wins.
  env.Set("KOVA_INI", (dir + "/chosen.ini").c_str());
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrX", "1", "kova.ini"));
  EXPECT_EQ(Text(dir + "/chosen.ini"), "[Config]\nAttrX=1\n");

  // Without it: $XDG_CONFIG_HOME/kova/NAME, folders created as needed.
  env.Set("KOVA_INI", nullptr);
  env.Set("XDG_CONFIG_HOME", (dir + "/config").c_str());
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrX", "2", "kova.ini"));
  EXPECT_EQ(Text(dir + "/config/kova/kova.ini"), "[Config]\nAttrX=2\n");
  // The program's own folder, lower- or upper-cased as composed paths are, is the same file.
  char program[MAX_PATH_BYTES];
  ASSERT_GT(GetModuleFileName(0, program, sizeof program), 0);
  std::string programDir = fs::path(program).parent_path().string();
  std::string upperDir = programDir;
  AnsiUpper(upperDir.data());
  for (const std::string& folder : {programDir, upperDir})
    EXPECT_EQ(GetPrivateProfileInt("config", "attrx", 0, (folder + "/kova.ini").c_str()), 2) << folder;
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrY", "3", (programDir + "/kova.ini").c_str()));
  EXPECT_EQ(Text(dir + "/config/kova/kova.ini"), "[Config]\nAttrX=2\nAttrY=3\n");
  EXPECT_FALSE(fs::exists(programDir + "/kova.ini"));

  // A relative XDG_CONFIG_HOME is ignored: ~/.config/kova/NAME.
  env.Set("XDG_CONFIG_HOME", "relative");
  env.Set("HOME", (dir + "/home").c_str());
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrX", "4", "kova.ini"));
  EXPECT_EQ(Text(dir + "/home/.config/kova/kova.ini"), "[Config]\nAttrX=4\n");

  // Any other path is used as it stands: read in another case when only
  // that exists, written under its own name.
  fs::create_directories(dir + "/Other");
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrX", "5", (dir + "/Other/kova.ini").c_str()));
  EXPECT_EQ(GetPrivateProfileInt("Config", "AttrX", 0, (dir + "/other/KOVA.INI").c_str()), 5);
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrX", "6", (dir + "/other/kova.ini").c_str()));
  EXPECT_EQ(Text(dir + "/Other/kova.ini"), "[Config]\nAttrX=5\n");
  EXPECT_EQ(Text(dir + "/other/kova.ini"), "[Config]\nAttrX=6\n");
}

TEST(Profile, FailedWriteReportsFailureAndKeepsTheOldFile) {
  OpenScratch scratch;
  ASSERT_FALSE(scratch.path().empty()) << "cannot make a folder in /tmp";
  const std::string& dir = scratch.path();
  std::string locked = dir + "/locked";
  std::string ini = locked + "/kova.ini";
  fs::create_directories(locked);
  Put(ini, "[Config]\nAttrX=1\n");
  // Root may write anywhere, so as root the writer gives up root for a
  // user that owns the folder and the file and is stopped by the folder's
  // mode alone.
  using test::kNobody;
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(locked.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(ini.c_str(), kNobody, kNobody), 0);
  }
  auto writeAsOwner = [&] {
    return InChild([&] {
      if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return false;
      return WritePrivateProfileString("Config", "AttrX", "2", ini.c_str()) != 0;
    });
  };
  chmod(locked.c_str(), 0555);
  EXPECT_FALSE(writeAsOwner());
  EXPECT_EQ(Text(ini), "[Config]\nAttrX=1\n");
  chmod(locked.c_str(), 0755);
  EXPECT_TRUE(writeAsOwner());  // the same write, once the folder is writable
  EXPECT_EQ(Text(ini), "[Config]\nAttrX=2\n");

  // A write that falls short (a file-size limit, as a full disk would).
  EXPECT_TRUE(InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = {8, 8};
    setrlimit(RLIMIT_FSIZE, &small);
    return !WritePrivateProfileString("Config", "LastView", "a long enough value", ini.c_str());
  }));
  EXPECT_EQ(Text(ini), "[Config]\nAttrX=2\n");
  EXPECT_EQ(Listing(locked), (std::vector<std::string>{".kova.ini.lock", "kova.ini"}));
  // A file that exists but cannot be read is not replaced.
  fs::create_directories(dir + "/kova.ini");
  EXPECT_FALSE(WritePrivateProfileString("Config", "AttrX", "2", (dir + "/kova.ini").c_str()));
  EXPECT_TRUE(fs::is_directory(dir + "/kova.ini"));
}

// A write that fails says why on stderr, naming the file and the cause,
// once; the file stays as it was.
TEST(Profile, AFailedWriteSaysWhyOnStderr) {
  const std::string dir = test::ScratchDir("profile_told");
  const std::string told = dir + "/told";
  const std::string value(6000, 'v');  // more than a 4 KB file system holds
  // Writes twice in the child with its stderr in told; told's text, when
  // the writes failed.
  auto write = [&](const std::string& ini) {
    int fd = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || dup2(fd, 2) < 0) return false;
    return !WritePrivateProfileString("Config", "LastView", value.c_str(), ini.c_str()) &&
           !WritePrivateProfileString("Config", "LastView", value.c_str(), ini.c_str());
  };
  const struct {
    const char* options;  // the file system's; null: a file size limit instead
    const char* cause;
  } cases[] = {{"size=4k", "(No space left on device)"},
               {"ro", "(Read-only file system)"},
               {nullptr, "(File too large)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    std::string ini;
    bool failed = false;
    if (c.options) {
      test::OwnFileSystem result = test::InOwnFileSystem(c.options, [&](const std::string& folder) {
        ini = folder + "/kova.ini";
        return write(ini);
      });
      if (result == test::OwnFileSystem::kUnavailable) GTEST_SKIP() << "no file system of a test's own here";
      failed = result == test::OwnFileSystem::kPassed;
    } else {
      ini = dir + "/kova.ini";
      Put(ini, "[Config]\nAttrX=1\n");
      failed = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &small);
        return write(ini);
      });
      EXPECT_EQ(Text(ini), "[Config]\nAttrX=1\n");
    }
    EXPECT_TRUE(failed);
    const std::string said = Text(told);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(ini + " cannot be written " + c.cause + "; settings are not saved"),
              std::string::npos)
        << said;
  }
}

TEST(Profile, TwoProcessesWritingDifferentKeysLoseNothing) {
  std::string ini = test::ScratchDir("profile_concurrent") + "/kova.ini";
  Put(ini, "[Config]\nKeep=1\n");
  constexpr int kKeys = 60;
  auto writer = [&](const char* section, const char* prefix) {
    return [=] {
      for (int i = 0; i < kKeys; ++i) {
        char key[32], value[32];
        wsprintf(key, "%s%i", prefix, i);
        wsprintf(value, "%i", i * 7);
        if (!WritePrivateProfileString(section, key, value, ini.c_str())) return false;
      }
      return true;
    };
  };
  pid_t pids[2];
  std::function<bool()> bodies[2] = {writer("Config", "A"), writer("KovaFiler", "B")};
  for (int p = 0; p < 2; ++p) {
    pids[p] = fork();
    if (pids[p] == 0) _exit(bodies[p]() ? 0 : 1);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(GetPrivateProfileInt("Config", "Keep", 0, ini.c_str()), 1);
  for (int i = 0; i < kKeys; ++i) {
    char key[32];
    wsprintf(key, "A%i", i);
    EXPECT_EQ(GetPrivateProfileInt("Config", key, -1, ini.c_str()), i * 7) << key;
    wsprintf(key, "B%i", i);
    EXPECT_EQ(GetPrivateProfileInt("KovaFiler", key, -1, ini.c_str()), i * 7) << key;
  }
}

TEST(Profile, WithoutAHomeVariableTheUsersFileIsInTheUserDatabasesHomeFolder) {
  const passwd* user = getpwuid(getuid());
  if (user == nullptr || user->pw_dir[0] != '/')
    GTEST_SKIP() << "the user database has no home folder for this user";
  Environment env;
  env.Set("KOVA_INI", nullptr);
  env.Set("XDG_CONFIG_HOME", nullptr);
  for (const char* home : {static_cast<const char*>(nullptr), "relative"}) {
    env.Set("HOME", home);
    std::string path;
    ASSERT_TRUE(host::UserProfilePath("kova.ini", path)) << (home ? home : "(unset)");
    EXPECT_EQ(path, std::string(user->pw_dir) + "/.config/kova/kova.ini");
  }
}

// Another process that holds the lock for good (another user could, where
// the folder lets it in) makes a write fail after a while instead of
// waiting for ever; the file is kept, and the write succeeds once the lock
// is free.
TEST(Profile, AWriteFailsWhileAnotherProcessHoldsTheLock) {
  std::string dir = test::ScratchDir("profile_held_lock");
  std::string ini = dir + "/kova.ini";
  Put(ini, "[Config]\nAttrX=1\n");
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  pid_t holder = fork();
  if (holder == 0) {
    alarm(60);  // gives the lock back in the end even if the test never kills it
    int fd = open((dir + "/.kova.ini.lock").c_str(), O_RDWR | O_CREAT, 0600);
    char taken = 1;
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(held[1], &taken, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(held[1]);
  char taken = 0;
  ASSERT_EQ(read(held[0], &taken, 1), 1);
  close(held[0]);
  EXPECT_FALSE(WritePrivateProfileString("Config", "AttrX", "2", ini.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("Config", "AttrY", "3", ini.c_str()));
  EXPECT_EQ(Text(ini), "[Config]\nAttrX=1\n");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(WritePrivateProfileString("Config", "AttrX", "2", ini.c_str()));
  EXPECT_EQ(Text(ini), "[Config]\nAttrX=2\n");
}

// The settings name the pictures a user viewed: what the writer creates is
// the user's alone, whatever the umask; what exists keeps its mode.
TEST(Profile, NewSettingsFoldersAndFilesAreTheUsersAlone) {
  std::string dir = test::ScratchDir("profile_private");
  Environment env;
  env.Set("KOVA_INI", nullptr);
  env.Set("XDG_CONFIG_HOME", (dir + "/config").c_str());
  mode_t mask = umask(0);
  EXPECT_TRUE(WritePrivateProfileString("Config", "LastView", "a.mag", "kova.ini"));
  umask(mask);
  struct Case {
    std::string path;
    mode_t mode;
  } cases[] = {{dir + "/config", 0700},
               {dir + "/config/kova", 0700},
               {dir + "/config/kova/kova.ini", 0600},
               {dir + "/config/kova/.kova.ini.lock", 0600}};
  for (const Case& c : cases) {
    struct stat st;
    ASSERT_EQ(stat(c.path.c_str(), &st), 0) << c.path;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
  }
  std::string ini = dir + "/config/kova/kova.ini";
  chmod(ini.c_str(), 0640);
  EXPECT_TRUE(WritePrivateProfileString("Config", "LastView", "b.mag", "kova.ini"));
  struct stat st;
  ASSERT_EQ(stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file over 1 MB is no settings file: it is neither read nor replaced,
// no write makes one, and stderr says so once.
TEST(Profile, AFileOverOneMegabyteIsKeptAndToldOnce) {
  std::string dir = test::ScratchDir("profile_large");
  std::string head = "[Config]\nAttrX=7\n;";
  struct Case {
    const char* name;
    size_t size;
    const char* key;  // written twice, the second time with another value
    int read;         // what AttrX reads as
    bool written;
  } cases[] = {{"limit.ini", 1 << 20, "AttrX", 7, true},
               {"over.ini", (1 << 20) + 1, "AttrX", 0, false},
               {"grow.ini", 1 << 20, "AttrY", 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = dir + "/" + c.name;
    Put(ini, head + std::string(c.size - head.size() - 1, 'x') + "\n");
    test::Bytes before = test::ReadBytes(ini);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GetPrivateProfileInt("Config", "AttrX", 0, ini.c_str()), c.read);
    EXPECT_EQ(WritePrivateProfileString("Config", c.key, "8", ini.c_str()), c.written);
    EXPECT_EQ(WritePrivateProfileString("Config", c.key, "9", ini.c_str()), c.written);
    std::string told = ::testing::internal::GetCapturedStderr();
    if (c.written) {
      EXPECT_EQ(told, "");
      EXPECT_EQ(GetPrivateProfileInt("Config", "AttrX", 0, ini.c_str()), 9);
    } else {
      EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
      EXPECT_NE(told.find(ini), std::string::npos) << told;
      EXPECT_NE(told.find("larger than 1 MB"), std::string::npos) << told;
      EXPECT_EQ(test::ReadBytes(ini), before);
    }
  }
}
