// The cache of dragged members' copies loses what is older than a day, and
// nothing else: not the user's newer copies, not what is not a regular file
// of the user's, and nothing a symbolic link leads to.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform.h"
#include "test_support.h"

namespace {

constexpr time_t kHour = 60 * 60, kDay = 24 * kHour;

// Sets path's times (a link's own, not its target's) to age seconds ago.
void Age(const std::string& path, time_t age) {
  timespec t = {std::time(nullptr) - age, 0};
  timespec times[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class DragCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CACHE_HOME");
    saved_ = old ? old : "";
    hadCache_ = old != nullptr;
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    std::filesystem::create_directories(outside_);
    Put(outside_ + "/keep.mag", 2 * kDay);
    Age(outside_, 2 * kDay);
  }
  void TearDown() override {
    if (hadCache_)
      setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }
  // A file of age seconds, its folders made as needed.
  void Put(const std::string& path, time_t age) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteBytes(path, {'M', 'A', 'K', 'I'});
    Age(path, age);
  }

  std::string root_ = test::ScratchDir("drag-copies");
  std::string drag_ = root_ + "/cache/kova/drag";
  std::string outside_ = root_ + "/outside";
  std::string saved_;
  bool hadCache_ = false;
};

TEST_F(DragCopies, WhatIsOlderThanADayGoesNothingElse) {
  Put(drag_ + "/a.lzh/old.mag", 2 * kDay);
  Put(drag_ + "/a.lzh/new.mag", kHour);
  Put(drag_ + "/b.zip/sub/old.mag", 25 * kHour);
  Age(drag_ + "/b.zip/sub", 2 * kDay);
  Age(drag_ + "/b.zip", 2 * kDay);
  Put(drag_ + "/c.lzh/young-folder/old.mag", 2 * kDay);  // the folder changed within the day
  ASSERT_EQ(symlink(outside_.c_str(), (drag_ + "/out").c_str()), 0);
  Age(drag_ + "/out", 2 * kDay);
  ASSERT_EQ(symlink((outside_ + "/keep.mag").c_str(), (drag_ + "/a.lzh/link.mag").c_str()), 0);
  Age(drag_ + "/a.lzh/link.mag", 2 * kDay);
  ASSERT_EQ(mkfifo((drag_ + "/fifo").c_str(), 0600), 0);
  Age(drag_ + "/fifo", 2 * kDay);
  const bool root = geteuid() == 0;
  if (root) {
    Put(drag_ + "/d.lzh/theirs.mag", 2 * kDay);
    ASSERT_EQ(chown((drag_ + "/d.lzh/theirs.mag").c_str(), test::kNobody, test::kNobody), 0);
  }

  RemoveOldDragCopies();

  const struct {
    const char* path;
    bool stays;
  } expected[] = {
      {"/a.lzh/old.mag", false},
      {"/a.lzh/new.mag", true},
      {"/a.lzh", true},  // not empty
      {"/b.zip", false},  // emptied, and old
      {"/c.lzh/young-folder/old.mag", false},
      {"/c.lzh/young-folder", true},  // emptied now: gone at a later start
      {"/out", true},                 // a link is no copy
      {"/a.lzh/link.mag", true},
      {"/fifo", true},
      {"/d.lzh/theirs.mag", root},  // another user's (made only as root)
      {"", true},
  };
  for (const auto& e : expected) EXPECT_EQ(Exists(drag_ + e.path), e.stays) << e.path;
  EXPECT_TRUE(Exists(outside_ + "/keep.mag"));
}

TEST_F(DragCopies, AFolderThatIsALinkIsNotEntered) {
  std::filesystem::create_directories(root_ + "/cache/kova");
  ASSERT_EQ(symlink(outside_.c_str(), drag_.c_str()), 0);
  RemoveOldDragCopies();
  EXPECT_TRUE(Exists(outside_ + "/keep.mag"));
  // Nor is there anything to do without the folder.
  std::filesystem::remove(drag_);
  RemoveOldDragCopies();
  EXPECT_TRUE(Exists(outside_ + "/keep.mag"));
}

}  // namespace
