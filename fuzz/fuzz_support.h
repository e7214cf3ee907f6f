// What the fuzz targets share: the per-process scratch file the loaders read
// (they take paths), the seed files a target writes for itself, a check
// that every handle a reader took was given back, the bound on the size of
// the pictures decoded, and reading a decoded picture in one call.
//
// The scratch folder goes at exit. A run that ends without exit handlers (a
// crash, a timeout, a child of -fork mode that fails) cannot remove its own:
// the next target that starts removes those of processes that are gone.
//
// A handle the platform hands out lives in a table, so a bitmap, DC, block or
// file a reader forgets is no leak that the leak sanitizer sees; the tables'
// counts of live handles, looked at after each run, show them.
//
// Every comparison in the targets' own loops is a call into the fuzzer's
// hooks, so the targets read whole buffers through memcpy (which the address
// sanitizer checks as one range) rather than byte by byte.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// Removes folder and what it holds (a folder in it too; links are removed,
// never followed).
inline void RemoveFolder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
          unlinkat(dirfd(dir), entry->d_name, 0) != 0 && errno == EISDIR)
        RemoveFolder(folder + "/" + entry->d_name);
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

// The process's scratch folder, made on first use, in /dev/shm when there
// is one, else in /tmp, with a lower-case name (the readers lower-case
// paths), and removed at exit.
inline const std::string& Scratch() {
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
  return folder;
}

// Writes the input to <scratch>/input<ext> and returns that path.
inline std::string WriteScratch(const uint8_t* data, size_t size, const char* ext) {
  std::string path = Scratch() + "/input" + ext;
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

// ---- Decoding ---------------------------------------------------------------
// A few bytes can describe a picture of tens of megapixels; decoding one
// under the sanitizers takes seconds and reaches no code a small one does
// not. Pictures larger than this (by their header) are not decoded.
constexpr int64_t kMaxPicturePixels = 64 * 1024;

inline bool SmallPicture(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}

// Whether data, read by its signature, is a picture small enough to decode;
// also when no header can be read from it (a decoder refuses it early).
inline bool DecodableSize(const uint8_t* data, size_t size) {
  int32_t w = 0, h = 0;
  return !kova_probe(data, size, KOVA_FORMAT_UNKNOWN, &w, &h, nullptr, nullptr) || SmallPicture(w, h);
}

// Reads the size bytes at p, so that a buffer shorter than its picture
// shows: in pieces copied to a sink, each checked whole by the sanitizer.
inline void Touch(const void* p, size_t size) {
  static BYTE sink[16384];
  const BYTE* from = static_cast<const BYTE*>(p);
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(size - done, sizeof sink);
    std::memcpy(sink, from + done, n);
    done += n;
  }
  volatile BYTE kept = sink[0];
  (void)kept;
}

// Makes an image with make(dc, image), reads every row of it when made so
// that a wrong stride or height shows, releases it all and checks that no
// handle was left behind.
template <typename Make>
void MakeImageOnce(Make make) {
  HDC dc = WinGCreateDC();
  DibImage image{};
  if (make(dc, &image)) Touch(image.bits, static_cast<size_t>(image.stride) * image.height);
  ReleaseDibImage(&image);
  DeleteDC(dc);
  CheckNoHandleLeak();
}

// The loading step every loader target shares: decode the input (written to
// the scratch file with ext) with load(path, dc, image) as MakeImageOnce
// does; pictures too large (by a header their signature names) are skipped.
template <typename Load>
void LoadOnce(const uint8_t* data, size_t size, const char* ext, Load load) {
  if (!DecodableSize(data, size)) return;
  const std::string path = WriteScratch(data, size, ext);
  MakeImageOnce([&](HDC dc, DibImage* image) { return load(path.c_str(), dc, image); });
}

// The in-memory decoding every loader target shares: decode the input as
// format through the C interface unless its probe reports a picture too
// large, read every pixel so that a wrong size shows, and check that the
// probe reports the same size.
inline void DecodeOnce(const uint8_t* data, size_t size, KovaFormat format) {
  int32_t w = 0, h = 0, colors = 0;
  KovaError error;
  const int probed = kova_probe(data, size, format, &w, &h, &colors, &error);
  if (probed && !SmallPicture(w, h)) return;
  KovaImage image;
  if (kova_decode(data, size, format, &image, &error)) {
    Touch(image.pixels, static_cast<size_t>(image.width) * image.height);
    if (!probed || w != image.width || h != image.height || colors != image.colors) std::abort();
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
