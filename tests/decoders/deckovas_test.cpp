// The set-up program deckovas run as a process, with KOVA_INI pointing into
// the test's scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kernel.h"
#include "tools/tool_helpers.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder and a settings file of its own, named through KOVA_INI for the
// child process and passed directly to the profile calls. The caller's KOVA_INI is put back
// afterwards.
class DeckovasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, so tests running side by side don't share settings
    // or plug-in copies.
    dir = test::ScratchDir(std::string("deckovas-") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ini = dir + "/kova.ini";
    // Copied into a string at once, because the setenv below may invalidate the pointer. An empty
    // savedIni tells TearDown to unset the variable.
    if (const char* old = std::getenv("KOVA_INI")) savedIni = old;
    setenv("KOVA_INI", ini.c_str(), 1);
  }
  void TearDown() override {
    if (savedIni.empty()) unsetenv("KOVA_INI");
    else setenv("KOVA_INI", savedIni.c_str(), 1);
  }
  tooltest::RunResult Deckovas(const std::vector<std::string>& args) {
    return tooltest::Run(DECKOVAS_PATH, args, dir);
  }
  std::string DecKovaPath() {
    char value[MAX_PATH_BYTES];
    // The default "(none)" tells a key that was never written from one holding a path.
    GetPrivateProfileString("KovaFiler", "DecKovaPath", "(none)", value, sizeof value, ini.c_str());
    return value;
  }
  // A folder holding copies of the plug-ins, the one named replaced by
  // replacement (nothing when it is empty).
  std::string PluginCopies(const std::string& name, const std::string& replacement) {
    // copy_file throws when its target exists, so the folder has to be free of earlier copies on
    // each call. An empty name matches no plug-in, which gives a complete set.
    std::string folder = dir + "/plugins";
    fs::create_directories(folder);
    for (const char* plugin : {DECKOVA_PATH, DECKPI_PATH, DECKDIB_PATH}) {
      std::string target = folder + "/" + fs::path(plugin).filename().string();
      if (fs::path(plugin).filename() != name) fs::copy_file(plugin, target);
      else if (!replacement.empty()) fs::copy_file(replacement, target);
    }
    // The libraries the plug-ins load come along, as in an installed folder.
    for (const auto& entry : fs::directory_iterator(fs::path(DECKOVA_PATH).parent_path())) {
      std::string file = entry.path().filename().string();
      if (file.starts_with("lib") && file.ends_with(".so"))
        fs::copy_file(entry.path(), folder + "/" + file, fs::copy_options::skip_existing);
    }
    return folder;
  }

  std::string dir, ini, savedIni;
};

TEST_F(DeckovasTest, RecordsThePluginsBesideItself) {
  // A key of another program's and another key of the filer's stay.
  ASSERT_TRUE(WritePrivateProfileString("Config", "AttrX", "12", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("KovaFiler", "BackRead", "1", ini.c_str()));
  tooltest::RunResult r = Deckovas({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Compared in canonical form, since the program may spell its own folder differently. canonical
  // throws for a path that does not exist, so an unwritten key fails here too.
  EXPECT_EQ(fs::canonical(DecKovaPath()), fs::canonical(DECKOVA_PATH));
  EXPECT_EQ(GetPrivateProfileInt("Config", "AttrX", 0, ini.c_str()), 12);
  EXPECT_EQ(GetPrivateProfileInt("KovaFiler", "BackRead", 0, ini.c_str()), 1);
  EXPECT_NE(r.out.find("deckpi.so"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DecKovaPath=" + DecKovaPath()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(ini), std::string::npos) << r.out;
}

TEST_F(DeckovasTest, RecordsTheFolderGiven) {
  std::string folder = PluginCopies("", "");
  tooltest::RunResult r = Deckovas({folder});
  EXPECT_EQ(r.status, 0) << r.err;
  // An explicit folder is recorded as it was spelled, so plain text is compared.
  EXPECT_EQ(DecKovaPath(), folder + "/deckova.so");
}

// One plug-in is spoiled per round, in three ways: absent, not a library, and a real library
// without the decoder's entry point. The other two stay good, so the message must name the right
// one.
TEST_F(DeckovasTest, MissingOrForeignPluginsWriteNothing) {
  struct Case {
    std::string plugin, replacement, message;
  } cases[] = {
      {"deckpi.so", "", "deckpi.so: missing"},
      {"deckdib.so", dir + "/text", "deckdib.so: missing or not a loadable library"},
      {"deckova.so", BRISA_PATH, "deckova.so: does not export ImageDecode"},
  };
  // The table above holds just the path of this file; it has to exist before PluginCopies copies
  // it.
  test::WriteBytes(dir + "/text", {'n', 'o', '\n'});
  // An older value is planted so that a failed run can be seen to leave it alone, not merely to
  // write nothing new.
  ASSERT_TRUE(WritePrivateProfileString("KovaFiler", "DecKovaPath", "/old/deckova.so", ini.c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    // Without this, the second round would throw on the first round's copies.
    fs::remove_all(dir + "/plugins");
    tooltest::RunResult r = Deckovas({PluginCopies(c.plugin, c.replacement)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DecKovaPath not written"), std::string::npos) << r.err;
    EXPECT_EQ(DecKovaPath(), "/old/deckova.so");
  }
}

TEST_F(DeckovasTest, UsageAndFailuresOfItsOwn) {
  tooltest::RunResult r = Deckovas({"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(r.out.rfind("Usage: deckovas [FOLDER]", 0), 0u) << r.out;

  // An unknown option, and one folder too many even though it exists. Unlike --help, both print
  // the usage to the error stream and return 1.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {dir, dir}}) {
    r = Deckovas(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Usage: deckovas"), std::string::npos) << r.err;
  }

  // A name is printed with its control characters and stray bytes escaped.
  test::WriteBytes(dir + "/file", {1});
  // A plain file gets the same message as a missing folder. In the last name the escape byte
  // becomes the four characters \x1b, while the printable "[2J" after it stays as it is.
  for (auto [name, shown] : {std::pair{"/nowhere", "/nowhere"},
                             {"/file", "/file"},
                             {"/\x1b[2J\x9b\xff", "/\\x1b[2J\\x9b\\xff"}}) {
    r = Deckovas({dir + name});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string(shown) + ": no such folder"), std::string::npos) << r.err;
  }

  // The settings file cannot be made: its folder would be a plain file.
  setenv("KOVA_INI", (dir + "/file/kova.ini").c_str(), 1);
  // With no argument the plug-ins beside the program are used, which the first test shows to be
  // good, so writing the setting is the step that fails.
  r = Deckovas({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write DecKovaPath to " + dir + "/file/kova.ini"), std::string::npos)
      << r.err;
}

}  // namespace
