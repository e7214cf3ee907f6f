// The help window: one top-level QTextBrowser for the program, made on the
// first WinHelp request and reused; HELP_QUIT, Escape and Ctrl+W hide it
// (keys of its own, so it closes also where no window manager offers a
// close box).
#include "qt_help.h"

#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "shell_exec.h"
#include "user/desktop.h"

namespace qtdriver {
namespace {

constexpr int kHelpWidth = 640, kHelpHeight = 480;

QTextBrowser*& Browser() {
  static QTextBrowser* browser = nullptr;
  return browser;
}

struct HelpWindow : user::HelpHost {
  bool Show(const char* hostPath, const char* anchor) override {
    QTextBrowser*& browser = Browser();
    if (!browser) {
      // Lives to process exit, like the program's own windows.
      browser = new QTextBrowser;
      browser->setOpenExternalLinks(true);
      browser->resize(kHelpWidth, kHelpHeight);
      for (QKeySequence keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        QObject::connect(new QShortcut(keys, browser), &QShortcut::activated, browser,
                         &QWidget::hide);
    }
    QUrl file = QUrl::fromLocalFile(QString::fromUtf8(hostPath));
    if (browser->source().adjusted(QUrl::RemoveFragment) != file)
      browser->setSource(file);
    else
      browser->reload();  // the file may have changed since
    if (browser->document()->isEmpty()) return false;
    browser->setWindowTitle(browser->documentTitle());
    browser->show();
    browser->raise();
    browser->activateWindow();
    if (*anchor)
      browser->scrollToAnchor(QString::fromUtf8(anchor));
    else
      browser->verticalScrollBar()->setValue(0);
    return true;
  }
  void Close() override {
    if (Browser()) Browser()->hide();
  }
};

}  // namespace

user::HelpHost* QtHelpSection() {
  static HelpWindow window;
  return &window;
}

QTextBrowser* HelpBrowser() { return Browser(); }

}  // namespace qtdriver
