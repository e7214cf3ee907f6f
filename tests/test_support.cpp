/*
 * Supplies tests with folders, files, memory blocks and built BMP data, and runs code under
 * conditions that must not stay with the test process. AsNormalUser, PeakGrowthKb and
 * InOwnFileSystem fork: the child changes its own state, runs the body and ends with _exit, and
 * the parent learns the outcome only from an exit status or a pipe. A gtest expectation that fails
 * inside such a body is therefore not recorded in the parent; the returned bool has to carry it.
 * UnderFileSizeLimit stays in the calling process and so has to undo its changes.
 */
#include "test_support.h"

#include "kernel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {

std::string ScratchDir(const std::string& name) {
  // CTest runs tests in parallel: each test gets folders of its own.
  std::filesystem::path dir = std::filesystem::path(KOVA_TEST_TMP);
  // Outside a running test there is no test info, and the folder then lies directly under
  // KOVA_TEST_TMP.
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    dir /= std::string(info->test_suite_name()) + "." + info->name();
  dir /= name;
  std::error_code ec;
  // Leftovers of an earlier run go first, so asking twice for one name in a test empties the first
  // folder. An error here is ignored, while create_directories throws.
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool CorpusPresent() { return std::filesystem::is_directory(KOVA_CORPUS_DIR); }

std::string CorpusFile(const std::string& name) {
  std::string path = std::string(KOVA_CORPUS_DIR) + "/" + name;
  EXPECT_TRUE(std::filesystem::exists(path)) << "corpus file missing: " << path;
  return path;
}

uint16_t GlobalBlock(const Bytes& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  // An empty vector may have a null data pointer, so nothing is copied for it. A failed allocation
  // comes back as 0.
  if (h && !bytes.empty()) {
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

Bytes BlockBytes(uint16_t block) {
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(block));
  if (!p) return {};
  Bytes out(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

std::string Numbered(const char* prefix, long number, const char* suffix) {
  std::string text = prefix;
  text.append(std::to_string(number)).append(suffix);
  return text;
}

void PutLE16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLE32(Bytes& b, uint32_t v) {
  PutLE16(b, static_cast<uint16_t>(v));
  PutLE16(b, static_cast<uint16_t>(v >> 16));
}

void PutBE16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

Bytes TrueColourBmp(int width, int height, int bits, const std::function<uint32_t(int, int)>& rgb) {
  const uint32_t pixelBytes = static_cast<uint32_t>(bits / 8);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, (15 + 3) & ~3 =
  // 16, so one zero byte follows each row.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * pixelBytes + 3) & ~3u;
  const uint32_t offset = 14 + 40 + (bits == 32 ? 12 : 0);
  Bytes b{'B', 'M'};
  PutLE32(b, offset + rowBytes * static_cast<uint32_t>(height));
  PutLE32(b, 0);
  PutLE32(b, offset);
  PutLE32(b, 40);
  PutLE32(b, static_cast<uint32_t>(width));
  // A negative height marks a BMP as stored top row first; the row order in the pixel loop below
  // has to agree with this sign.
  PutLE32(b, static_cast<uint32_t>(bits == 32 ? -height : height));
  PutLE16(b, 1);
  PutLE16(b, static_cast<uint16_t>(bits));
  PutLE32(b, bits == 32 ? 3 : 0);  // BI_BITFIELDS or BI_RGB
  for (int i = 0; i < 5; ++i) PutLE32(b, 0);
  if (bits == 32)
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu}) PutLE32(b, mask);
  for (int row = 0; row < height; ++row) {
    const int y = bits == 32 ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb(x, y);
      b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
      if (bits == 32) b.push_back(0xFF);
    }
    b.resize(b.size() + (rowBytes - static_cast<uint32_t>(width) * pixelBytes), 0);
  }
  return b;
}

bool AsNormalUser(const std::function<bool()>& body) {
  constexpr unsigned kHangGuardSeconds = 30;  // a child still running then has hung
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangGuardSeconds);
    // The group goes first: once setuid has given up root, setgid would be refused. Exit status 2
    // makes the parent return false, just as a failed body does.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by the alarm did not exit by itself, so WIFEXITED is false and a hang counts as
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// A "Vm...:" line of /proc/self/status, in KiB.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // rfind from position 0 matches only at the start of a line; atol then skips the blanks and
  // stops before the unit, so "VmRSS:   1234 kB" gives 1234.
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

bool WriteText(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  // The text must go out in a single write, as the kernel takes an id map whole; a short write
  // counts as failure.
  bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) close(fd);
  return ok;
}

// This process in a mount namespace of its own whose mounts go nowhere
// else; a user namespace first when not root, the user's ids kept in it.
bool OwnMountNamespace() {
  // Both ids are read before unshare, since in a new user namespace without a map they would read
  // as the overflow id.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const std::string id = std::to_string(uid) + " " + std::to_string(uid) + " 1";
    const std::string group = std::to_string(gid) + " " + std::to_string(gid) + " 1";
    // An unprivileged process may write gid_map only after setgroups is denied, so this order
    // matters. A map such as "1000 1000 1" maps one id to itself.
    if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", id) ||
        !WriteText("/proc/self/gid_map", group))
      return false;
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

long PeakGrowthKb(const std::function<bool()>& work, bool* ok) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    // Only the rise counts: 20000 KiB before and a peak of 26000 give 6000, even if work has freed
    // the memory by its end.
    const long before = StatusKb("VmRSS:");
    long report[2] = {work() ? 1 : 0, 0};
    report[1] = StatusKb("VmHWM:") - before;
    _exit(write(fds[1], report, sizeof report) == sizeof report ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies without reporting ends the read at once
  // instead of blocking it.
  close(fds[1]);
  long report[2] = {0, -1};
  const bool read = pid > 0 && ::read(fds[0], report, sizeof report) == sizeof report;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  *ok = read && report[0];
  return read ? report[1] : -1;
}

void UnderFileSizeLimit(unsigned long bytes, const std::function<void()>& body) {
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
  // privileges.
  small.rlim_cur = bytes;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  body();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
}

OwnFileSystem InOwnFileSystem(const char* options, const std::function<bool(const std::string&)>& body) {
  constexpr unsigned kHangGuardSeconds = 30;
  constexpr int kUnavailableStatus = 3;
  char name[] = "/tmp/kova-own-fs-XXXXXX";
  if (!mkdtemp(name)) return OwnFileSystem::kUnavailable;
  const std::string folder = name;
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangGuardSeconds);
    // "ro" is a flag of the mount; the rest goes to tmpfs as it is.
    std::string data;
    unsigned long flags = 0;
    // Each turn cuts off one option: "ro,size=4k" sets MS_RDONLY and leaves "size=4k" as data.
    for (std::string rest = options; !rest.empty();) {
      size_t comma = rest.find(',');
      std::string option = rest.substr(0, comma);
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
      if (option == "ro")
        flags |= MS_RDONLY;
      else
        data += (data.empty() ? "" : ",") + option;
    }
    if (!OwnMountNamespace() || mount("tmpfs", folder.c_str(), "tmpfs", flags, data.c_str()) != 0)
      _exit(kUnavailableStatus);
    _exit(body(folder) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The tmpfs went away with the child's mount namespace and was never visible here, so the folder
  // is empty and rmdir succeeds.
  rmdir(folder.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == kUnavailableStatus) return OwnFileSystem::kUnavailable;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? OwnFileSystem::kPassed : OwnFileSystem::kFailed;
}

}  // namespace test
