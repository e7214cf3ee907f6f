#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Host (UTF-8) names; the test sources themselves are compiled to CP932.
std::string Host(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

struct Entry {
  std::string name;
  LONG size;
  BYTE attrib;
  bool operator==(const Entry&) const = default;
};

// The stand-ins of "é.mag" and "\xFF.mag" (a hash of the name): the same
// on every run and machine.
const std::string kStandInA = "~0f16f9ac.mag", kStandInB = "~a4330cdf.mag";

std::vector<std::string> Names(const std::string& pattern) {
  std::vector<std::string> names;
  ffblk block;
  for (int r = findfirst(pattern.c_str(), &block, 0); r == 0; r = findnext(&block))
    names.push_back(block.ff_name);
  EXPECT_EQ(findnext(&block), -1);  // stays at its end
  return names;
}

// A mixed-case folder "Mixed" with files the search must find or skip.
class DirectorySearch : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: CTest runs the tests in parallel processes.
    root = test::ScratchDir(std::string("directory_search_") +
                            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string d = root + "/Mixed";
    fs::create_directories(d + "/sub.mag");                     // a directory
    test::WriteBytes(d + "/Pict.MAG", {1, 2, 3});
    test::WriteBytes(d + "/b.mag", {1, 2, 3, 4, 5});
    test::WriteBytes(d + "/C.Mag", {});
    test::WriteBytes(d + "/note.txt", {1});
    test::WriteBytes(d + "/.hidden.mag", {1});                  // a dot file
    test::WriteBytes(d + "/" + Host(u8"ア.mag"), {1, 2});       // CP932 83 41
    test::WriteBytes(d + "/" + Host(u8"é.mag"), {1});           // no CP932 form: a stand-in
    test::WriteBytes(d + "/\xFF.mag", {1});                     // not even UTF-8: one too
    test::WriteBytes(d + "/ro.mag", {1});
    chmod((d + "/ro.mag").c_str(), 0444);
    fs::create_symlink("b.mag", d + "/link.mag");               // counts as a file
    fs::create_symlink("missing", d + "/dead.mag");             // leads nowhere
    fs::create_directory_symlink("sub.mag", d + "/dirlink.mag");
    dir = root + "/mixed";  // asked in another case than the disk's
  }
  std::string root, dir;
};

}  // namespace

TEST_F(DirectorySearch, FindsNormalFilesSortedWithoutRegardToCase) {
  EXPECT_EQ(Names(dir + "/*.mag"),
            (std::vector<std::string>{"C.Mag", "Pict.MAG", "b.mag", "link.mag", "ro.mag",
                                      kStandInA, kStandInB, "ア.mag"}));
  EXPECT_EQ(Names(dir + "/*"),
            (std::vector<std::string>{"C.Mag", "Pict.MAG", "b.mag", "link.mag", "note.txt", "ro.mag",
                                      kStandInA, kStandInB, "ア.mag"}));
  EXPECT_EQ(Names(dir + "/p*.m?g"), (std::vector<std::string>{"Pict.MAG"}));
  EXPECT_EQ(Names(dir + "/*.*t"), (std::vector<std::string>{"note.txt"}));
  EXPECT_TRUE(Names(dir + "/*.pi").empty());
  EXPECT_TRUE(Names(dir + "/").empty());
  EXPECT_TRUE(Names(root + "/nowhere/*.mag").empty());
}

TEST_F(DirectorySearch, WildcardsAndCaseWorkOnWholeCharacters) {
  // '?' takes one character of one or two bytes.
  EXPECT_EQ(Names(dir + "/?.mag"), (std::vector<std::string>{"C.Mag", "b.mag", "ア.mag"}));
  EXPECT_EQ(Names(dir + "/??.mag"), (std::vector<std::string>{"ro.mag"}));  // not ア
  // ヂ (83 61) is not ア (83 41) lower-cased: trail bytes are not letters.
  EXPECT_TRUE(Names(dir + "/ヂ.mag").empty());
  EXPECT_EQ(Names(dir + "/ア.MAG"), (std::vector<std::string>{"ア.mag"}));
  EXPECT_EQ(Names(dir + "/*ア*"), (std::vector<std::string>{"ア.mag"}));
}

TEST_F(DirectorySearch, ReportsSizeAndAttributes) {
  std::vector<Entry> entries;
  ffblk block;
  for (int r = findfirst((dir + "/*.mag").c_str(), &block, 0); r == 0; r = findnext(&block))
    entries.push_back({block.ff_name, block.ff_fsize, block.ff_attrib});
  EXPECT_EQ(entries, (std::vector<Entry>{{"C.Mag", 0, 0x20},
                                         {"Pict.MAG", 3, 0x20},
                                         {"b.mag", 5, 0x20},
                                         {"link.mag", 5, 0x20},  // the size of its target
                                         {"ro.mag", 1, 0x21},
                                         {kStandInA, 1, 0x20},
                                         {kStandInB, 1, 0x20},
                                         {"ア.mag", 2, 0x20}}));
}

TEST_F(DirectorySearch, AbandonedAndRestartedSearches) {
  ffblk fresh;
  EXPECT_EQ(findnext(&fresh), -1);
  EXPECT_EQ(findfirst(nullptr, &fresh, 0), -1);
  EXPECT_EQ(findfirst((dir + "/*").c_str(), nullptr, 0), -1);
  {
    ffblk block;
    ASSERT_EQ(findfirst((dir + "/*.mag").c_str(), &block, 0), 0);
    ASSERT_EQ(findnext(&block), 0);
    EXPECT_STREQ(block.ff_name, "Pict.MAG");
    // A new search on the same block starts over and replaces the old one.
    ASSERT_EQ(findfirst((dir + "/*.txt").c_str(), &block, 0), 0);
    EXPECT_STREQ(block.ff_name, "note.txt");
    EXPECT_EQ(findnext(&block), -1);
    ASSERT_EQ(findfirst((dir + "/*.mag").c_str(), &block, 0), 0);
  }  // given up half-way: the block frees its list (the sanitizer build checks)
  // A search that finds nothing leaves nothing behind.
  ffblk empty;
  EXPECT_EQ(findfirst((dir + "/*.pi").c_str(), &empty, 0), -1);
  EXPECT_EQ(empty.state, nullptr);
}
