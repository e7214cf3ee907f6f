// Files dropped from any program (text/uri-list) and dragging one file out.
//
// Every top-level window takes Qt's drag events, so drops over its children
// arrive too; an application event filter asks the core which window takes
// the drop (the window under the point or the nearest parent with
// WS_EX_ACCEPTFILES) at every move and refuses it where none does. A drag out is a QDrag
// of the file's URL with the program's own cursors.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

#include "qt_desktop_exchange.h"
#include "qt_window.h"
#include "user/driver.h"

namespace qtdriver {
namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toUtf8().toStdString());
  return files;
}

// The deepest host window at pos of receiver.
HostWindow* HostWindowAt(QWidget* receiver, QPoint pos) {
  QWidget* deepest = receiver->childAt(pos);
  for (QWidget* w = deepest ? deepest : receiver; w != nullptr; w = w->parentWidget())
    if (auto* host = dynamic_cast<HostWindow*>(w)) return host;
  return nullptr;
}

bool Drag(QWidget* receiver, QDropEvent* event) {
  std::vector<std::string> files = LocalFiles(event->mimeData());
  if (files.empty()) return false;
  QPoint pos = event->position().toPoint();
  HostWindow* host = HostWindowAt(receiver, pos);
  if (host == nullptr) return false;
  // A refused enter would get no moves: the moves that follow it decide.
  bool taken = event->type() == QEvent::DragEnter || user::DropTargetOf(host->hwnd()) != 0;
  if (taken && event->type() == QEvent::Drop) {
    QPoint client = host->client()->mapFromGlobal(receiver->mapToGlobal(pos));
    POINT pt = {static_cast<int16_t>(client.x()), static_cast<int16_t>(client.y())};
    taken = user::OnFilesDropped(host->hwnd(), pt, files);
  }
  if (taken) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
  return true;
}

class DropFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        if (auto* host = dynamic_cast<HostWindow*>(object); host != nullptr && host->isWindow())
          host->setAcceptDrops(true);
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        if (auto* widget = qobject_cast<QWidget*>(object))
          return Drag(widget, static_cast<QDropEvent*>(event));
        return false;
      default:
        return false;
    }
  }
};

QPixmap CursorPixmap(const user::PictureView& picture) {
  if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return {};
  return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width,
                                   picture.height, static_cast<qsizetype>(picture.width) * 4,
                                   QImage::Format_ARGB32)
                                .copy());
}

class QtDrag final : public user::DragHost {
 public:
  bool DragFile(HWND source, const std::string& hostPath, const user::PictureView& refused,
                const user::PictureView& accepted) override {
    // A drag starts only with the button held, or it would wait for a press.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return false;
    QObject* from = FindHostWindow(source);
    auto* drag = new QDrag(from != nullptr ? from : qApp);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromUtf8(hostPath.c_str()))});
    drag->setMimeData(data);
    QPixmap refusedCursor = CursorPixmap(refused);
    QPixmap acceptedCursor = CursorPixmap(accepted);
    if (!refusedCursor.isNull()) drag->setDragCursor(refusedCursor, Qt::IgnoreAction);
    if (!acceptedCursor.isNull()) drag->setDragCursor(acceptedCursor, Qt::CopyAction);
    return drag->exec(Qt::CopyAction) == Qt::CopyAction;
  }
};

}  // namespace

user::DragHost* QtDragSection() {
  static QtDrag drag;
  qApp->installEventFilter(new DropFilter(qApp));
  return &drag;
}

}  // namespace qtdriver
