/*
 * Pictures are grabbed from the screen as pixmaps and written as PNG files. Both window functions
 * choose a widget, then share one helper that brings it up to date before the grab; the area
 * function reads the primary screen directly.
 */
#include "qt_screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>

#include "qt_window.h"

namespace {

bool SavePicture(const QPixmap& picture, const char* hostPath) {
  // A failed grab yields a null pixmap, which returns false here before any file is written.
  return !picture.isNull() && picture.save(QString::fromUtf8(hostPath), "PNG");
}

// The screen's pixels show what the host really drew, window manager's
// frame included; without a screen to read, the widget renders itself.
bool SaveWidget(QWidget* widget, const char* hostPath) {
  // Queued events run first, so that pending layout changes are in the picture; repaint then
  // paints at once instead of queueing.
  QCoreApplication::sendPostedEvents();
  widget->repaint();
  QPixmap picture;
  QRect frame = widget->frameGeometry();
  if (QScreen* screen = widget->screen())
    picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (picture.isNull()) picture = widget->grab();
  return SavePicture(picture, hostPath);
}

}  // namespace

bool SaveScreenshot(HWND hwnd, const char* hostPath) {
  qtdriver::HostWindow* window = qtdriver::FindHostWindow(hwnd);
  if (window == nullptr || hostPath == nullptr || !window->IsTopLevel()) return false;
  return SaveWidget(window, hostPath);
}

bool SaveModalScreenshotAndClose(const char* hostPath) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || hostPath == nullptr) return false;
  bool saved = SaveWidget(modal, hostPath);
  // Runs even when saving failed. A QDialog needs accept, because close would reject it.
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->accept();
  else
    modal->close();
  return saved;
}

bool SaveScreenArea(const char* hostPath, int x, int y, int width, int height) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || hostPath == nullptr) return false;
  return SavePicture(screen->grabWindow(0, x, y, width, height), hostPath);
}
