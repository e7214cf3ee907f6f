#include "test_support.h"

#include "kernel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {

std::string ScratchDir(const std::string& name) {
  // CTest runs tests in parallel: each test gets folders of its own.
  std::filesystem::path dir = std::filesystem::path(KOVA_TEST_TMP);
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    dir /= std::string(info->test_suite_name()) + "." + info->name();
  dir /= name;
  std::error_code ec;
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

bool AsNormalUser(const std::function<bool()>& body) {
  constexpr unsigned kHangGuardSeconds = 30;  // a child still running then has hung
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kHangGuardSeconds);
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test
