// Starting programs and loading libraries: WinExec, LoadLibrary,
// GetProcAddress, FreeLibrary, GetVersion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform.h"
#include "test_support.h"

namespace {

// The helper's output: waits for the file the started program writes.
std::string WaitForFile(const std::string& path) {
  // WinExec is not relied on to wait for the program, so this polls every 10 ms, 500 times, about
  // five seconds in all. The helper renames its finished file into place, so the first read that
  // is not empty is already whole. On a timeout the empty string fails the caller's comparison
  // instead of hanging the test.
  for (int i = 0; i < 500; ++i) {
    test::Bytes b = test::ReadBytes(path);
    if (!b.empty()) return std::string(b.begin(), b.end());
    usleep(10000);
  }
  return {};
}

// Shifts only ASCII a to z, so 'a' (97) becomes 'A' (65); digits, dots and underscores stay as
// they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

TEST(WinExec, StartsTheProgramWithItsWordsAsArguments) {
  std::string dir = test::ScratchDir("winexec_words");
  std::string out = dir + "/argv.txt";
  // The doubled blanks before the first quote and the blanks at the end must not add empty
  // arguments.
  std::string line = std::string(KOVA_ARGV_HELPER) + " " + out +
                     "  \"a b\" plain \"\" \"tail\"  ";
  UINT result = WinExec(line.c_str(), SW_SHOW);
  EXPECT_GE(result, 32u);
  // The quotes hold blanks and vanish; an empty quoted word stays a word.
  EXPECT_EQ(WaitForFile(out), "4\na b\nplain\n\ntail\n");
}

TEST(WinExec, FindsTheProgramWithoutRegardToCase) {
  std::string dir = test::ScratchDir("winexec_case");
  std::string out = dir + "/argv.txt";
  std::string helper = KOVA_ARGV_HELPER;
  size_t slash = helper.rfind('/');
  // Only the file name changes case; the folder part keeps its spelling.
  std::string line = helper.substr(0, slash + 1) + Upper(helper.substr(slash + 1)) + " " + out + " x";
  EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
  EXPECT_EQ(WaitForFile(out), "1\nx\n");
}

TEST(WinExec, RefusesWithSmallErrorCodes) {
  std::string dir = test::ScratchDir("winexec_errors");
  std::string plain = dir + "/not_a_program";
  test::WriteBytes(plain, {'x'});
  EXPECT_EQ(WinExec((dir + "/missing arg").c_str(), SW_SHOW), kErrorFileNotFound);
  EXPECT_EQ(WinExec("", SW_SHOW), kErrorFileNotFound);
  EXPECT_EQ(WinExec(nullptr, SW_SHOW), kErrorFileNotFound);
  EXPECT_EQ(WinExec(plain.c_str(), SW_SHOW), kErrorAccessDenied);  // not executable
  EXPECT_EQ(WinExec(dir.c_str(), SW_SHOW), kErrorAccessDenied);    // a directory
  // A name without a folder is looked for beside the running program only.
  EXPECT_EQ(WinExec("sh -c true", SW_SHOW), kErrorFileNotFound);
}

TEST(LoadLibrary, LoadsByPathAndFindsEntriesByName) {
  std::string path = KOVA_TEST_PLUGIN;
  size_t slash = path.rfind('/');
  std::string upper = path.substr(0, slash + 1) + Upper(path.substr(slash + 1));
  HINSTANCE module = LoadLibrary(upper.c_str());
  // Results below 32 are error codes, so a module handle starts at 32.
  ASSERT_GE(module, 32u);
  using Decode = int (*)(int);
  auto decode = reinterpret_cast<Decode>(reinterpret_cast<void (*)()>(GetProcAddress(module, "ImageDecode")));
  ASSERT_NE(decode, nullptr);
  // The plug-in returns command * 2 + 1, so 3 gives 7.
  EXPECT_EQ(decode(3), 7);
  EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);

  // Loading again counts a reference: the handle stays valid after one free.
  HINSTANCE again = LoadLibrary(path.c_str());
  // The two spellings of the path must lead to one module, not two.
  EXPECT_EQ(again, module);
  FreeLibrary(again);
  EXPECT_NE(GetProcAddress(module, "ImageDecode"), nullptr);
  FreeLibrary(module);
  // The second free drops the last reference; from here decode must not be called.
  EXPECT_EQ(GetProcAddress(module, "ImageDecode"), nullptr);
}

TEST(LoadLibrary, ErrorsAreBelow32AndFreeIgnoresThem) {
  std::string dir = test::ScratchDir("loadlibrary_errors");
  std::string junk = dir + "/deckova.so";
  test::WriteBytes(junk, {'n', 'o', 't', ' ', 'E', 'L', 'F'});
  EXPECT_EQ(LoadLibrary((dir + "/missing.so").c_str()), kErrorFileNotFound);
  EXPECT_EQ(LoadLibrary(""), kErrorFileNotFound);
  EXPECT_EQ(LoadLibrary(nullptr), kErrorFileNotFound);
  EXPECT_EQ(LoadLibrary(junk.c_str()), kErrorBadFormat);
  EXPECT_EQ(LoadLibrary(dir.c_str()), kErrorAccessDenied);
  // The first four lie in the error range; 0x7FFF is past it but belongs to no module loaded here.
  for (HINSTANCE bad : {0, 2, 11, 31, 0x7FFF}) {
    FreeLibrary(static_cast<HINSTANCE>(bad));
    EXPECT_EQ(GetProcAddress(static_cast<HINSTANCE>(bad), "ImageDecode"), nullptr);
  }
}

TEST(GetVersion, Is3Point10) {
  // The low word holds the major version in its low byte and the minor in its high byte, so 3.10
  // reads 0x0A03.
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 3);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
}

}  // namespace
