#include "image_error.h"

#include <cerrno>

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
    case ImageError::kNoSpace: return "write failed: no space left on the device";
    case ImageError::kReadOnlyFileSystem: return "write failed: read-only file system";
    case ImageError::kNoPermission: return "write failed: permission denied";
    case ImageError::kFileTooLarge: return "write failed: file too large";
  }
  return "unknown error";
}

ImageError WriteError(int error, ImageError otherwise) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return ImageError::kNoSpace;
    case EROFS: return ImageError::kReadOnlyFileSystem;
    case EACCES:
    case EPERM: return ImageError::kNoPermission;
    case EFBIG: return ImageError::kFileTooLarge;
    default: return otherwise;
  }
}
