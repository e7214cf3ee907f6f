/* kova_codec.h: MAG, Pi, BMP and MAKI01 pictures in memory, for programs outside
 * Kova too (libkovacodec.so.1). Plain C; every call is safe on any input
 * bytes. Results: 1 success, 0 failure (the reason in *error). */
#ifndef KOVA_CODEC_H
#define KOVA_CODEC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVA_CODEC_VERSION 1

typedef enum KovaFormat {
  KOVA_FORMAT_UNKNOWN = 0,
  KOVA_FORMAT_MAG = 1,
  KOVA_FORMAT_PI = 2,
  KOVA_FORMAT_BMP = 3,
  KOVA_FORMAT_MKI = 4 /* MAKI01, decoding only (since version 1.2 of the library) */
} KovaFormat;

/* Why a call failed; kova_error_text says it in words. New reasons are
 * added at the end, so a value keeps its number. */
typedef enum KovaError {
  KOVA_OK = 0,
  KOVA_CANNOT_OPEN,       /* a file could not be opened (not from these calls) */
  KOVA_NOT_MAG,           /* no MAG signature */
  KOVA_NOT_PI,            /* no Pi signature */
  KOVA_NOT_BMP,           /* not a BMP file or packed DIB */
  KOVA_TRUNCATED,         /* the data ends before what it announces */
  KOVA_BAD_HEADER,        /* sizes or offsets in the data that cannot be right */
  KOVA_TOO_LARGE,         /* dimensions beyond what the library handles */
  KOVA_UNSUPPORTED,       /* a format, depth or mode the library does not handle */
  KOVA_OUT_OF_MEMORY,
  KOVA_WRITE_FAILED,      /* (not from these calls) */
  KOVA_TOO_MANY_COLORS,   /* more colours, or pixel values, than the format holds */
  KOVA_BAD_WIDTH,         /* a width the format cannot store */
  KOVA_UNKNOWN_EXTENSION, /* (not from these calls) */
  KOVA_NOT_MKI,           /* no MAKI01 signature */
  KOVA_BAD_ARGUMENT       /* a null or out-of-range argument (since version 1.2;
                             earlier ones said KOVA_BAD_HEADER) */
} KovaError;

/* A decoded picture: width x height 8-bit palette indexes, top-down, rows of
 * exactly width bytes (no padding), and what the file said about itself.
 * Texts are CP932 bytes as stored in the file, NUL-terminated. */
typedef struct KovaImage {
  int32_t width, height;   /* as displayed (MAG: the display rectangle's width;
                              200-line MAG, MKI: rows already doubled) */
  int32_t colors;          /* 16 or 256 */
  uint8_t palette[256][3]; /* R, G, B; entries past colors are 0 (a Pi file of
                              more than 4 planes may give more) */
  uint8_t *pixels;         /* owned by the image; kova_image_free frees it */
  KovaFormat format;       /* what it was decoded from */
  char author[64];         /* MAG: the id block's user name; Pi: the "User:" name */
  char comment[1024];      /* MAG comment / Pi memo, line breaks kept */
  /* MAG facts (MKI: the place and line200 too) */
  int32_t display_left, display_top; /* the picture's place on the screen */
  int32_t line200;                   /* 1: stored with half the rows (mode bit 0) */
  uint8_t machine_code, machine_flag, screen_mode;
  /* Pi facts */
  uint8_t pi_mode, pi_n, pi_m;       /* aspect n:m */
  char pi_saver[5];                  /* 4 bytes + NUL */
} KovaImage;

/* The format by signature (not by name). */
KovaFormat kova_detect(const void *data, size_t size);
/* Decodes data (format KOVA_FORMAT_UNKNOWN: by signature) into *image
 * (zeroed first). The caller frees it with kova_image_free. */
int kova_decode(const void *data, size_t size, KovaFormat format, KovaImage *image,
                KovaError *error);
/* Width and height from the header alone, without decoding: data may be
 * the file's first KOVA_HEAD_BYTES bytes (or all of it, when shorter). */
int kova_probe(const void *data, size_t size, KovaFormat format, int32_t *width,
               int32_t *height, int32_t *colors, KovaError *error);

/* The bytes at a file's start that hold the header and palette of any
 * picture the library reads. (Since version 1.3 of the library.) */
#define KOVA_HEAD_BYTES 67584
/* From the header alone, as kova_probe: the largest size in bytes a file
 * with this header can usefully have, at most its header, palette and the
 * largest coded form of a picture of its size and kind. Decoding reads
 * nothing past it, so a program that must not read more than a picture can
 * need (a thumbnailer, a desktop image loader) may refuse a longer file
 * unread. KOVA_TRUNCATED: data ends before the header does; KOVA_BAD_HEADER
 * also when the header puts the picture's data further out than that.
 * (Since version 1.3 of the library.) */
int kova_max_file_size(const void *data, size_t size, KovaFormat format, uint64_t *max_size,
                       KovaError *error);
/* The largest picture, in pixels (4096 x 4096), that Kova's thumbnailer and
 * desktop loaders take, so that none needs more than about 64 MB on any
 * file; the library itself decodes larger ones. */
#define KOVA_DESKTOP_MAX_PIXELS 16777216
void kova_image_free(KovaImage *image);

/* Encodes image (colors 16 or 256) as MAG or Pi into a new buffer *out of
 * *out_size bytes, freed with kova_free. Pi holds 16 colours: a pixel of 16
 * or more is refused (KOVA_TOO_MANY_COLORS). MAG takes any width: rows are
 * stored widened to whole flag bytes (8 pixels at 16 colours, 4 at 256)
 * and the header says the picture's width, at which kova_decode gives it
 * back. The image's author, comment, MAG and Pi facts are written as given
 * (zero/empty: the defaults). A null image, out or out_size, no pixels, a
 * colour count other than 16 or 256 or a size under 1: KOVA_BAD_ARGUMENT. */
int kova_encode(const KovaImage *image, KovaFormat format, void **out, size_t *out_size,
                KovaError *error);
void kova_free(void *buffer);

/* Makes *image (zeroed first) an indexed picture of the width x height
 * true-colour picture at rgb (pixels of red, green, blue bytes, rows stride
 * bytes apart, top row first) with at most max_colors (2..256) palette
 * entries: the picture's own colours, in the order they first appear, when
 * it has no more than that, so that nothing changes; else colours chosen by
 * median cut refined by k-means, each pixel taking the nearest (dither
 * nonzero: Floyd-Steinberg error diffusion). image->colors is 16 when at
 * most 16 entries are used, else 256, as kova_encode takes them; the caller
 * frees it with kova_image_free. A null rgb or image, a size under 1, a
 * stride short of the width or max_colors outside 2..256:
 * KOVA_BAD_ARGUMENT. (Since version 1.1 of the library.) */
int kova_quantize(const uint8_t *rgb, int32_t width, int32_t height, size_t stride,
                  int32_t max_colors, int dither, KovaImage *image, KovaError *error);

/* A short English reason for error. */
const char *kova_error_text(KovaError error);

#ifdef __cplusplus
}
#endif
#endif
