// The GdkPixbuf loader for MAG and Pi pictures, so GTK programs and the
// gdk-pixbuf thumbnailer show them. The loader API hands the file over in
// pieces (begin_load, load_increment, stop_load); MAG and Pi keep their
// sizes and palette where only the whole file tells them apart, so every
// piece is kept and the picture is decoded by libkovacodec at the end.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstring>

#include "kova_codec.h"

namespace {

struct LoadContext {
  GdkPixbufModuleSizeFunc sizeFunc;
  GdkPixbufModulePreparedFunc preparedFunc;
  GdkPixbufModuleUpdatedFunc updatedFunc;
  gpointer userData;
  GByteArray* bytes;
};

gboolean Refuse(GError** error, int code, const char* message) {
  g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
  return FALSE;
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError**) {
  auto* context = g_new0(LoadContext, 1);
  *context = LoadContext{sizeFunc, preparedFunc, updatedFunc, userData, g_byte_array_new()};
  return context;
}

gboolean LoadIncrement(gpointer data, const guchar* buffer, guint size, GError**) {
  auto* context = static_cast<LoadContext*>(data);
  g_byte_array_append(context->bytes, buffer, size);
  return TRUE;
}

// The decoded picture as an RGB pixbuf, handed to the caller's callbacks.
gboolean Deliver(LoadContext* context, const KovaImage& image, GError** error) {
  int width = image.width, height = image.height;
  // The size callback may ask for another size, or for none (a caller that
  // wanted the size only); the loader always gives the picture's own.
  if (context->sizeFunc) {
    context->sizeFunc(&width, &height, context->userData);
    if (width == 0 || height == 0) return TRUE;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height);
  if (!pixbuf) return Refuse(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "no memory for the picture");
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels + static_cast<size_t>(y) * image.width;
    guchar* out = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < image.width; ++x) std::memcpy(out + 3 * x, image.palette[row[x]], 3);
  }
  if (context->preparedFunc) context->preparedFunc(pixbuf, nullptr, context->userData);
  if (context->updatedFunc) context->updatedFunc(pixbuf, 0, 0, image.width, image.height, context->userData);
  g_object_unref(pixbuf);
  return TRUE;
}

gboolean StopLoad(gpointer data, GError** error) {
  auto* context = static_cast<LoadContext*>(data);
  KovaImage image{};
  KovaError reason = KOVA_OK;
  gboolean ok = kova_decode(context->bytes->data, context->bytes->len, KOVA_FORMAT_UNKNOWN, &image, &reason);
  if (ok && image.format != KOVA_FORMAT_MAG && image.format != KOVA_FORMAT_PI && image.format != KOVA_FORMAT_MKI)
    ok = Refuse(error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, "not a MAG, Pi or MKI picture");
  else if (!ok)
    Refuse(error, reason == KOVA_OUT_OF_MEMORY ? GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY
                                               : GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
           kova_error_text(reason));
  else
    ok = Deliver(context, image, error);
  kova_image_free(&image);
  g_byte_array_unref(context->bytes);
  g_free(context);
  return ok;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->begin_load = BeginLoad;
  module->load_increment = LoadIncrement;
  module->stop_load = StopLoad;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  // "Pi" is a weak signature: the relevance stays below the MAG one.
  static GdkPixbufModulePattern signatures[] = {
      {const_cast<gchar*>("MAKI02  "), nullptr, 100},
      {const_cast<gchar*>("MAKI01A "), nullptr, 100},
      {const_cast<gchar*>("MAKI01B "), nullptr, 100},
      {const_cast<gchar*>("Pi"), nullptr, 50},
      {nullptr, nullptr, 0}};
  static const gchar* mimeTypes[] = {"image/x-mag", "image/x-pi", "image/x-mki", nullptr};
  static const gchar* extensions[] = {"mag", "pi", "mki", nullptr};
  info->name = const_cast<gchar*>("kova");
  info->signature = signatures;
  info->description = const_cast<gchar*>("MAG, Pi and MKI pictures");
  info->mime_types = const_cast<gchar**>(mimeTypes);
  info->extensions = const_cast<gchar**>(extensions);
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
}
}
