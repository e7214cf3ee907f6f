// The instance link's sockets in Qt's event loop: a socket notifier per
// socket, so that a hand-over is delivered inside every loop that processes
// host events (GetMessage, PeekMessage, modal dialogs), and a timer for the
// moments the link keeps (request deadlines, a resting listener).
#include "qt_instance_link.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <map>

#include "user/desktop.h"
#include "user/instance_link.h"

namespace qtdriver {
namespace {

struct QtLinkHost : user::InstanceLinkHost {
  void Watch(int fd) override {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [fd] { user::ServiceInstanceLink(fd); });
    notifiers[fd] = notifier;
  }
  void Unwatch(int fd) override {
    auto it = notifiers.find(fd);
    if (it == notifiers.end()) return;
    // The notifier may be the one whose signal is running now.
    it->second->setEnabled(false);
    it->second->deleteLater();
    notifiers.erase(it);
  }
  std::map<int, QSocketNotifier*> notifiers;
};

// Lives to process exit, with the sockets it watches.
QTimer* LinkTimer() {
  static auto* timer = [] {
    auto* t = new QTimer;
    t->setSingleShot(true);
    return t;
  }();
  return timer;
}

void Sync() {
  int wait = user::SyncInstanceLink();
  if (wait < 0)
    LinkTimer()->stop();
  else
    LinkTimer()->start(wait);
}

}  // namespace

user::InstanceLinkHost* QtInstanceLinkSection() {
  static auto* host = new QtLinkHost;
  QObject::connect(LinkTimer(), &QTimer::timeout, Sync);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   Sync);
  return host;
}

}  // namespace qtdriver
