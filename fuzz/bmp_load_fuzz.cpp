// The BMP path on arbitrary contents: the in-memory decoder on the input as
// a file, and DibImageFromPackedDib on a global block holding the input as a packed DIB
// (without its 14-byte file header when it starts with "BM"). Seeds: 8-bit
// and 4-bit BMP files of pictures made by BuildClipboardDib.
#include <cstring>
#include <vector>

#include "bmp_decoder.h"
#include "dib_exchange.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr size_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);

std::vector<BYTE> BmpFile(const BYTE* dib, size_t size) {
  BITMAPFILEHEADER fh{kBitmapFileType, static_cast<DWORD>(kFileHeaderBytes + size), 0, 0, 0};
  const auto* ih = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  DWORD entries = ih->biClrUsed ? ih->biClrUsed : 1u << ih->biBitCount;
  fh.bfOffBits = static_cast<DWORD>(kFileHeaderBytes + kInfoHeaderBytes + 4 * entries);
  std::vector<BYTE> file(kFileHeaderBytes + size);
  std::memcpy(file.data(), &fh, kFileHeaderBytes);
  std::memcpy(file.data() + kFileHeaderBytes, dib, size);
  return file;
}

// The 8-bit packed DIB repacked to 4 bits per pixel with 16 colour entries.
std::vector<BYTE> To4Bit(const BYTE* dib) {
  BITMAPINFOHEADER ih;
  std::memcpy(&ih, dib, kInfoHeaderBytes);
  int w = ih.biWidth, h = ih.biHeight;
  size_t inRow = (w + 3) & ~3, outRow = ((w + 7) / 8) * 4;
  const BYTE* in = dib + kInfoHeaderBytes + 1024;
  ih.biBitCount = 4;
  ih.biClrUsed = 16;
  std::vector<BYTE> out(kInfoHeaderBytes + 64 + outRow * h);
  std::memcpy(out.data(), &ih, kInfoHeaderBytes);
  std::memcpy(out.data() + kInfoHeaderBytes, dib + kInfoHeaderBytes, 64);
  BYTE* rows = out.data() + kInfoHeaderBytes + 64;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rows[y * outRow + x / 2] |= static_cast<BYTE>((in[y * inRow + x] & 15) << (x % 2 ? 0 : 4));
  return out;
}

void WriteSeeds() {
  HDC dc = WinGCreateDC();
  struct Size { int w, h, colors; };
  for (Size s : {Size{5, 3, 16}, Size{33, 17, 16}, Size{24, 16, 256}}) {
    DibImage image{};
    if (!fuzz::DrawSeedPicture(dc, &image, s.w, s.h, s.colors)) std::exit(1);
    HGLOBAL block = BuildClipboardDib(&image, 0, 0, s.w - 1, s.h - 1);
    ReleaseDibImage(&image);
    if (!block) std::exit(1);
    const BYTE* dib = static_cast<const BYTE*>(GlobalLock(block));
    std::string name = "bmp_" + std::to_string(s.w) + "x" + std::to_string(s.h);
    std::vector<BYTE> file = BmpFile(dib, GlobalSize(block));
    fuzz::WriteSeed(name + "_8.bmp", file.data(), file.size());
    if (s.colors == 16) {
      std::vector<BYTE> dib4 = To4Bit(dib);
      file = BmpFile(dib4.data(), dib4.size());
      fuzz::WriteSeed(name + "_4.bmp", file.data(), file.size());
    }
    GlobalUnlock(block);
    GlobalFree(block);
  }
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeOrWriteSeeds(WriteSeeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeOnce(data, size, KOVA_FORMAT_BMP);
  // The same bytes as a packed DIB, as the clipboard hands one over (the file
  // header, if any, left out), unless its header gives a picture too large.
  size_t skip = size >= kFileHeaderBytes && data[0] == 'B' && data[1] == 'M' ? kFileHeaderBytes : 0;
  PictureFacts facts;
  if (DecodePackedDib(data + skip, size - skip, &facts, kProbeOnly, nullptr) &&
      !fuzz::SmallPicture(facts.image.width, facts.image.height))
    return 0;
  fuzz::MakeImageOnce([&](HDC dc, DibImage* image) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size - skip));
    if (!block) return 0;
    if (size > skip) {
      std::memcpy(GlobalLock(block), data + skip, size - skip);
      GlobalUnlock(block);
    }
    int loaded = DibImageFromPackedDib(block, dc, image);
    GlobalFree(block);
    return loaded;
  });
  return 0;
}
