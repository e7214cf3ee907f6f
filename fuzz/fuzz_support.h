// What the fuzz targets share: the per-process scratch file the loaders read
// (they take paths), the seed files a target writes for itself, and a check
// that every handle a reader took was given back.
//
// The scratch folder goes at exit. A run that ends without exit handlers (a
// crash, a timeout, a child of -fork mode that fails) cannot remove its own:
// the next target that starts removes those of processes that are gone.
//
// A handle the platform hands out lives in a table, so a bitmap, DC, block or
// file a reader forgets is no leak that the leak sanitizer sees. The tables
// reuse freed slots, though: as long as every run gives back what it took,
// the slot numbers stay small; each forgotten handle holds its slot for good.
// Probing a few fresh handles of every kind after each run shows the growth.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dib_image.h"
#include "gdi.h"
#include "kernel.h"
#include "kernel/live_handles.h"
#include "kova_codec.h"

namespace fuzz {

// A reader holds a handful of handles of one kind at a time (and gdi its
// stock objects); more than this means handles were left behind.
constexpr size_t kMaxQuietHandles = 64;

inline std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

constexpr const char* kScratchPrefix = "kova-fuzz-";  // followed by the process id

// Removes folder and the files in it.
inline void RemoveFolder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        unlinkat(dirfd(dir), entry->d_name, 0);
    closedir(dir);
  }
  rmdir(folder.c_str());
}

inline void RemoveScratch() {
  if (!ScratchFolder().empty()) RemoveFolder(ScratchFolder());
}

// Removes the scratch folders in base of this user's targets that are gone.
inline void RemoveStaleScratch(const std::string& base) {
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  const size_t prefix = std::strlen(kScratchPrefix);
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, kScratchPrefix, prefix) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(entry->d_name + prefix, &end, 10);
    struct stat st;
    if (pid <= 0 || *end || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH ||
        fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    RemoveFolder(base + "/" + entry->d_name);
  }
  closedir(dir);
}

// Writes the input to <scratch>/input<ext> and returns that path. The scratch
// folder is made on first use, in /dev/shm when there is one, else in /tmp,
// with a lower-case name (the readers lower-case paths), and removed at exit.
inline std::string WriteScratch(const uint8_t* data, size_t size, const char* ext) {
  std::string& folder = ScratchFolder();
  if (folder.empty()) {
    struct stat st;
    const char* base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    RemoveStaleScratch(base);
    folder = std::string(base) + "/" + kScratchPrefix + std::to_string(getpid());
    if (mkdir(folder.c_str(), 0700) != 0 && access(folder.c_str(), W_OK) != 0) {
      perror(folder.c_str());
      std::abort();
    }
    std::atexit(RemoveScratch);
  }
  std::string path = folder + "/input" + ext;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    perror(path.c_str());
    std::abort();
  }
  return path;
}

inline void ReportLeak(const char* kind, unsigned count) {
  std::fprintf(stderr, "==%d== ERROR: %s handles left behind (%u of them)\n",
               static_cast<int>(getpid()), kind, count);
  std::abort();
}

// Aborts (a finding for libFuzzer) when handles of any kind pile up.
inline void CheckNoHandleLeak() {
  const struct {
    const char* kind;
    size_t count;
  } tables[] = {{"global memory", LiveGlobalBlockCount()},
                {"GDI object", LiveGdiObjectCount()},
                {"device context", LiveDcCount()},
                {"file", LiveFileCount()}};
  for (const auto& t : tables)
    if (t.count > kMaxQuietHandles) ReportLeak(t.kind, static_cast<unsigned>(t.count));
}

// ---- Seeds ------------------------------------------------------------------
// Run with KOVA_FUZZ_SEEDS=<folder>, a target writes its seed files there
// (made with the system's own encoders) and exits instead of fuzzing.
inline const char* SeedFolder() { return std::getenv("KOVA_FUZZ_SEEDS"); }

// A small 16-colour picture with flat areas, stripes and a dithered ramp, so
// that the encoders use copies, colour runs and literal units. width must be
// a multiple of 8 for MAG.
inline HBITMAP DrawSeedPicture(HDC dc, DibImage* image, int width, int height, int colors) {
  for (int i = 0; i < 256; ++i)
    image->colors[i] = {static_cast<BYTE>(i * 17), static_cast<BYTE>(255 - i * 9), static_cast<BYTE>(i * 5), 0};
  if (!CreateDibImage(dc, image, width, height, 0)) return 0;
  image->header.biClrImportant = colors;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = y < height / 3 ? 1 : x < width / 2 ? (x * 4 + y) % colors : ((x ^ y) * 7) % colors;
      image->bits[y * image->stride + x] = static_cast<BYTE>(v);
    }
  return image->bitmap;
}

inline void WriteSeed(const std::string& name, const void* data, size_t size) {
  std::string path = std::string(SeedFolder()) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    perror(path.c_str());
    std::exit(1);
  }
}

// The loading step every loader target shares: decode the input (written to
// the scratch file with ext) with load(path, dc, image), touch every row of
// a decoded image so that a wrong stride or height shows, release it all and
// check that no handle was left behind.
template <typename Load>
void LoadOnce(const uint8_t* data, size_t size, const char* ext, Load load) {
  std::string path = WriteScratch(data, size, ext);
  HDC dc = WinGCreateDC();
  DibImage image{};
  if (load(path.c_str(), dc, &image)) {
    volatile BYTE sink = 0;
    for (int32_t y = 0; y < image.height; ++y)
      sink = sink + image.bits[y * image.stride + image.stride - 1];
  }
  ReleaseDibImage(&image);
  DeleteDC(dc);
  CheckNoHandleLeak();
}

// The in-memory decoding every loader target shares: decode the input as
// format through the C interface, touch every pixel so that a wrong size
// shows, and check that the probe reports the same size.
inline void DecodeOnce(const uint8_t* data, size_t size, KovaFormat format) {
  KovaImage image;
  KovaError error;
  if (kova_decode(data, size, format, &image, &error)) {
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i)
      sink = sink + image.pixels[i];
    int32_t w = 0, h = 0, colors = 0;
    if (!kova_probe(data, size, format, &w, &h, &colors, &error) || w != image.width ||
        h != image.height || colors != image.colors)
      std::abort();
  }
  kova_image_free(&image);
}

// LLVMFuzzerInitialize of every target: with KOVA_FUZZ_SEEDS set, write the
// target's seeds there and stop.
inline int InitializeOrWriteSeeds(void (*writeSeeds)()) {
  if (SeedFolder()) {
    writeSeeds();
    std::exit(0);
  }
  return 0;
}

}  // namespace fuzz
