// Loading a list entry into one of the viewer's image slots, with the
// decoder chosen by the file's extension.
#pragma once

#include "dib_image.h"
#include "image_error.h"

struct ImageSlot {
  DibImage image{};
  int32_t listIndex = -1;  // the list entry held, -1 = empty
  PictureFacts facts{};    // what the entry's file says about itself
};

// What the loader needs of the viewer: its WinG DC, the current file (whose
// directory the entries share), the file names of the list (with their
// extensions) and the three slots.
struct ImageLoader {
  HDC wingDC = 0;
  char path[MAX_PATH_BYTES] = {};
  const char* const* names = nullptr;
  int nameCount = 0;
  ImageSlot slot[3];
};

// What a load read: nothing (0, so a failure tests false) or which kind of
// picture.
enum LoadedKind : int {
  kLoadFailed = 0,
  kLoadedMagOrPi = 1,
  kLoadedBmp = 2,
};

// Empties the slot, then loads entry listIndex into it, with its facts.
LoadedKind LoadImageFile(int slot, int listIndex, ImageLoader& loader,
                         ImageError* error = nullptr);

// Chooses the decoder by path's extension (any case) and decodes the file
// into image; *facts (when given) gets what a MAG, Pi or MKI file says about
// itself, a BMP file zeroes it (a true-colour one, reduced to 256 colours,
// sets reduced when it had more).
LoadedKind LoadImageByExtension(const char* path, HDC hdc, DibImage* image,
                                ImageError* error = nullptr, PictureFacts* facts = nullptr);
