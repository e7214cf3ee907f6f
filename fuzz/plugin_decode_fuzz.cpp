// The decoder plug-ins' entry on arbitrary file contents: for each format
// (MAG, Pi, BMP) command 2 and then command 3, as the filer calls them, with
// a PutProc that checks every band against the size command 2 reported and
// reads each of its bytes, so a band outside the picture or its buffer is a
// finding. The plug-ins' decoding is linked in directly. Seeds: the files the
// loader targets write, samples and corpus pictures of all three formats
// (scripts/fuzz.sh).
#include <cstdlib>

#include "fuzz_support.h"
#include "plugin_decode.h"

namespace {

DecodeSize reported;
int rowsDelivered;

int CheckBand(int x, int y, int width, int lines, int stride, char* data) {
  if (x != 0 || width != reported.width || lines < 1 || lines > kDecodeBandRows || y < 0 ||
      y + lines > reported.height || stride < width * 3 || !data)
    std::abort();
  volatile char sink = 0;
  for (int k = 0; k < lines; ++k)
    for (int i = 0; i < width * 3; ++i) sink = sink + data[static_cast<size_t>(k) * stride + i];
  rowsDelivered += lines;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratch(data, size, ".mag");
  for (PluginFormat format : {PluginFormat::kMag, PluginFormat::kPi, PluginFormat::kBmp}) {
    reported = {-1, -1};
    if (DecodeImageFile(format, 0, path.c_str(), kDecodeGetSize, &reported) != 0) continue;
    if (reported.width < 1 || reported.height < 1) std::abort();
    rowsDelivered = 0;
    if (DecodeImageFile(format, 0, path.c_str(), kDecodeImage, reinterpret_cast<void*>(&CheckBand)) == 0 &&
        rowsDelivered != reported.height)
      std::abort();
  }
  fuzz::CheckNoHandleLeak();
  return 0;
}
