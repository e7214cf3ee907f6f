// What the tools' tests share: a WinG DC, drawn test images, running a
// program with its output captured, and CP932 names.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dib_image.h"
#include "host.h"
#include "test_support.h"

extern char** environ;

namespace tooltest {

struct Dc {
  HDC dc = WinGCreateDC();
  ~Dc() { DeleteDC(dc); }
};

// An image whose pixel (x, y) is pixel(x, y), with 256 distinct colours.
inline bool MakeImage(HDC dc, int width, int height, const std::function<BYTE(int, int)>& pixel,
                      DibImage* image, DWORD colorCount = 16) {
  for (int i = 0; i < 256; ++i)
    image->colors[i] = RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i),
                               static_cast<BYTE>(i * 3 + 1), 0};
  if (!CreateDibImage(dc, image, width, height, 0)) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->bits[y * image->stride + x] = pixel(x, y);
  image->header.biClrImportant = colorCount;
  return true;
}

// A 16-colour pattern with runs, repeats and noise, so the encoders use
// copies as well as new data.
inline BYTE Pattern(int x, int y) {
  return static_cast<BYTE>(((x / 8 + y / 5) % 3 == 0 ? (x * y) >> 3 : (x / 4 + y)) & 15);
}

// Narrow literals of the tests are CP932, as the system's; UTF-8 text (what
// the programs print and take) comes from u8 literals.
inline std::string Utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

inline std::string ReadText(const std::string& path) {
  test::Bytes b = test::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// The colour of pixel (x, y) of a true-colour fixture: red, green, blue,
// alpha.
using RgbaPixel = std::function<void(int x, int y, BYTE rgba[4])>;

// A w x h PNG of 8-bit red, green, blue and (withAlpha) alpha.
inline test::Bytes TrueColourPng(int w, int h, bool withAlpha, const RgbaPixel& pixel) {
  test::Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* bytes = static_cast<test::Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  std::vector<BYTE> row(static_cast<size_t>(w) * channels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      BYTE rgba[4] = {0, 0, 0, 255};
      pixel(x, y, rgba);
      std::memcpy(&row[static_cast<size_t>(x) * channels], rgba, channels);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A PNG file read as rows of red, green, blue (libpng's simplified reader);
// empty when it cannot be read.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
inline Png ReadRgbPng(const std::string& path) {
  Png out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Png{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// Runs program with args (no shell), stdout and stderr captured in files.
inline RunResult Run(const std::string& program, const std::vector<std::string>& args,
                     const std::string& scratch) {
  std::string outPath = scratch + "/.stdout", errPath = scratch + "/.stderr";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  RunResult result;
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

}  // namespace tooltest
