// The loading front: a list entry into an image slot, the decoder chosen by
// the file's extension.
#include "image_loader.h"

#include "brisa.h"
#include "dib_exchange.h"
#include "mag_decoder.h"
#include "pi_decoder.h"

int LoadImageByExtension(const char* path, HDC hdc, DibImage* image, ImageError* error) {
  char ext[MAX_PATH_BYTES];
  MYMAKEPATH(ext, path, "", "", "", nullptr);
  if (lstrcmpi(ext, ".bmp") == 0) return LoadBmpFile(path, hdc, image, error) ? 2 : 0;
  if (lstrcmpi(ext, ".pi") == 0) return LoadPi(path, hdc, image, error);
  if (lstrcmpi(ext, ".mag") == 0) return LoadMag(path, hdc, image, error);
  return Fail(error, ImageError::kUnknownExtension);
}

int LoadImageFile(int slot, int listIndex, ImageLoader& loader, ImageError* error) {
  if (slot < 0 || slot > 2) return Fail(error, ImageError::kBadHeader);
  ImageSlot& target = loader.slot[slot];
  // Whatever happens next, the slot's previous image is gone.
  if (target.image.bitmap) {
    target.listIndex = -1;
    ReleaseDibImage(&target.image);
  }
  if (listIndex < 0 || listIndex >= loader.nameCount || !loader.names)
    return Fail(error, ImageError::kCannotOpen);
  char path[MAX_PATH_BYTES];
  MYMAKEPATH(path, loader.path, nullptr, nullptr, loader.names[listIndex], nullptr);
  DibImage image{};
  int result = path[0] ? LoadImageByExtension(path, loader.wingDC, &image, error)
                       : Fail(error, ImageError::kCannotOpen);
  if (result) {
    target.listIndex = static_cast<int16_t>(listIndex);
    target.image = image;
  }
  return result;
}
