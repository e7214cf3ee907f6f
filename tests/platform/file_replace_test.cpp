// What a save may replace and what it leaves behind: the created files of
// the file calls, written through a temporary file that takes the target's
// place only when complete; and a file written in place for a reader that
// holds it open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel.h"
#include "kernel/file_replace.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using test::AsNormalUser;
using test::kNobody;
constexpr unsigned kHangGuardSeconds = 30;  // a child still running then has hung

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Text(const std::string& path) {
  test::Bytes b = test::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

void Put(const std::string& path, const std::string& text) {
  test::WriteBytes(path, test::Bytes(text.begin(), text.end()));
}

// Creates path with _lcreat and writes text: true when every call succeeded.
bool Save(const std::string& path, const std::string& text) {
  HFILE f = _lcreat(path.c_str(), 0);
  if (f == HFILE_ERROR) return false;
  bool written = _lwrite(f, text.data(), static_cast<UINT>(text.size())) == text.size();
  return _lclose(f) == 0 && written;
}

// A folder under /tmp owned by the user AsNormalUser writes as, so that
// the test works from a checkout other users may not enter.
class FileReplaceAsUser : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kova-replace-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    GiveToWriter(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void GiveToWriter(const std::string& path) {
    if (geteuid() == 0) {
      ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0);
    }
  }
  std::string dir;
};

}  // namespace

// Renaming over a file needs only the folder's permission; a save still
// leaves alone a file the user may not write, and keeps the mode of one it
// replaces.
TEST_F(FileReplaceAsUser, AnExistingFileIsReplacedOnlyWhenItMayBeWritten) {
  struct Case {
    mode_t mode;
    bool replaced;
  } cases[] = {{0444, false}, {0400, false}, {0644, true}, {0640, true}, {0600, true}};
  std::string path = dir + "/pic.pi";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    // The last case's file may be read-only, and only root writes into
    // that: each case starts from a new file.
    fs::remove(path);
    Put(path, "old");
    GiveToWriter(path);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(AsNormalUser([&] { return Save(path, "new"); }), c.replaced);
    EXPECT_EQ(Text(path), c.replaced ? "new" : "old");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"pic.pi"});
  }
}

TEST(FileReplace, ASymbolicLinkIsWrittenThrough) {
  std::string dir = test::ScratchDir("links");
  fs::create_directories(dir + "/elsewhere");
  Put(dir + "/real.pi", "old");
  Put(dir + "/elsewhere/far.pi", "old");
  fs::create_symlink("real.pi", dir + "/near.pi");
  fs::create_symlink(dir + "/elsewhere/far.pi", dir + "/far.pi");
  fs::create_symlink("near.pi", dir + "/chain.pi");
  fs::create_symlink("elsewhere/new.pi", dir + "/dangling.pi");
  fs::create_symlink("loop2.pi", dir + "/loop1.pi");
  fs::create_symlink("loop1.pi", dir + "/loop2.pi");
  struct Case {
    const char* link;
    const char* file;  // what the link names; null for none
  } cases[] = {{"near.pi", "real.pi"},
               {"far.pi", "elsewhere/far.pi"},
               {"chain.pi", "real.pi"},
               {"dangling.pi", "elsewhere/new.pi"},  // made where the link points
               {"loop1.pi", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::string link = dir + "/" + c.link;
    std::string target = fs::read_symlink(link).string();
    EXPECT_EQ(Save(link, c.link), c.file != nullptr);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), target);
    if (c.file) {
      EXPECT_EQ(Text(dir + "/" + c.file), c.link);
    }
  }
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"chain.pi", "dangling.pi", "elsewhere",
                                                    "far.pi", "loop1.pi", "loop2.pi", "near.pi",
                                                    "real.pi"}));
  EXPECT_EQ(Listing(dir + "/elsewhere"), (std::vector<std::string>{"far.pi", "new.pi"}));
}

// In a folder all may write to that keeps their files apart (sticky, as
// /tmp), another user's link could aim a save at any file of the writer's:
// it is not followed, as the kernel follows it for no open.
TEST(FileReplace, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  char name[] = "/tmp/kova-shared-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  std::string dir = name;
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  Put(dir + "/mine.pi", "old");
  fs::create_symlink("mine.pi", dir + "/theirs.pi");
  ASSERT_EQ(lchown((dir + "/theirs.pi").c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(Save(dir + "/theirs.pi", "new"));
  EXPECT_EQ(Text(dir + "/mine.pi"), "old");
  EXPECT_TRUE(fs::is_symlink(dir + "/theirs.pi"));
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // the same link where only its owner writes
  EXPECT_TRUE(Save(dir + "/theirs.pi", "new"));
  EXPECT_EQ(Text(dir + "/mine.pi"), "new");
  fs::remove_all(dir);
}

// A writer killed at any point leaves the old file or the new one and no
// temporary file: while it writes, its file has no name.
TEST(FileReplace, AWriterKilledWhileSavingLeavesOnlyTheOldFile) {
  std::string dir = test::ScratchDir("killed");
  std::string path = dir + "/keep.mag";
  Put(path, "old");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangGuardSeconds);
    std::string big(1 << 20, 'x');
    HFILE f = _lcreat(path.c_str(), 0);
    if (f == HFILE_ERROR || _hwrite(f, big.data(), static_cast<LONG>(big.size())) != 1 << 20)
      _exit(1);
    char done = 1;
    if (write(ready[1], &done, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1);
  close(ready[0]);
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"keep.mag"});  // mid-write
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Text(path), "old");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"keep.mag"});
  EXPECT_TRUE(Save(path, "new"));
  EXPECT_EQ(Text(path), "new");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"keep.mag"});
}

// Where a file system makes no unnamed files the temporary file is named
// ".NAME.PID@HOST.N"; a process's first save into the folder removes those
// whose process is gone, and nothing else. It reads the folder that once:
// one left later is a later process's to remove.
TEST(FileReplace, TemporaryFilesOfDeadWritersAreRemovedByTheNextWriter) {
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string hostName = host;
  auto plain = [](unsigned char c) { return std::isalnum(c) || c == '-'; };
  if (hostName.empty() || hostName.size() > 32 ||
      !std::all_of(hostName.begin(), hostName.end(), plain))
    GTEST_SKIP() << "the host name " << hostName << " is written changed into temporary names";
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  std::string deadTag = std::to_string(dead) + "@" + hostName;
  std::string dir = test::ScratchDir("stale");
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {".keep.mag." + deadTag + ".0", true},
      {".other.pi." + deadTag + ".17", true},  // any target's, in this folder
      {".keep.mag.1@" + hostName + ".0", false},  // a process that runs
      {".keep.mag." + std::to_string(dead) + "@another-host.0", false},
      {".keep.mag." + deadTag + ".x", false},
      {".keep.mag." + std::to_string(dead) + ".0", false},
      {"keep.mag." + deadTag + ".0", false},
  };
  for (const Case& c : cases) Put(dir + "/" + c.name, "stale");
  EXPECT_TRUE(Save(dir + "/keep.mag", "new"));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir + "/" + c.name), !c.removed) << c.name;
  const std::string later = dir + "/" + cases[0].name;
  Put(later, "stale");
  EXPECT_TRUE(Save(dir + "/keep.mag", "newer"));
  EXPECT_TRUE(fs::exists(later));
}

// A new file appears under its own name, complete, and under no other; one
// that replaces a file has a temporary name for the moment before the
// rename (no call replaces a name with an unnamed file).
TEST(FileReplace, ANewFileAppearsUnderItsOwnNameOnly) {
  std::string dir = test::ScratchDir("names");
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  auto namesMade = [&] {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        names.push_back(std::string(e->mask & IN_MOVED_TO ? "moved to " : "") + e->name);
        p += sizeof(inotify_event) + e->len;
      }
    return names;
  };
  ASSERT_TRUE(Save(dir + "/pic.pi", "new"));
  EXPECT_EQ(namesMade(), std::vector<std::string>{"pic.pi"});
  ASSERT_TRUE(Save(dir + "/pic.pi", "newer"));
  std::vector<std::string> names = namesMade();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind(".pic.pi.", 0), 0u) << names[0];
  EXPECT_EQ(names[1], "moved to pic.pi");
  EXPECT_EQ(Text(dir + "/pic.pi"), "newer");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"pic.pi"});
  close(watch);
}

// A file without any write bit (chmod a-w) is left alone by root too, who
// may write it: as editors do, the user makes it writable first. Root's
// rights still count for a file that has a write bit.
TEST(FileReplace, AFileWithoutAnyWriteBitIsLeftAloneByRootToo) {
  if (geteuid() != 0) GTEST_SKIP() << "root's rights (a normal user: AnExistingFileIsReplaced...)";
  std::string dir = test::ScratchDir("root");
  std::string path = dir + "/pic.mag";
  const struct {
    mode_t mode;
    bool replaced;
  } cases[] = {{0444, false}, {0400, false}, {0, false}, {0644, true}, {0464, true}, {0446, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    Put(path, "old");
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(IsWriteProtected(path), !c.replaced);
    errno = 0;
    EXPECT_EQ(Save(path, "new"), c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(Text(path), c.replaced ? "new" : "old");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"pic.mag"});
  }
}

// A save that fails says why in errno, as the host's calls do, and leaves
// the old file as it was: a full file system, a read-only one, a file size
// limit, a folder the user may not write into.
TEST(FileReplace, AFailedSaveSaysWhy) {
  const std::string big(60000, 'x');  // _lwrite takes at most 65,535 bytes
  auto fails = [&](const std::string& path, int error) {
    errno = 0;
    bool saved = Save(path, big);
    if (saved || errno != error)
      std::fprintf(stderr, "%s: saved %d, errno %d (%s)\n", path.c_str(), saved, errno,
                   std::strerror(errno));
    return !saved && errno == error;
  };
  const struct {
    const char* options;
    int error;
    bool old;  // a file to replace is there (made before the file system fills)
  } systems[] = {{"size=4k", ENOSPC, false}, {"size=8k", ENOSPC, true}, {"ro", EROFS, false}};
  for (const auto& c : systems) {
    SCOPED_TRACE(c.options);
    test::OwnFileSystem result = test::InOwnFileSystem(c.options, [&](const std::string& dir) {
      const std::string path = dir + "/pic.mag";
      if (c.old) Put(path, "old");
      return fails(path, c.error) && (!c.old || Text(path) == "old") &&
             Listing(dir) == (c.old ? std::vector<std::string>{"pic.mag"} : std::vector<std::string>{});
    });
    if (result == test::OwnFileSystem::kUnavailable) GTEST_SKIP() << "no file system of a test's own here";
    EXPECT_EQ(result, test::OwnFileSystem::kPassed);
  }

  std::string dir = test::ScratchDir("limits");
  Put(dir + "/pic.mag", "old");
  test::UnderFileSizeLimit(1024, [&] { EXPECT_TRUE(fails(dir + "/pic.mag", EFBIG)); });
  EXPECT_EQ(Text(dir + "/pic.mag"), "old");

  char name[] = "/tmp/kova-closed-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string closed = name;
  ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(closed.c_str(), kNobody, kNobody), 0);
  }
  EXPECT_TRUE(AsNormalUser([&] { return fails(closed + "/pic.mag", EACCES); }));
  fs::remove_all(closed);
}

namespace {

// Everything the file at fd holds, read through that handle from its start.
std::string ReadThrough(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

// A reader that opened the file first (as a file manager opens a
// thumbnail's output before it starts the thumbnailer) reads the new
// contents through its handle, whatever the file held before.
TEST(WriteInPlace, AReaderHoldingTheFileOpenReadsTheNewContents) {
  const std::string dir = test::ScratchDir("in-place");
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"an empty file", "", "new picture"},
      {"a longer file is cut", std::string(10000, 'o'), "short"},
      {"a shorter file grows", "ab", std::string(100000, 'n')},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/out.png";
    Put(path, c.before);
    int reader = open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteInPlace(path, c.after.data(), c.after.size(), 0600)) << c.what;
    EXPECT_EQ(ReadThrough(reader), c.after) << c.what;
    close(reader);
  }
  // A missing file is made, with the mode asked less the umask.
  const std::string made = dir + "/made.png";
  mode_t mask = umask(022);
  EXPECT_TRUE(WriteInPlace(made, "x", 1, 0660));
  umask(mask);
  EXPECT_EQ(Text(made), "x");
  EXPECT_EQ(fs::status(made).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A write that stops part-way (here at a file size limit) leaves the file
// empty, never a part that a reader could take for the whole.
TEST(WriteInPlace, AFailedWriteLeavesTheFileEmpty) {
  const std::string path = test::ScratchDir("in-place-failed") + "/out.png";
  Put(path, "the old contents");
  int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangGuardSeconds);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    std::string big(1 << 16, 'p');
    _exit(WriteInPlace(path, big.data(), big.size(), 0600) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadThrough(reader), "");
  close(reader);
}

// Only a regular file is written: a folder, a FIFO (which would wait for a
// reader) and a path in a missing folder are refused and left as they were.
TEST(WriteInPlace, WhatIsNoRegularFileIsRefused) {
  const std::string dir = test::ScratchDir("in-place-special");
  fs::create_directory(dir + "/folder");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir + "/folder", dir + "/fifo", dir + "/missing/out.png"})
    EXPECT_FALSE(WriteInPlace(path, "x", 1, 0600)) << path;
  EXPECT_TRUE(fs::is_fifo(dir + "/fifo"));
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

// Whole buffers (a dragged-out member's copy) are written the
// same way: a new file gets the mode asked for, an existing one keeps its
// own, a target that is no file stays as it is, and nothing else is left.
TEST(FileReplace, ABufferReplacesTheFileWholeOrLeavesItAlone) {
  std::string dir = test::ScratchDir("buffer");
  const std::string bytes = "PNG bytes";
  struct Case {
    const char* name;
    mode_t before;  // 0: no file; S_IFDIR: a folder
    bool written;
    mode_t after;
  } cases[] = {{"new.png", 0, true, 0600}, {"old.png", 0640, true, 0640},
               {"folder.png", S_IFDIR, false, 0}};
  mode_t umaskBefore = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name;
    if (c.before == S_IFDIR) {
      ASSERT_TRUE(fs::create_directory(path));
    } else if (c.before != 0) {
      Put(path, "old");
      ASSERT_EQ(chmod(path.c_str(), c.before), 0);
    }
    EXPECT_EQ(ReplaceFileContents(path, bytes.data(), bytes.size(), 0600), c.written);
    if (!c.written) continue;
    EXPECT_EQ(Text(path), bytes);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
  }
  umask(umaskBefore);
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"folder.png", "new.png", "old.png"}));
}
