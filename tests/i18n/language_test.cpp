// How a program chooses its language from the environment, seen from
// outside: kovaconv --info run with a table of environments prints its
// headings in English or in Japanese, and a missing catalogue leaves the
// Japanese texts with one line on stderr.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Output {
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// kovaconv with exactly the environment env (no shell, nothing inherited).
Output Kovaconv(const std::vector<std::string>& args, std::vector<std::string> env) {
  // One file per process: the English and the Japanese runs go at once.
  const std::string out = std::string(KOVA_TEST_TMP) + "/i18n-" + std::to_string(getpid()) + ".out",
                    err = out + ".err";
  std::vector<std::string> words = {KOVACONV_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return {ReadAll(out), ReadAll(err)};
}

const std::string kSample = std::string(KOVA_SOURCE_DIR) + "/samples/landscape.mag";
constexpr char kEnglishSize[] = "●Size 640 x 400  16 colours\n";
constexpr char kJapaneseSize[] = "●サイズ 640 x 400  16色\n";  // as every version printed it

struct Case {
  std::vector<std::string> env;
  std::vector<std::string> options;
  bool japanese;
};

TEST(Language, TheLocaleVariablesChooseEnglishOrJapanese) {
  const Case cases[] = {
      {{"LANG=en_US.UTF-8"}, {}, false},
      {{"LANG=ja_JP.UTF-8"}, {}, true},
      {{"LANG=ja"}, {}, true},
      {{"LANG=C"}, {}, false},
      {{"LANG=C.UTF-8"}, {}, false},
      {{}, {}, false},  // nothing set
      {{"LANG=fr_FR.UTF-8"}, {}, false},  // no French catalogue: English
      {{"LC_ALL=ja_JP.eucJP", "LANG=en_US.UTF-8"}, {}, true},
      {{"LC_MESSAGES=en_GB.UTF-8", "LANG=ja_JP.UTF-8"}, {}, false},
      {{"LC_ALL=", "LC_MESSAGES=ja_JP.UTF-8", "LANG=C"}, {}, true},
      {{"KOVA_LANG=en", "LANG=ja_JP.UTF-8"}, {}, false},
      {{"KOVA_LANG=ja", "LC_ALL=C"}, {}, true},
      {{"LANG=C"}, {"--lang=ja"}, true},
      {{"LANG=ja_JP.UTF-8"}, {"--lang", "en"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--info", kSample});
    Output r = Kovaconv(args, c.env);
    std::string where = c.env.empty() ? "(empty)" : c.env.back();
    EXPECT_NE(r.out.find(c.japanese ? kJapaneseSize : kEnglishSize), std::string::npos) << where << "\n" << r.out;
    EXPECT_EQ(r.err, "") << where;
  }
}

TEST(Language, TheLayoutOfInfoIsTheSameInBothLanguages) {
  Output english = Kovaconv({"--info", kSample}, {"LANG=C"});
  Output japanese = Kovaconv({"--info", kSample}, {"LANG=ja_JP.UTF-8"});
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  std::vector<std::string> e = lines(english.out), j = lines(japanese.out);
  ASSERT_EQ(e.size(), j.size());
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i] == j[i]) continue;
    // A heading: the same mark first; author and memo values start in the
    // same column (the Japanese heading's two-column characters counted twice).
    EXPECT_EQ(e[i].substr(0, 3), "●") << e[i];
    EXPECT_EQ(j[i].substr(0, 3), "●") << j[i];
  }
  EXPECT_NE(english.out.find("●Author KOVA"), std::string::npos);
  EXPECT_NE(japanese.out.find("●作者   KOVA"), std::string::npos);
}

TEST(Language, AMissingCatalogueLeavesJapaneseWithOneLineOnStderr) {
  Output r = Kovaconv({"--info", kSample}, {"LANG=en_US.UTF-8", "KOVA_LOCALEDIR=/nonexistent/locale"});
  EXPECT_NE(r.out.find(kJapaneseSize), std::string::npos) << r.out;
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("kova.mo"), std::string::npos) << r.err;
}

}  // namespace
