// Compiled with UTF-8 literals: it includes Qt's headers.
#include "modal_screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>

bool SaveModalScreenshotAndClose(const char* hostPath) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || hostPath == nullptr) return false;
  QCoreApplication::sendPostedEvents();
  modal->repaint();
  // The screen's pixels, as the host drew them; without a screen to read,
  // the widget renders itself.
  QPixmap picture;
  QRect frame = modal->frameGeometry();
  if (QScreen* screen = modal->screen())
    picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (picture.isNull()) picture = modal->grab();
  bool saved = picture.save(QString::fromUtf8(hostPath), "PNG");
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->accept();
  else
    modal->close();
  return saved;
}
