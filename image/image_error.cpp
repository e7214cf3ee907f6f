#include "image_error.h"

const char* ImageErrorText(ImageError error) {
  switch (error) {
    case ImageError::kNone: return "no error";
    case ImageError::kCannotOpen: return "cannot open the file";
    case ImageError::kNotMag: return "not a MAG file";
    case ImageError::kNotPi: return "not a Pi file";
    case ImageError::kNotBmp: return "not a BMP file";
    case ImageError::kTruncated: return "truncated data";
    case ImageError::kBadHeader: return "damaged header";
    case ImageError::kTooLarge: return "picture too large";
    case ImageError::kUnsupported: return "unsupported kind of picture";
    case ImageError::kOutOfMemory: return "out of memory";
    case ImageError::kWriteFailed: return "write failed";
    case ImageError::kTooManyColors: return "too many colours for the format";
    case ImageError::kBadWidth: return "width the format cannot store";
    case ImageError::kUnknownExtension: return "unknown file extension";
    case ImageError::kNotMki: return "not a MAKI01 file";
    case ImageError::kBadArgument: return "bad argument";
  }
  return "unknown error";
}
