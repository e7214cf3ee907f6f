// The Qt image-format plug-in for MAG and Pi: Qt asks it which formats it
// serves and gets a handler for each file (kova_image_handler.h).
#pragma once

#include <QImageIOPlugin>

class KovaImagePlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "kova.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
