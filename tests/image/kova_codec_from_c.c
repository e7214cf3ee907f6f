/* The C interface used from C: kova_codec.h compiles as C, and a picture
 * encoded and decoded through it comes back. */
#include <string.h>

#include "kova_codec.h"

int KovaRoundTripFromC(KovaFormat format) {
  enum { kWidth = 16, kHeight = 8 };
  uint8_t pixels[kWidth * kHeight];
  KovaImage image;
  memset(&image, 0, sizeof image);
  image.width = kWidth;
  image.height = kHeight;
  image.colors = 16;
  for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = (uint8_t)(i % 7);
  for (int i = 0; i < 16; ++i) image.palette[i][0] = (uint8_t)(i * 16);
  image.pixels = pixels;
  void *bytes = NULL;
  size_t size = 0;
  KovaError error;
  if (!kova_encode(&image, format, &bytes, &size, &error)) return 0;
  KovaImage back;
  int ok = kova_detect(bytes, size) == format &&
           kova_decode(bytes, size, KOVA_FORMAT_UNKNOWN, &back, &error) &&
           back.width == kWidth && back.height == kHeight &&
           memcmp(back.pixels, pixels, sizeof pixels) == 0 && back.palette[3][0] == 48;
  if (ok) kova_image_free(&back);
  kova_free(bytes);
  return ok;
}
