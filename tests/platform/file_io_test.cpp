#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include <filesystem>

#include "host.h"
#include "kernel.h"
#include "test_support.h"

namespace fs = std::filesystem;

TEST(FileIo, ReadsSeeksAndReportsTheEnd) {
  std::string dir = test::ScratchDir("file_io_read");
  test::WriteBytes(dir + "/a.bin", {1, 2, 3, 4, 5});
  HFILE f = _lopen((dir + "/a.bin").c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  BYTE buf[8] = {};
  EXPECT_EQ(_llseek(f, 0, 2), 5);
  EXPECT_EQ(_llseek(f, 1, 0), 1);
  EXPECT_EQ(_lread(f, buf, 8), 4u);  // short at the end
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(_lread(f, buf, 8), 0u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);  // stale handle
  EXPECT_EQ(_lread(f, buf, 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lopen((dir + "/missing").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen(dir.c_str(), OF_READ), HFILE_ERROR);  // a directory is not a file
}

// The first byte of the file a path opens for reading, 0 when none opens.
int FirstByteOf(const std::string& path) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) return 0;
  BYTE b = 0;
  _lread(f, &b, 1);
  _lclose(f);
  return b;
}

TEST(FileIo, ReadingPrefersTheExactNameAndFallsBackToAnotherCase) {
  std::string dir = test::ScratchDir("file_io_case");
  fs::create_directories(dir + "/Pics/Old");
  fs::create_directories(dir + "/pics");
  test::WriteBytes(dir + "/Pics/a.mag", {1});
  test::WriteBytes(dir + "/pics/a.mag", {2});
  test::WriteBytes(dir + "/pics/only.mag", {3});
  test::WriteBytes(dir + "/Pics/Old/PICT.MAG", {4});
  test::WriteBytes(dir + "/pic.mag", {5});
  test::WriteBytes(dir + "/PIC.mag", {6});
  test::WriteBytes(dir + "/Pic.MAG", {7});
  struct Case {
    const char* path;
    int first;  // the file's first byte, 0 = nothing opens
  } cases[] = {
      {"/Pics/a.mag", 1},          // exact, though pics/a.mag is there too
      {"/pics/a.mag", 2},
      {"/PICS/a.mag", 1},          // no exact name: the first in byte order, "Pics"
      {"/PICS/only.mag", 3},       // ... and the one that holds the file when it does not
      {"/pics/old/pict.mag", 4},   // every component in another case
      {"/pic.mag", 5},             // three names differing in case: each its own file
      {"/PIC.mag", 6},
      {"/Pic.MAG", 7},
      {"/PIC.MAG", 6},             // none exact: the first in byte order
      {"/pics/missing.mag", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstByteOf(dir + c.path), c.first) << c.path;
}

// The folder's names are kept between lookups while it is unchanged: a name
// in another case that appears, goes or is replaced later is seen at once.
TEST(FileIo, AnotherCaseFollowsTheFolderAsItChanges) {
  std::string dir = test::ScratchDir("file_io_case_changes");
  test::WriteBytes(dir + "/pic.mag", {1});
  EXPECT_EQ(FirstByteOf(dir + "/pic.TXT"), 0);  // read once, nothing there
  struct Step {
    const char* change;  // "+name" written with byte 2, "-name" removed
    int first;           // what pic.TXT opens afterwards
  } steps[] = {
      {"+PIC.txt", 2},
      {"+Pic.txt", 2},   // byte order: "PIC.txt" before "Pic.txt"
      {"-PIC.txt", 2},   // now Pic.txt
      {"-Pic.txt", 0},
      {"+pic.txt", 2},
  };
  for (const Step& s : steps) {
    const std::string path = dir + "/" + (s.change + 1);
    if (s.change[0] == '+')
      test::WriteBytes(path, {2});
    else
      fs::remove(path);
    EXPECT_EQ(FirstByteOf(dir + "/pic.TXT"), s.first) << s.change;
  }
}

TEST(FileIo, CreatingUsesTheExactNameOnly) {
  std::string dir = test::ScratchDir("file_io_create_case");
  fs::create_directories(dir + "/case/Sub");
  test::WriteBytes(dir + "/keep.png", {1});
  test::WriteBytes(dir + "/case/Sub/keep.mag", {2});
  struct Case {
    const char* path;
    bool created;
  } cases[] = {
      {"/KEEP.png", true},            // a new file beside keep.png
      {"/case/Sub/Keep.mag", true},   // beside keep.mag
      {"/case/sub/Keep.mag", false},  // no folder "sub": refused, not written into "Sub"
  };
  for (const Case& c : cases) {
    HFILE f = _lcreat((dir + c.path).c_str(), 0);
    EXPECT_EQ(f != HFILE_ERROR, c.created) << c.path;
    if (f == HFILE_ERROR) continue;
    EXPECT_EQ(_lwrite(f, "n", 1), 1u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(test::ReadBytes(dir + c.path), (test::Bytes{'n'})) << c.path;
  }
  EXPECT_EQ(test::ReadBytes(dir + "/keep.png"), (test::Bytes{1}));
  EXPECT_EQ(test::ReadBytes(dir + "/case/Sub/keep.mag"), (test::Bytes{2}));
  EXPECT_FALSE(fs::exists(dir + "/case/sub"));
  std::string resolved;
  ASSERT_TRUE(
      host::ResolvePath((dir + "/case/sub/Keep.mag").c_str(), resolved, host::PathUse::kCreate));
  EXPECT_EQ(resolved, dir + "/case/sub/Keep.mag");
}

TEST(FileIo, AttributesTellFoldersFromFiles) {
  std::string dir = test::ScratchDir("file_io_attributes");
  fs::create_directories(dir + "/Pics");
  test::WriteBytes(dir + "/Pics/a.mag", {7});
  struct Case {
    std::string path;
    DWORD attributes;
  } cases[] = {
      {dir + "/Pics", FILE_ATTRIBUTE_DIRECTORY},  {dir + "/Pics/", FILE_ATTRIBUTE_DIRECTORY},
      {dir + "/pics", FILE_ATTRIBUTE_DIRECTORY},  {dir + "/Pics/a.mag", FILE_ATTRIBUTE_NORMAL},
      {dir + "/Pics/b.mag", INVALID_FILE_ATTRIBUTES}, {"", INVALID_FILE_ATTRIBUTES},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileAttributes(c.path.c_str()), c.attributes) << c.path;
  EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(FileIo, CreatedFileReplacesTheTargetOnlyAtClose) {
  std::string dir = test::ScratchDir("file_io_create");
  std::string path = dir + "/out.mag";
  test::WriteBytes(path, {9, 9, 9});
  HFILE f = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
  EXPECT_EQ(test::ReadBytes(path), (test::Bytes{9, 9, 9}));  // old contents until close
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(test::ReadBytes(path), (test::Bytes{'a', 'b', 'c'}));
  // No temporary file is left behind.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST(FileIo, FailedWriteLeavesTheOldFileAndReportsFailure) {
  std::string dir = test::ScratchDir("file_io_fail");
  std::string path = dir + "/keep.pi";
  test::WriteBytes(path, {1, 2});
  HFILE f = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  // A file-size limit makes the second write fall short, as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &small);
  std::vector<char> data(64, 'x');
  EXPECT_EQ(_lwrite(f, data.data(), 4), 4u);
  EXPECT_LT(_lwrite(f, data.data(), 64), 64u);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(test::ReadBytes(path), (test::Bytes{1, 2}));
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);  // the temporary file is gone
  // Writing through a file opened for reading fails and is reported at close.
  HFILE r = _lopen(path.c_str(), OF_READ);
  EXPECT_EQ(_lwrite(r, "x", 1), 0u);
  EXPECT_EQ(_lclose(r), HFILE_ERROR);
}

// Only regular files are read, and opening anything else returns at once: a
// FIFO would keep the open waiting for a writer, a device give endless data.
TEST(FileIo, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  std::string dir = test::ScratchDir("file_io_special");
  std::string fifo = dir + "/pipe.mag";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int mode;
  } cases[] = {{fifo, OF_READ}, {fifo, OF_READWRITE}, {fifo, OF_WRITE}, {"/dev/zero", OF_READ},
               {"/dev/null", OF_WRITE}, {dir, OF_READ}};
  pid_t pid = fork();
  if (pid == 0) {
    alarm(30);  // a hung open fails the test instead of stopping it
    for (const Case& c : cases)
      if (_lopen(c.path.c_str(), c.mode) != HFILE_ERROR) _exit(1);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "an open hung" : "an open succeeded");
}
