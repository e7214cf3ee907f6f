// make_resource: turns a text picture into a C++ source file holding the
// picture's bytes, for the build to compile into the program's resources.
//
//   make_resource bmp  PICTURE SYMBOL HEADER OUT   a 4-bit BMP file image
//   make_resource argb PICTURE SYMBOL HEADER OUT   0xAARRGGBB pixels, top row first
//   make_resource icon PICTURE SIZE OUT.png        the picture as a SIZE x SIZE
//                                                  RGBA PNG, for the desktop's icons
//
// The output defines SYMBOL (unsigned char[] or uint32_t[]) after including
// HEADER, which declares it with its size: a picture of another size does
// not compile.
//
// A picture file, line by line:
//   # ...                 a comment; blank lines are skipped too
//   colour C RRGGBB       one per colour in index order; C is the character
//   colour C AARRGGBB     naming it in the rows (6 digits: opaque)
//   cells N W H           N cells of W x H pixels, laid side by side
//   then N * H rows of W characters: the rows of cell 0, of cell 1, ...
//
// The BMP file image (bmp: exactly 16 colours):
//   +0   BITMAPFILEHEADER  14  "BM", file size, 0, offset of the pixels
//   +14  BITMAPINFOHEADER  40  width, height > 0 (bottom-up), 1 plane, 4 bits
//   +54  colour table      64  16 x (blue, green, red, 0)
//   +118 pixels                rows bottom first, 2 pixels a byte (high
//                              nibble left), each row padded to 4 bytes
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kBmpColours = 16;
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

struct Picture {
  std::string names;             // character of colour i at names[i]
  std::vector<uint32_t> colours;  // 0xAARRGGBB
  int width = 0;                 // of the whole picture (cells side by side)
  int height = 0;
  std::vector<uint8_t> pixels;   // colour indexes, top row first
};

int Fail(const char* path, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: %s\n", path, line, what);
  return 0;
}

int ParseColour(const std::string& hex, uint32_t* colour) {
  if (hex.size() != 6 && hex.size() != 8) return 0;
  if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return 0;
  *colour = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  if (hex.size() == 6) *colour |= 0xFF000000u;
  return 1;
}

int ReadPicture(const char* path, Picture* picture) {
  std::ifstream in(path);
  if (!in) return Fail(path, 0, "cannot open");
  int cells = 0, cellWidth = 0, cellHeight = 0, rows = 0;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    if (text.rfind("colour ", 0) == 0) {
      char name = 0;
      char hex[16] = {};
      uint32_t colour = 0;
      if (std::sscanf(text.c_str(), "colour %c %15s", &name, hex) != 2 || name == '#' ||
          !ParseColour(hex, &colour))
        return Fail(path, line, "bad colour line");
      if (picture->names.find(name) != std::string::npos) return Fail(path, line, "colour named twice");
      picture->names += name;
      picture->colours.push_back(colour);
    } else if (text.rfind("cells ", 0) == 0) {
      if (std::sscanf(text.c_str(), "cells %d %d %d", &cells, &cellWidth, &cellHeight) != 3 ||
          cells < 1 || cellWidth < 1 || cellHeight < 1 || cells > 4096 || cellWidth > 4096 ||
          cells * cellWidth > 4096 || cellHeight > 4096)
        return Fail(path, line, "bad cells line");
      picture->width = cells * cellWidth;
      picture->height = cellHeight;
      picture->pixels.assign(static_cast<size_t>(picture->width) * cellHeight, 0);
    } else {
      if (cells == 0) return Fail(path, line, "pixel row before the cells line");
      if (rows == cells * cellHeight) return Fail(path, line, "too many rows");
      if (static_cast<int>(text.size()) != cellWidth) return Fail(path, line, "row of the wrong width");
      int cell = rows / cellHeight, y = rows % cellHeight;
      for (int x = 0; x < cellWidth; ++x) {
        size_t index = picture->names.find(text[x]);
        if (index == std::string::npos) return Fail(path, line, "unknown colour character");
        picture->pixels[static_cast<size_t>(y) * picture->width + cell * cellWidth + x] =
            static_cast<uint8_t>(index);
      }
      ++rows;
    }
  }
  if (cells == 0 || rows != cells * cellHeight) return Fail(path, 0, "rows missing");
  return 1;
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> BmpFile(const Picture& picture) {
  uint32_t rowBytes = ((picture.width + 1) / 2 + 3) / 4 * 4;
  uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * kBmpColours;
  uint32_t imageSize = rowBytes * picture.height;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLE(out, offset + imageSize, 4);
  PutLE(out, 0, 4);  // reserved
  PutLE(out, offset, 4);
  PutLE(out, kInfoHeaderSize, 4);
  PutLE(out, picture.width, 4);
  PutLE(out, picture.height, 4);
  PutLE(out, 1, 2);  // planes
  PutLE(out, 4, 2);  // bits per pixel
  PutLE(out, 0, 4);  // BI_RGB
  PutLE(out, imageSize, 4);
  PutLE(out, 0, 4);  // resolution
  PutLE(out, 0, 4);
  PutLE(out, kBmpColours, 4);
  PutLE(out, 0, 4);  // all colours important
  for (uint32_t colour : picture.colours) {
    out.push_back(static_cast<uint8_t>(colour));
    out.push_back(static_cast<uint8_t>(colour >> 8));
    out.push_back(static_cast<uint8_t>(colour >> 16));
    out.push_back(0);
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < picture.width; ++x)
      row[x / 2] |= picture.pixels[static_cast<size_t>(y) * picture.width + x] << (x % 2 ? 0 : 4);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The picture (of cell 0, square) at size x size, RGBA: first enlarged by
// the whole factor that reaches size, pixel for pixel, so the pixel art stays
// sharp; then, when that overshoots (48 from 32), each output pixel is the
// area-weighted mean of what it covers, with alpha-weighted colour.
std::vector<uint8_t> IconPixels(const Picture& picture, int size) {
  const int side = picture.height;
  const int factor = (size + side - 1) / side;
  const int big = side * factor;
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  // Output pixel o covers [o * big, (o + 1) * big) of the enlarged picture
  // scaled by size; enlarged pixel i covers [i * size, (i + 1) * size).
  auto overlap = [&](int o, int i) {
    int low = std::max(o * big, i * size), high = std::min((o + 1) * big, (i + 1) * size);
    return high > low ? high - low : 0;
  };
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      double sum[4] = {}, weights = 0;
      for (int iy = oy * big / size; iy < big && iy * size < (oy + 1) * big; ++iy)
        for (int ix = ox * big / size; ix < big && ix * size < (ox + 1) * big; ++ix) {
          double w = double(overlap(oy, iy)) * overlap(ox, ix);
          uint32_t c = picture.colours[picture.pixels[static_cast<size_t>(iy / factor) *
                                                          picture.width + ix / factor]];
          double alpha = (c >> 24) / 255.0;
          sum[0] += w * alpha * ((c >> 16) & 0xFF);
          sum[1] += w * alpha * ((c >> 8) & 0xFF);
          sum[2] += w * alpha * (c & 0xFF);
          sum[3] += w * alpha;
          weights += w;
        }
      uint8_t* p = &out[(static_cast<size_t>(oy) * size + ox) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(sum[3] > 0 ? sum[k] / sum[3] + 0.5 : 0);
      p[3] = static_cast<uint8_t>(255 * sum[3] / weights + 0.5);
    }
  return out;
}

int WriteIcon(const Picture& picture, const char* sizeText, const char* outPath) {
  char* end = nullptr;
  long size = std::strtol(sizeText, &end, 10);
  if (*end || size < 1 || size > 1024 || picture.width != picture.height) {
    std::fprintf(stderr, "make_resource: an icon is one square cell, SIZE 1..1024\n");
    return 1;
  }
  std::vector<uint8_t> pixels = IconPixels(picture, static_cast<int>(size));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, outPath, 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", outPath, image.message);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "icon") == 0) {
    Picture picture;
    if (!ReadPicture(argv[2], &picture)) return 1;
    return WriteIcon(picture, argv[3], argv[4]);
  }
  if (argc != 6 || (std::strcmp(argv[1], "bmp") != 0 && std::strcmp(argv[1], "argb") != 0)) {
    std::fprintf(stderr, "usage: make_resource bmp|argb PICTURE SYMBOL HEADER OUT\n"
                         "       make_resource icon PICTURE SIZE OUT.png\n");
    return 2;
  }
  bool bmp = std::strcmp(argv[1], "bmp") == 0;
  Picture picture;
  if (!ReadPicture(argv[2], &picture)) return 1;
  if (bmp && picture.colours.size() != kBmpColours) {
    Fail(argv[2], 0, "a BMP needs 16 colours");
    return 1;
  }

  std::string text = "// Made by make_resource from " + std::string(argv[2]) + "; do not edit.\n";
  text += "#include \"" + std::string(argv[4]) + "\"\n\n";
  char item[32];
  if (bmp) {
    std::vector<uint8_t> bytes = BmpFile(picture);
    text += "extern const unsigned char " + std::string(argv[3]) + "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::snprintf(item, sizeof item, "%s0x%02x,", i % 16 ? " " : "\n    ", bytes[i]);
      text += item;
    }
  } else {
    text += "extern const uint32_t " + std::string(argv[3]) + "[] = {";
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      std::snprintf(item, sizeof item, "%s0x%08xu,", i % 8 ? " " : "\n    ",
                    static_cast<unsigned>(picture.colours[picture.pixels[i]]));
      text += item;
    }
  }
  text += "\n};\n";
  std::ofstream out(argv[5], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", argv[5]);
    return 1;
  }
  return 0;
}
