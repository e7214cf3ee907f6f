// Why an image could not be read or written. The loaders and savers return
// the platform's 1 / 0; this says what went wrong, for tools that report it.
#pragma once

enum class ImageError {
  kNone,
  kCannotOpen,       // the file cannot be opened or created
  kNotMag,           // no MAG signature, or no header
  kNotPi,            // no Pi signature
  kNotBmp,           // not a BMP file / packed DIB
  kTruncated,        // the file ends before the data it announces
  kBadHeader,        // sizes or offsets that cannot be right
  kTooLarge,         // dimensions or a file size beyond what the system handles
  kUnsupported,      // a depth, compression or mode the system does not read
  kOutOfMemory,      // no memory for the image or a work buffer
  kWriteFailed,      // a write or the final rename failed
  kTooManyColors,    // more colours, or pixel values, than the format holds
  kBadWidth,         // a width the format cannot store
  kUnknownExtension,  // no decoder for the file's extension
  kNotMki,            // no MAKI01 signature
  kBadArgument,       // a caller's argument out of range (no picture, a colour count)
  // A file that could not be created or written, for a cause the user can
  // act on (the C interface never meets these: it writes no files).
  kNoSpace,             // the file system (or the user's quota) is full
  kReadOnlyFileSystem,  // mounted read-only
  kNoPermission,        // the folder or the file may not be written
  kFileTooLarge         // beyond what the file system or a limit allows
};

// A short English reason, for messages of tools ("truncated pixel data").
const char* ImageErrorText(ImageError error);

// A file that could not be created or written because of the host error
// number error (errno): the cause when it is one of the four above, else
// otherwise (kCannotOpen or kWriteFailed).
ImageError WriteError(int error, ImageError otherwise);

// Stores error into *out when out is given; returns 0 so that a failing
// routine can end with "return Fail(error, ImageError::kTruncated);".
inline int Fail(ImageError* out, ImageError error) {
  if (out) *out = error;
  return 0;
}
