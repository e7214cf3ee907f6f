// The thumbnail under construction is a 24-bit DIB in one global block:
// a BITMAPINFOHEADER (40 bytes, positive height: bottom row first) and
// tw x th pixels of blue, green, red. tw is a multiple of 4, so every row
// ends on a 4-byte boundary by itself. Once the plug-in has delivered the
// picture, the DIB becomes a screen bitmap kept in the list entry.
#include "thumbnail_decoder.h"

#include <algorithm>
#include <cstring>

#include "brisa.h"
#include "filer_state.h"
#include "pi_decoder.h"
#include "pixel_aspect.h"
#include "shell_exec.h"

namespace {

constexpr DWORD kDibHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr int kPixelBytes = 3;

// The one decode running: set before the plug-in is asked to decode, read
// by PUT; pixels is null outside a decode.
struct DecodeState {
  BYTE* pixels = nullptr;
  int iw = 0, ih = 0;  // the picture
  int tw = 0, th = 0;  // the thumbnail
};
DecodeState g_decode;

// The loaded plug-in, between the window's creation and its end.
ThumbnailDecoder g_decoder;

// Thumbnail row i (0 = top) in the bottom-up pixel block.
BYTE* ThumbnailRow(int i) {
  return g_decode.pixels + static_cast<size_t>(g_decode.th - 1 - i) * g_decode.tw * kPixelBytes;
}

// Same size: the delivered rows go straight into place, cut to the picture.
void CopyRows(int x, int y, int width, int lines, int stride, const char* data) {
  int64_t left = std::max<int64_t>(x, 0);
  int64_t right = std::min<int64_t>(int64_t{x} + width, g_decode.tw);
  if (left >= right) return;
  int64_t first = std::max<int64_t>(0, -int64_t{y});
  int64_t last = std::min<int64_t>(lines, int64_t{g_decode.th} - y);
  for (int64_t k = first; k < last; ++k) {
    const char* src = data + k * stride + (left - x) * kPixelBytes;
    std::memcpy(ThumbnailRow(static_cast<int>(y + k)) + left * kPixelBytes, src,
                static_cast<size_t>(right - left) * kPixelBytes);
  }
}

// Other sizes: every thumbnail pixel whose source pixel lies in the band
// takes it. The first and last thumbnail rows and columns take the first
// and last picture rows and columns; a dimension of 1 takes row (column) 0.
// Thumbnail column j takes picture column j * (iw - 1) / (tw - 1): a table
// of their places in the band's rows, stepped without a division, turns
// each thumbnail row into a run of 3-byte copies; the rows start at the
// first one whose picture row lies in the band.
void ScaleRows(int x, int y, int width, int lines, int stride, const char* data) {
  const DecodeState& d = g_decode;
  const int columns = std::min<int>(d.tw, kThumbBoxWidth);
  int64_t from[kThumbBoxWidth];  // byte offset in a band row, or -1: not in the band
  const int64_t columnSpan = d.tw == 1 ? 1 : d.tw - 1;
  const int64_t step = (int64_t{d.iw} - 1) / columnSpan, carry = (int64_t{d.iw} - 1) % columnSpan;
  for (int64_t j = 0, sx = 0, rest = 0; j < columns; ++j) {
    from[j] = sx >= x && sx < int64_t{x} + width ? (sx - x) * kPixelBytes : -1;
    sx += step;
    rest += carry;
    if (rest >= columnSpan) {
      ++sx;
      rest -= columnSpan;
    }
  }
  const int64_t rowSpan = d.th == 1 ? 1 : d.th - 1;
  const int64_t firstRow = y <= 0 || d.ih == 1 ? 0 : (int64_t{y} * rowSpan + d.ih - 2) / (d.ih - 1);
  for (int64_t i = firstRow; i < d.th; ++i) {
    const int64_t sy = d.th == 1 ? 0 : int64_t{d.ih - 1} * i / rowSpan;
    if (sy >= int64_t{y} + lines) break;
    if (sy < y) continue;
    const char* src = data + (sy - y) * stride;
    BYTE* out = ThumbnailRow(static_cast<int>(i));
    for (int j = 0; j < columns; ++j)
      if (from[j] >= 0) std::memcpy(out + j * kPixelBytes, src + from[j], kPixelBytes);
  }
}

// Frees the loaded plug-in, if any.
void FreeDecoder() {
  if (g_decoder.module >= kModuleErrorLimit) FreeLibrary(g_decoder.module);
  g_decoder.module = 0;
  g_decoder.imageDecode = nullptr;
}

// The plug-in for ext after decKovaPath's rule, loaded into d; false when
// there is none or it is no decoder.
bool LoadPlugin(ThumbnailDecoder& d, const char* decKovaPath, const char* ext) {
  char libraryPath[MAX_PATH_BYTES];
  if (!DecoderLibraryPath(libraryPath, decKovaPath, ext)) return false;
  d.module = LoadLibrary(libraryPath);
  if (d.module < kModuleErrorLimit) return false;
  // void (*)() is the generic function pointer type the compiler lets one
  // cast through.
  d.imageDecode = reinterpret_cast<ImageDecodeProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(d.module, kImageDecodeName)));
  if (d.imageDecode != nullptr) return true;
  FreeDecoder();
  return false;
}

// Loads the plug-in for ext unless it is loaded already; 1 when there is
// one. Without one the next thumbnail tries again.
int LoadDecoder(const char* ext) {
  ThumbnailDecoder& d = g_decoder;
  if (lstrcmpi(ext, d.ext) != 0) FreeDecoder();
  if (d.module >= kModuleErrorLimit) return 1;
  const FilerState& filer = TheFilerState();
  char decKovaPath[MAX_PATH_BYTES];
  ReadSettingText(kSettingFilerDecoderPath, decKovaPath, sizeof decKovaPath, filer.iniPath);
  lstrcpy(d.ext, ext);
  d.missing = !LoadPlugin(d, decKovaPath, ext) && !LoadPlugin(d, filer.installedDecoder, ext);
  return d.missing ? 0 : 1;
}

// The finished DIB as a bitmap of the screen's kind.
HBITMAP ScreenBitmap(HWND hwnd, const BITMAPINFO* dib, const BYTE* pixels, int tw, int th) {
  HDC windowDC = GetDC(hwnd);
  HDC memoryDC = CreateCompatibleDC(windowDC);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDC, tw, th);
  if (bitmap != 0) {
    HGDIOBJ old = SelectObject(memoryDC, bitmap);
    StretchDIBits(memoryDC, 0, 0, tw, th, 0, 0, tw, th, pixels, dib, DIB_RGB_COLORS, SRCCOPY);
    SelectObject(memoryDC, old);
  }
  DeleteDC(memoryDC);
  ReleaseDC(hwnd, windowDC);
  return bitmap;
}

}  // namespace

const ThumbnailDecoder& TheThumbnailDecoder() { return g_decoder; }

void OpenThumbnailDecoder() { g_decoder.putThunk = MakeProcInstance(PUT, GetProgramInstance()); }

void CloseThumbnailDecoder() {
  FreeDecoder();
  FreeProcInstance(g_decoder.putThunk);
  g_decoder = {};
}

int ThumbnailSize(int iw, int ih, int* tw, int* th) {
  if (iw <= 0 || ih <= 0) return 0;
  int32_t width =
      int32_t{iw} * 3 > int32_t{ih} * 4 ? kThumbBoxWidth : int32_t{iw} * kThumbBoxHeight / ih;
  width &= ~3;
  int32_t height = width == 0 ? 0 : int32_t{ih} * width / iw;
  *tw = width;
  *th = height;
  return width > 0 && height > 0;
}

int DecoderLibraryPath(char* out, const char* decKovaPath, const char* ext) {
  // The plug-ins' file names as installed (paths keep their case).
  const char* name = lstrcmpi(ext, ".pi") == 0    ? "deckpi"
                     : lstrcmpi(ext, ".bmp") == 0 ? "deckdib"
                                                  : nullptr;
  if (name == nullptr) {
    if (lstrlen(decKovaPath) >= MAX_PATH_BYTES) return 0;
    lstrcpy(out, decKovaPath);
  } else {
    MYMAKEPATH(out, decKovaPath, nullptr, nullptr, name, nullptr);
  }
  return out[0] != 0;
}

int PUT(int x, int y, int width, int lines, int stride, char* data) {
  if (g_decode.pixels == nullptr || data == nullptr || width <= 0 || lines <= 0) return 0;
  if (g_decode.iw == g_decode.tw && g_decode.ih == g_decode.th)
    CopyRows(x, y, width, lines, stride, data);
  else
    ScaleRows(x, y, width, lines, stride, data);
  return 0;
}

int DecodeThumbnail(HWND hwnd, ThumbnailEntry& entry, const char* path) {
  char ext[kThumbnailNameBytes];
  MYMAKEPATH(ext, entry.name, "", "", "", nullptr);
  if (!LoadDecoder(ext) || path == nullptr) return 0;

  DecodeSize size = {};
  if (g_decoder.imageDecode(hwnd, path, kDecodeGetSize, &size) != 0) return 0;
  // A Pi picture of pixels that are not square fits the box as it is shown:
  // stretched to square pixels (the rows and columns are scaled apart).
  int32_t shownWidth = size.width, shownHeight = size.height;
  PiHeader pi;
  if (lstrcmpi(ext, ".pi") == 0 && ReadPiHeader(path, &pi))
    AspectSize(size.width, size.height, pi.n, pi.m, &shownWidth, &shownHeight);
  int tw, th;
  if (!ThumbnailSize(shownWidth, shownHeight, &tw, &th)) return 0;

  HGLOBAL block = 0;
  void* locked = nullptr;
  if (!MYGLOBALALLOCLOCK(block, locked, kDibHeaderBytes + DWORD(tw) * th * kPixelBytes)) return 0;
  auto* dib = static_cast<BITMAPINFO*>(locked);
  dib->bmiHeader.biSize = kDibHeaderBytes;
  dib->bmiHeader.biWidth = tw;
  dib->bmiHeader.biHeight = th;
  dib->bmiHeader.biPlanes = 1;
  dib->bmiHeader.biBitCount = 24;
  BYTE* pixels = static_cast<BYTE*>(locked) + kDibHeaderBytes;

  g_decode = {pixels, size.width, size.height, tw, th};
  int failed =
      g_decoder.imageDecode(hwnd, path, kDecodeImage, reinterpret_cast<void*>(g_decoder.putThunk));
  g_decode = {};
  if (failed == 0) {
    if (entry.thumbnail) DeleteObject(entry.thumbnail);
    entry.thumbnail = ScreenBitmap(hwnd, dib, pixels, tw, th);
  }
  MYGLOBALUNLOCKFREE(block);
  return entry.thumbnail != 0;
}
