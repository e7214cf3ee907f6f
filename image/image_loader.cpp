// The loading front: a list entry into an image slot, the decoder chosen by
// the file's extension.
#include "image_loader.h"

#include "brisa.h"
#include "bmp_decoder.h"
#include "mag_decoder.h"
#include "mki_decoder.h"
#include "pi_decoder.h"
#include "true_colour_bmp.h"

namespace {

// Fail returns a plain int, which does not convert to LoadedKind by itself, so this wrapper stores
// the reason and returns the enumerator.
LoadedKind Failed(ImageError* error, ImageError why) {
  Fail(error, why);
  return kLoadFailed;
}

}  // namespace

LoadedKind LoadImageByExtension(const char* path, HDC hdc, DibImage* image, ImageError* error,
                                PictureFacts* facts) {
  PictureFacts unused;
  if (!facts) facts = &unused;
  *facts = PictureFacts{};
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, path, "", "", "", nullptr);
  if (lstrcmpi(ext, ".bmp") == 0) {
    ImageError why = ImageError::kNone;
    if (LoadBmpFile(path, hdc, image, &why)) return kLoadedBmp;
    // A true-colour file opens with its colours reduced to 256.
    if (why != ImageError::kUnsupported) return Failed(error, why);
    return LoadTrueColourBmpFile(path, hdc, image, &facts->reduced, error) ? kLoadedBmp : kLoadFailed;
  }
  if (lstrcmpi(ext, ".pi") == 0)
    return LoadPiWithFacts(path, hdc, image, facts, error) ? kLoadedMagOrPi : kLoadFailed;
  if (lstrcmpi(ext, ".mag") == 0)
    return LoadMagWithFacts(path, hdc, image, facts, error) ? kLoadedMagOrPi : kLoadFailed;
  if (lstrcmpi(ext, ".mki") == 0)
    return LoadMkiWithFacts(path, hdc, image, facts, error) ? kLoadedMagOrPi : kLoadFailed;
  return Failed(error, ImageError::kUnknownExtension);
}

LoadedKind LoadImageFile(int slot, int listIndex, ImageLoader& loader, ImageError* error) {
  // Tested before the slot is indexed: a bad number leaves all three slots as they were.
  if (slot < 0 || slot > 2) return Failed(error, ImageError::kBadHeader);
  ImageSlot& target = loader.slot[slot];
  // Whatever happens next, the slot's previous image is gone.
  if (target.image.bitmap) {
    target.listIndex = -1;
    ReleaseDibImage(&target.image);
  }
  // Comes after the release, so an index such as -1 fails but still leaves the slot without a
  // picture.
  if (listIndex < 0 || listIndex >= loader.nameCount || !loader.names)
    return Failed(error, ImageError::kCannotOpen);
  char path[MAX_PATH_BYTES];
  MYMAKEPATH(path, loader.path, nullptr, nullptr, loader.names[listIndex], "");
  // Decoding goes into a local record, so a failed load puts nothing in the slot.
  DibImage image{};
  PictureFacts facts;
  LoadedKind result = path[0] ? LoadImageByExtension(path, loader.wingDC, &image, error, &facts)
                              : Failed(error, ImageError::kCannotOpen);
  if (result) {
    target.listIndex = listIndex;
    // The copy hands the bitmap over to the slot; DibImage has no destructor, so the local record
    // does not delete it.
    target.image = image;
    target.facts = facts;
  }
  return result;
}
