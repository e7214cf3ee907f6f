// The decoder plug-ins' decoding on arbitrary file contents, from memory
// (the file entry reads the file and hands its bytes to the same call): for
// each format (MAG, Pi, BMP) command 2 and then, for pictures small enough,
// command 3, as the filer calls them, with a PutProc that checks every band
// against the size command 2 reported and reads each of its rows, so a band
// outside the picture or its buffer is a finding. The plug-ins' decoding is
// linked in directly. Seeds: the files the loader targets write, samples and
// corpus pictures of all three formats (scripts/fuzz.sh).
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
  for (int k = 0; k < lines; ++k) fuzz::Touch(data + static_cast<size_t>(k) * stride, static_cast<size_t>(width) * 3);
  rowsDelivered += lines;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (PluginFormat format : {PluginFormat::kMag, PluginFormat::kPi, PluginFormat::kBmp}) {
    reported = {-1, -1};
    if (DecodeImageBytes(format, data, size, kDecodeGetSize, &reported) != 0) continue;
    if (reported.width < 1 || reported.height < 1) std::abort();
    if (!fuzz::SmallPicture(reported.width, reported.height)) continue;
    rowsDelivered = 0;
    if (DecodeImageBytes(format, data, size, kDecodeImage, reinterpret_cast<void*>(&CheckBand)) == 0 &&
        rowsDelivered != reported.height)
      std::abort();
  }
  return 0;
}
