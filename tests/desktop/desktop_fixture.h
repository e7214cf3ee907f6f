// What the desktop tests share: the pictures to read, their pixels as the
// system decodes them, and running a program with a given environment.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kova_codec.h"
#include "test_support.h"

extern char** environ;

namespace desktoptest {

using Rgb = std::array<uint8_t, 3>;

// A scratch folder of this process: suite set-up runs outside any test, in
// as many processes as CTest runs the suite's tests.
inline std::string ProcessScratchDir(const std::string& name) {
  return test::ScratchDir(name + "-" + std::to_string(getpid()));
}

// A picture as the system's decoder gives it, one colour per pixel.
struct Pixels {
  int width = 0, height = 0;
  std::vector<Rgb> rgb;
  bool operator==(const Pixels&) const = default;
};

inline bool Decode(const void* data, size_t size, Pixels* out) {
  KovaImage image{};
  if (!kova_decode(data, size, KOVA_FORMAT_UNKNOWN, &image, nullptr)) return false;
  out->width = image.width;
  out->height = image.height;
  out->rgb.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < out->rgb.size(); ++i) {
    const uint8_t* c = image.palette[image.pixels[i]];
    out->rgb[i] = {c[0], c[1], c[2]};
  }
  kova_image_free(&image);
  return true;
}

inline Pixels DecodeFile(const std::string& path) {
  test::Bytes bytes = test::ReadBytes(path);
  Pixels pixels;
  Decode(bytes.data(), bytes.size(), &pixels);
  return pixels;
}

// The MAG, Pi and MKI pictures of the samples, and of the corpus when it is
// there.
inline std::vector<std::string> Pictures() {
  std::vector<std::string> files;
  for (const char* folder : {KOVA_SOURCE_DIR "/samples", KOVA_CORPUS_DIR}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::string ext = entry.path().extension().string();
      if (ext == ".mag" || ext == ".pi" || ext == ".mki") files.push_back(entry.path().string());
    }
  }
  return files;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs program with args (no shell) with the environment variables of
// extraEnvironment ("NAME=value") added or replaced; output captured.
inline RunResult Run(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnvironment = {}) {
  std::string scratch = ProcessScratchDir("run");
  std::string outPath = scratch + "/stdout", errPath = scratch + "/stderr";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnvironment)
      replaced |= entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult result;
  pid_t pid;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  test::Bytes out = test::ReadBytes(outPath), err = test::ReadBytes(errPath);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

// The program's full path when it is on PATH, else empty.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A private XDG data folder whose MIME database holds Kova's types, made
// with shared-mime-info's update-mime-database; empty when that is missing.
inline std::string PrivateMimeData() {
  const std::string update = FindProgram("update-mime-database");
  if (update.empty()) return {};
  const std::string dataHome = ProcessScratchDir("mime-data");
  std::filesystem::create_directories(dataHome + "/mime/packages");
  std::filesystem::copy_file(KOVA_SOURCE_DIR "/data/kova-mime.xml", dataHome + "/mime/packages/kova.xml");
  return Run(update, {dataHome + "/mime"}).status == 0 ? dataHome : std::string();
}

}  // namespace desktoptest
