// kova_bench: how fast the codecs decode and encode, in bytes of pixels per
// second, beside memcpy of the same number of bytes and libpng decoding the
// same picture stored as an 8-bit indexed PNG (in memory). The table printed
// after the run gives every figure also as those two ratios.
//
// Pictures: four made in memory, 640 x 400 (a drawn one with flat areas and
// gradients, and one of noise, each in 16 and in 256 colours), plus every
// .mag, .pi and .bmp file of the bundled samples and of the corpus of real
// pictures when they are present (or of folders named on the command line).
// The made pictures are written with the system's encoders (MAG 16 colours,
// Pi) and as BMP into a scratch folder and decoded from there; the OS cache
// keeps the files hot. The system writes no 256-colour MAG, so a small
// writer below makes one with the two simplest copy positions. Every file
// is also decoded from its bytes held in memory, as libpng is.
//
//   build/bin/kova_bench [--benchmark_filter=...] [picture folder ...]
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bmp_decoder.h"
#include "colour_quantiser.h"
#include "dib_exchange.h"
#include "dib_image.h"
#include "mag_decoder.h"
#include "mag_encoder.h"
#include "pi_decoder.h"
#include "pi_encoder.h"
#include "plugin_decode.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr const char* kIdText = "MAKI02  KOVA bench";

using Bytes = std::vector<BYTE>;

struct Picture {
  std::string name;
  DibImage image{};  // its pixels and colours
  int colors = 0;    // 16 or 256
  Bytes png;         // the same picture as an 8-bit indexed PNG
  size_t PixelBytes() const { return static_cast<size_t>(image.width) * image.height; }
};

HDC dc;
std::string scratch;
std::vector<std::unique_ptr<Picture>> pictures;

bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// ---- Pictures made in memory --------------------------------------------------
// An xorshift generator, so every run sees the same noise.
uint32_t NextRandom(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// 4 x 4 ordered dither: level v (0 ... 16 x steps) between neighbouring colours.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A picture as a drawing program makes one: a sky of dithered (16 colours)
// or smooth (256 colours) gradients, flat ground, flat rectangles and discs,
// and a band of thin stripes.
BYTE DrawnPixel(int x, int y, int colors) {
  auto inDisc = [&](int cx, int cy, int r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
  if (inDisc(480, 110, 60)) return colors == 16 ? 14 : 250;
  if (x >= 60 && x < 260 && y >= 180 && y < 330) return colors == 16 ? 4 : 80;
  if (inDisc(160, 255, 40)) return colors == 16 ? 12 : 200;
  if (y >= 350 && y < 380) return ((x / 3 + y) % 4 == 0) ? 0 : (colors == 16 ? 6 : 120);
  if (y < 160) {
    if (colors == 16) {
      int level = y * 16 * 7 / 160;  // colours 8 ... 15, 16 dither steps each
      return static_cast<BYTE>(8 + level / 16 + ((level % 16) > kBayer[y & 3][x & 3] ? 1 : 0));
    }
    return static_cast<BYTE>(128 + (y * 64) / 160 + (x * 32) / kWidth);
  }
  return colors == 16 ? 2 : 40;
}

void SetPalette(DibImage* image, int colors) {
  for (int i = 0; i < 256; ++i) {
    int v = colors == 16 ? i * 17 : i;
    image->colors[i] = {static_cast<BYTE>(v), static_cast<BYTE>((v * 7) & 255), static_cast<BYTE>(255 - v), 0};
  }
}

bool MakePicture(Picture* p, int colors, bool noise) {
  SetPalette(&p->image, colors);
  if (!CreateDibImage(dc, &p->image, kWidth, kHeight, 0)) return false;
  p->image.header.biClrImportant = colors;
  p->colors = colors;
  uint32_t seed = 0x9E3779B9u;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      p->image.bits[y * p->image.stride + x] =
          noise ? static_cast<BYTE>(NextRandom(seed) % colors) : DrawnPixel(x, y, colors);
  return true;
}

// 16-colour pictures as error diffusion makes them (what `kovaconv --dither`
// writes, what scanned art becomes): a true-colour plasma of overlapping
// waves, or a smooth ramp under strong grain, reduced to 16 colours by the
// system's quantiser with Floyd-Steinberg dithering. Pi's hardest pictures:
// hardly a copy, colour runs nearly everywhere.
bool MakeDitheredPicture(Picture* p, bool grain) {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  uint32_t seed = 0x2545F491u;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* px = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      for (int c = 0; c < 3; ++c) {
        double v;
        if (grain) {
          const int offset = static_cast<int>(NextRandom(seed) % 97) - 48;
          v = (x * 255.0 / kWidth + y * 255.0 / kHeight) / 2 + (c - 1) * 40 + offset;
        } else {
          v = 128 + 42 * (std::sin(x / (16.0 + 5 * c)) + std::sin(y / (23.0 - 3 * c)) +
                          std::sin((x + y) / (37.0 + 4 * c) + std::sqrt(x * x + y * y) / 29.0));
        }
        px[c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    }
  if (!CreateDibImage(dc, &p->image, kWidth, kHeight, 0)) return false;
  uint8_t palette[256][3] = {};
  const TrueColourPicture picture{rgb.data(), 3 * kWidth, kWidth, kHeight};
  if (!QuantiseColours(picture, 16, true, palette, p->image.bits, p->image.stride)) return false;
  for (int i = 0; i < 256; ++i) p->image.colors[i] = {palette[i][2], palette[i][1], palette[i][0], 0};
  p->image.header.biClrImportant = 16;
  p->colors = 16;
  return true;
}

// ---- Files --------------------------------------------------------------------
void PutLE(Bytes& b, DWORD v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A 256-colour MAG (units of 2 pixels): a unit equal to the one above gets
// flag 4, else one equal to the unit on its left flag 1, else it is literal.
Bytes Mag256(const DibImage& image) {
  const int width = image.width, height = image.height, units = width / 2, flagRow = units / 2;
  auto unit = [&](int x, int y) {
    const BYTE* p = image.bits + y * image.stride + 2 * x;
    return p[0] | p[1] << 8;
  };
  Bytes flags(static_cast<size_t>(flagRow) * height), pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < units; ++x) {
      int flag = y > 0 && unit(x, y) == unit(x, y - 1) ? 4 : x > 0 && unit(x, y) == unit(x - 1, y) ? 1 : 0;
      flags[y * flagRow + x / 2] |= static_cast<BYTE>(flag << (x % 2 ? 0 : 4));
      if (!flag) pixels.insert(pixels.end(), {BYTE(unit(x, y)), BYTE(unit(x, y) >> 8)});
    }
  for (size_t i = flags.size(); i-- > static_cast<size_t>(flagRow);) flags[i] ^= flags[i - flagRow];
  Bytes flagA((flags.size() + 7) / 8), flagB;
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) {
      flagA[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
      flagB.push_back(flags[i]);
    }
  if (flagB.size() % 2) flagB.push_back(0);

  Bytes f(32, ' ');  // the identification text, padded
  std::memcpy(f.data(), kIdText, std::strlen(kIdText));
  f.push_back(0x1A);
  const DWORD aFlgOff = 32 + 3 * 256, bFlgOff = aFlgOff + static_cast<DWORD>(flagA.size());
  const DWORD pixelOff = bFlgOff + static_cast<DWORD>(flagB.size());
  f.insert(f.end(), {0, 0, 0, 0x80});  // screen mode: 256 colours
  PutLE(f, 0, 4);                      // display left, top
  PutLE(f, width - 1, 2);
  PutLE(f, height - 1, 2);
  for (DWORD v : {aFlgOff, bFlgOff, static_cast<DWORD>(flagB.size()), pixelOff, static_cast<DWORD>(pixels.size())})
    PutLE(f, v, 4);
  for (int i = 0; i < 256; ++i) f.insert(f.end(), {image.colors[i].rgbGreen, image.colors[i].rgbRed, image.colors[i].rgbBlue});
  for (const Bytes* part : {&flagA, &flagB, &pixels}) f.insert(f.end(), part->begin(), part->end());
  return f;
}

bool WriteBmp(const std::string& path, const DibImage& image) {
  HGLOBAL block = BuildClipboardDib(&image, 0, 0, image.width - 1, image.height - 1);
  if (!block) return false;
  const DWORD size = GlobalSize(block);
  BITMAPFILEHEADER fh{kBitmapFileType, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + size), 0, 0,
                      static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 1024)};
  Bytes file(sizeof fh);
  std::memcpy(file.data(), &fh, sizeof fh);
  const BYTE* dib = static_cast<const BYTE*>(GlobalLock(block));
  file.insert(file.end(), dib, dib + size);
  GlobalUnlock(block);
  GlobalFree(block);
  return WriteFile(path, file.data(), file.size());
}

// ---- libpng ---------------------------------------------------------------------
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void PngFlush(png_structp) {}

Bytes EncodePng(const DibImage& image, int colors) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < colors; ++i)
    palette[i] = {image.colors[i].rgbRed, image.colors[i].rgbGreen, image.colors[i].rgbBlue};
  png_set_PLTE(png, info, palette, colors);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.bits + y * image.stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct PngSource {
  const BYTE* data;
  size_t left;
};

void PngRead(png_structp png, png_bytep data, png_size_t size) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (size > src->left) png_error(png, "truncated");
  std::memcpy(data, src->data, size);
  src->data += size;
  src->left -= size;
}

// Decodes the PNG's indexes into rows (width x height bytes). 1 on success.
int DecodePng(const Bytes& file, BYTE* out, png_bytep* rows) {
  PngSource src{file.data(), file.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out + static_cast<size_t>(y) * width;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 1;
}

// ---- Benchmarks -------------------------------------------------------------------
using Loader = int (*)(const char*, HDC, DibImage*, ImageError*);

void BenchMemcpy(benchmark::State& state, size_t bytes) {
  Bytes from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BenchSaveMag(benchmark::State& state, const Picture* p, std::string path) {
  for (auto _ : state)
    if (!SaveMag(path.c_str(), dc, &p->image, kIdText, "")) {
      state.SkipWithError("SaveMag failed");
      break;
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p->PixelBytes()));
}

void BenchSavePi(benchmark::State& state, const Picture* p, std::string path) {
  const char* comment = nullptr;
  for (auto _ : state)
    if (!SavePi(&comment, p->image.bits, &p->image, path.c_str())) {
      state.SkipWithError("SavePi failed");
      break;
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p->PixelBytes()));
}

// What each benchmark measured, for the ratio table: its operation, its
// picture and the bytes per second of its runs.
struct Figure {
  std::string operation, picture;
  double bytesPerSecond = 0;
};
std::map<std::string, Figure> figures;
std::vector<std::string> order;

void Register(const std::string& operation, const std::string& picture,
              std::function<void(benchmark::State&)> body) {
  std::string name = operation + "/" + picture;
  if (figures.count(name)) return;
  figures[name] = {operation, picture, 0};
  order.push_back(name);
  benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& s) { body(s); })
      ->Unit(benchmark::kMicrosecond);
}

// ---- Interleaved mode ---------------------------------------------------------
// One call of one codec on one picture; every call the repeated mode times
// once per benchmark is also one of these.
struct Call {
  std::string picture, operation;
  std::function<bool()> run;
};
std::vector<Call> calls;

bool LoadOnce(Loader load, const std::string& path) {
  DibImage image{};
  if (!load(path.c_str(), dc, &image, nullptr)) return false;
  benchmark::DoNotOptimize(image.bits);
  ReleaseDibImage(&image);
  return true;
}

int IgnoreBand(int, int, int, int, int, char* data) {
  benchmark::DoNotOptimize(data);
  return 0;
}

// The plug-in path: the thumbnail decode the filer asks a plug-in for.
bool PluginOnce(PluginFormat format, const std::string& path) {
  return DecodeImageFile(format, 0, path.c_str(), kDecodeImage, reinterpret_cast<void*>(IgnoreBand)) == 0;
}

bool PngOnce(const Picture* p, BYTE* out, png_bytep* rows) { return DecodePng(p->png, out, rows) == 1; }

// ---- In-memory decoding ---------------------------------------------------------
// What the loaders do without reading the file: the file's bytes are held in
// memory and decoded into a new DibImage (the loader's target), or into one
// plain buffer of width x height bytes made once, as libpng's is.
using BytesDecoder = int (*)(const BYTE*, size_t, PictureFacts*, const PixelTarget&, ImageError*);

struct MemoryFile {
  Bytes file;
  BytesDecoder decode;
  int unusedColour;  // the loader's target settings
  bool wholeRows;
  Bytes buffer;      // the plain buffer
};

bool DibOnce(MemoryFile* m) {
  DibImage image{};
  PictureFacts facts;
  DibImageTarget target{dc, &image, m->unusedColour, m->wholeRows};
  const int ok = m->decode(m->file.data(), m->file.size(), &facts, ToPixelTarget(&target), nullptr);
  benchmark::DoNotOptimize(image.bits);
  if (target.created) ReleaseDibImage(&image);
  return ok == 1;
}

BYTE* BufferRows(void* context, const PictureFacts& facts, ptrdiff_t* stride) {
  auto* buffer = static_cast<Bytes*>(context);
  const size_t bytes = static_cast<size_t>(facts.image.width) * static_cast<size_t>(facts.image.height);
  if (buffer->size() < bytes) return nullptr;
  *stride = facts.image.width;
  return buffer->data();
}

bool BufferOnce(MemoryFile* m) {
  PictureFacts facts;
  const int ok = m->decode(m->file.data(), m->file.size(), &facts, {BufferRows, &m->buffer}, nullptr);
  benchmark::DoNotOptimize(m->buffer.data());
  return ok == 1;
}

// The expanded flags and pixel data of a MAG file held in memory, for the
// unit decoders alone.
struct MagUnits {
  bool colors256 = false;
  DWORD rows = 0, unitsPerRow = 0;
  Bytes flags, pixels, out;
};

Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    BYTE block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
  }
  return bytes;
}

std::shared_ptr<MagUnits> MagUnitsOf(const std::string& path) {
  MagHeader h;
  if (!LoadMagHeader(path.c_str(), &h, nullptr, nullptr, 0)) return nullptr;
  const Bytes file = ReadFile(path);
  auto u = std::make_shared<MagUnits>();
  u->colors256 = (h.screenMode & kScreenMode256) != 0;
  const DWORD align = u->colors256 ? 4 : 8;
  const DWORD width = (h.displayRight & ~(align - 1)) + align - (h.displayLeft & ~(align - 1));
  u->rows = static_cast<DWORD>(h.displayBottom - h.displayTop) + 1;
  u->unitsPerRow = width / (u->colors256 ? 2 : 4);
  if (h.bFlgOff < h.aFlgOff || h.bFlgOff + h.bFlgSize > file.size() || h.pixelOff + h.pixelSize > file.size())
    return nullptr;
  u->flags.resize(static_cast<size_t>(u->unitsPerRow / 2) * u->rows);
  if (!ExpandMagFlags(file.data() + h.bFlgOff, h.bFlgSize, file.data() + h.aFlgOff, h.bFlgOff - h.aFlgOff,
                      u->flags.data(), u->rows, u->unitsPerRow))
    return nullptr;
  u->pixels.assign(file.begin() + h.pixelOff, file.begin() + h.pixelOff + h.pixelSize);
  u->out.resize(static_cast<size_t>(width) * u->rows);
  return u;
}

bool MagUnitsOnce(MagUnitPath path, MagUnits* u) {
  return DecodeMagUnits(path, u->colors256, u->flags.data(), u->pixels.data(), static_cast<DWORD>(u->pixels.size()),
                        u->out.data(), u->rows, u->unitsPerRow,
                        static_cast<LONG>(u->unitsPerRow) * (u->colors256 ? 2 : 4)) == 1;
}

void BenchCall(benchmark::State& state, const std::function<bool()>& run, size_t bytes) {
  for (auto _ : state)
    if (!run()) {
      state.SkipWithError("decoding failed");
      break;
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// A call for both modes: registered with Google Benchmark and kept for the
// interleaved rounds.
void AddCall(const Picture* p, const std::string& operation, std::function<bool()> run) {
  const std::string name = operation + "/" + p->name;
  if (figures.count(name)) return;
  calls.push_back({p->name, operation, run});
  const size_t bytes = p->PixelBytes();
  Register(operation, p->name, [run, bytes](benchmark::State& s) { BenchCall(s, run, bytes); });
}

void RegisterPicture(const Picture* p, const std::string& decodeOperation, Loader load, const std::string& file) {
  const size_t bytes = p->PixelBytes();
  AddCall(p, decodeOperation, [=] { return LoadOnce(load, file); });
  auto out = std::make_shared<Bytes>(bytes);
  auto rows = std::make_shared<std::vector<png_bytep>>(p->image.height);
  AddCall(p, "png_decode", [=] { return PngOnce(p, out->data(), rows->data()); });
  Register("memcpy", std::to_string(bytes), [=](benchmark::State& s) { BenchMemcpy(s, bytes); });
  const PluginFormat format = load == LoadMag ? PluginFormat::kMag : load == LoadPi ? PluginFormat::kPi : PluginFormat::kBmp;
  const char* formatName = load == LoadMag ? "mag" : load == LoadPi ? "pi" : "bmp";
  AddCall(p, std::string(formatName) + "_plugin", [=] { return PluginOnce(format, file); });
  // The loaders' targets: MAG keeps the colour table's unused entries, Pi
  // makes whole rows, BMP fills unused entries with light grey.
  auto memory = std::make_shared<MemoryFile>();
  memory->file = ReadFile(file);
  memory->decode = load == LoadMag ? DecodeMagBytes : load == LoadPi ? DecodePiBytes : DecodeBmpBytes;
  memory->unusedColour = load == LoadMag ? kKeepUnusedColours : load == LoadPi ? 0 : 0xE0;
  memory->wholeRows = load == LoadPi;
  memory->buffer.resize(bytes);
  AddCall(p, std::string(formatName) + "_bytes_dib", [=] { return DibOnce(memory.get()); });
  AddCall(p, std::string(formatName) + "_bytes_buffer", [=] { return BufferOnce(memory.get()); });
  if (load != LoadMag) return;
  if (std::shared_ptr<MagUnits> units = MagUnitsOf(file))
    for (MagUnitPath path : kMagUnitPaths)
      if (MagUnitPathAvailable(path))
        AddCall(p, std::string("mag_units_") + MagUnitPathName(path), [=] { return MagUnitsOnce(path, units.get()); });
}

void RegisterEncoders(const Picture* p) {
  if (p->colors != 16 || p->image.width % 8) return;
  std::string base = scratch + "/" + p->name + "_encoded";
  Register("mag_encode", p->name, [=](benchmark::State& s) { BenchSaveMag(s, p, base + ".mag"); });
  Register("pi_encode", p->name, [=](benchmark::State& s) { BenchSavePi(s, p, base + ".pi"); });
}

bool AddMadePictures() {
  enum class Kind { kDrawn, kNoise, kPlasma, kGrain };
  struct Made {
    const char* name;
    Kind kind;
    int colors;
  };
  for (Made m : {Made{"drawn16", Kind::kDrawn, 16}, Made{"noise16", Kind::kNoise, 16},
                 Made{"dither_plasma16", Kind::kPlasma, 16}, Made{"dither_grain16", Kind::kGrain, 16},
                 Made{"drawn256", Kind::kDrawn, 256}, Made{"noise256", Kind::kNoise, 256}}) {
    const int colors = m.colors;
    auto p = std::make_unique<Picture>();
    p->name = m.name;
    const bool made = m.kind == Kind::kPlasma || m.kind == Kind::kGrain
                          ? MakeDitheredPicture(p.get(), m.kind == Kind::kGrain)
                          : MakePicture(p.get(), colors, m.kind == Kind::kNoise);
    if (!made) return false;
    p->png = EncodePng(p->image, colors);
    std::string base = scratch + "/" + p->name;
    if (colors == 16) {
      const char* comment = nullptr;
      if (!SaveMag((base + ".mag").c_str(), dc, &p->image, kIdText, "") ||
          !SavePi(&comment, p->image.bits, &p->image, (base + ".pi").c_str())) {
        std::fprintf(stderr, "kova_bench: the encoders refused %s\n", p->name.c_str());
        return false;
      }
      RegisterPicture(p.get(), "mag16_decode", LoadMag, base + ".mag");
      RegisterPicture(p.get(), "pi_decode", LoadPi, base + ".pi");
    } else {
      Bytes mag = Mag256(p->image);
      if (!WriteFile(base + ".mag", mag.data(), mag.size())) return false;
      RegisterPicture(p.get(), "mag256_decode", LoadMag, base + ".mag");
    }
    if (!WriteBmp(base + ".bmp", p->image)) return false;
    RegisterPicture(p.get(), "bmp_load", LoadBmpFile, base + ".bmp");
    RegisterEncoders(p.get());
    pictures.push_back(std::move(p));
  }
  return true;
}

// Every .mag, .pi and .bmp file of folder that decodes.
void AddFolder(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) continue;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    Loader load = ext == "mag" ? LoadMag : ext == "pi" ? LoadPi : ext == "bmp" ? LoadBmpFile : nullptr;
    if (!load) continue;
    auto p = std::make_unique<Picture>();
    p->name = name;
    std::string path = folder + "/" + name;
    if (!load(path.c_str(), dc, &p->image, nullptr)) {
      std::fprintf(stderr, "kova_bench: skipping %s (not decoded)\n", path.c_str());
      continue;
    }
    p->colors = p->image.header.biClrImportant == 16 ? 16 : 256;
    p->png = EncodePng(p->image, p->colors);
    std::string operation = ext == "bmp" ? "bmp_load" : ext == "pi" ? "pi_decode"
                            : p->colors == 16 ? "mag16_decode" : "mag256_decode";
    RegisterPicture(p.get(), operation, load, path);
    RegisterEncoders(p.get());
    pictures.push_back(std::move(p));
  }
}

// The console output, then a table of every figure in MB/s with its ratio
// to memcpy of the same bytes and, for decoders, to libpng on the same
// picture.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto f = figures.find(run.run_name.function_name);
      auto rate = run.counters.find("bytes_per_second");
      bool useful = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
      if (f != figures.end() && rate != run.counters.end() && !run.error_occurred && useful)
        f->second.bytesPerSecond = rate->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\n%-16s %-16s %10s %10s %10s\n", "operation", "picture", "MB/s", "x memcpy", "x libpng");
    for (const std::string& name : order) {
      const Figure& f = figures[name];
      if (f.bytesPerSecond <= 0) continue;
      if (f.operation == "memcpy") {
        std::fprintf(out, "%-16s %-16s %10.1f %10.4f\n", "memcpy", (f.picture + " bytes").c_str(),
                     f.bytesPerSecond / 1e6, 1.0);
        continue;
      }
      const Picture* p = nullptr;
      for (const auto& q : pictures)
        if (q->name == f.picture) p = q.get();
      if (!p) continue;
      double memcpyRate = figures["memcpy/" + std::to_string(p->PixelBytes())].bytesPerSecond;
      double pngRate = figures["png_decode/" + f.picture].bytesPerSecond;
      bool decoder = f.operation != "mag_encode" && f.operation != "pi_encode";
      std::fprintf(out, "%-16s %-16s %10.1f %10.4f", f.operation.c_str(), f.picture.c_str(), f.bytesPerSecond / 1e6,
                   memcpyRate > 0 ? f.bytesPerSecond / memcpyRate : 0.0);
      if (decoder && pngRate > 0 && f.operation != "png_decode")
        std::fprintf(out, " %10.2f", f.bytesPerSecond / pngRate);
      std::fprintf(out, "\n");
    }
  }
};

// ---- Interleaved rounds ----------------------------------------------------------
// Every call once per round, all in a new random order each round, so that
// neither the caches nor the branch predictor settle on one picture. Each
// call's time is compared with libpng's on the same picture in the same
// round (the pair shares the machine's load of that moment); a run reports
// the median of those ratios over its rounds, and the runs their median and
// spread.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string FirstLineOf(const char* path, const char* key) {
  std::string line;
  if (FILE* f = std::fopen(path, "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f))
      if (std::strncmp(buffer, key, std::strlen(key)) == 0) {
        line = buffer;
        break;
      }
    std::fclose(f);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  const size_t colon = line.find(": ");
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

int RunInterleaved(int runs, int rounds) {
  const size_t n = calls.size();
  std::vector<size_t> callOrder(n), pngOf(n, n);
  for (size_t i = 0; i < n; ++i) {
    callOrder[i] = i;
    for (size_t j = 0; j < n; ++j)
      if (calls[j].operation == "png_decode" && calls[j].picture == calls[i].picture) pngOf[i] = j;
  }
  for (size_t i = 0; i < n; ++i)
    if (!calls[i].run()) {
      std::fprintf(stderr, "kova_bench: %s failed on %s\n", calls[i].operation.c_str(), calls[i].picture.c_str());
      return 1;
    }
  const std::string loadBefore = FirstLineOf("/proc/loadavg", "");
  std::mt19937 random(std::random_device{}());
  std::vector<double> ns(n * static_cast<size_t>(rounds));
  std::vector<std::vector<double>> runTime(n), runRatio(n);
  for (int run = 0; run < runs; ++run) {
    for (int round = 0; round < rounds; ++round) {
      std::shuffle(callOrder.begin(), callOrder.end(), random);
      for (size_t i : callOrder) {
        const auto start = std::chrono::steady_clock::now();
        calls[i].run();
        ns[i * rounds + round] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      }
    }
    for (size_t i = 0; i < n; ++i) {
      const double* mine = &ns[i * rounds];
      runTime[i].push_back(Median(std::vector<double>(mine, mine + rounds)));
      if (pngOf[i] == n || pngOf[i] == i) continue;
      const double* png = &ns[pngOf[i] * rounds];
      std::vector<double> ratios(rounds);
      for (int r = 0; r < rounds; ++r) ratios[r] = png[r] / mine[r];
      runRatio[i].push_back(Median(ratios));
    }
  }
  std::printf("interleaved: %d runs of %d rounds, %zu calls a round in a new random order each\n", runs, rounds, n);
  std::printf("processor: %s, %ld processors; load average before %s, after %s\n",
              FirstLineOf("/proc/cpuinfo", "model name").c_str(), sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(),
              FirstLineOf("/proc/loadavg", "").c_str());
  std::printf("\n| picture | operation | us (median) | x libpng (median) | spread over runs |\n|---|---|---:|---:|---|\n");
  for (size_t i = 0; i < n; ++i) {
    std::printf("| %s | %s | %.1f |", calls[i].picture.c_str(), calls[i].operation.c_str(), Median(runTime[i]) / 1e3);
    if (runRatio[i].empty()) {
      std::printf(" | |\n");
      continue;
    }
    const auto [low, high] = std::minmax_element(runRatio[i].begin(), runRatio[i].end());
    std::printf(" %.2f | %.2f - %.2f |\n", Median(runRatio[i]), *low, *high);
  }
  return 0;
}

// Takes "--NAME" or "--NAME=VALUE" out of argv; returns whether it was there.
bool TakeOption(int* argc, char** argv, const char* name, int* value) {
  const size_t length = std::strlen(name);
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], name, length) != 0 || (argv[i][length] != 0 && argv[i][length] != '=')) continue;
    if (argv[i][length] == '=') *value = std::atoi(argv[i] + length + 1);
    std::copy(argv + i + 1, argv + *argc, argv + i);
    --*argc;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, rounds = 200, unused = 0;
  const bool interleaved = TakeOption(&argc, argv, "--interleaved", &unused);
  TakeOption(&argc, argv, "--runs", &runs);
  TakeOption(&argc, argv, "--rounds", &rounds);
  runs = std::max(runs, 1);
  rounds = std::max(rounds, 1);
  benchmark::Initialize(&argc, argv);
  struct stat st;
  scratch = std::string(stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp") +
            "/kova-bench-" + std::to_string(getpid());
  if (mkdir(scratch.c_str(), 0700) != 0) {
    perror(scratch.c_str());
    return 1;
  }
  dc = WinGCreateDC();
  int rc = 1;
  if (AddMadePictures()) {
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) folders.push_back(argv[i]);
    if (folders.empty()) folders = {KOVA_SAMPLES_DIR, KOVA_CORPUS_DIR};
    for (const std::string& folder : folders) AddFolder(folder);
    if (interleaved) {
      rc = RunInterleaved(runs, rounds);
    } else {
      RatioReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      rc = 0;
    }
    benchmark::Shutdown();
  }
  for (auto& p : pictures) ReleaseDibImage(&p->image);
  DeleteDC(dc);
  if (DIR* d = opendir(scratch.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') unlink((scratch + "/" + e->d_name).c_str());
    closedir(d);
  }
  rmdir(scratch.c_str());
  return rc;
}
