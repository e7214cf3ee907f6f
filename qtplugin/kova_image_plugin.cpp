/*
 * Answers Qt's question of what can be done with a format name or an open device, and makes the
 * handler that then does the work.
 */
#include "kova_image_plugin.h"

#include "kova_image_handler.h"

QImageIOPlugin::Capabilities KovaImagePlugin::capabilities(QIODevice* device,
                                                           const QByteArray& format) const {
  if (format == "mag" || format == "pi") return CanRead | CanWrite;
  if (format == "mki") return CanRead;  // the format before MAG: reading only
  // Contents are looked at only when no format is named; an unknown name gets no capabilities.
  if (!format.isEmpty() || !device || !device->isOpen()) return {};
  Capabilities capabilities;
  if (device->isReadable() && !KovaImageHandler::FormatOf(device).isEmpty()) capabilities |= CanRead;
  return capabilities;
}

QImageIOHandler* KovaImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new KovaImageHandler;
  handler->setDevice(device);
  // Without a name the format comes from the device's first bytes, and stays empty when they match
  // no signature.
  handler->setFormat(format.isEmpty() ? KovaImageHandler::FormatOf(device) : format);
  return handler;
}
