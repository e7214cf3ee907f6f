// The help window: WinHelp opens the help file in a text browser, at the
// contents or at a numbered topic, and HELP_QUIT, Escape or Ctrl+W close it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTextBrowser>

#include <string>

#include "platform.h"
#include "qt_help.h"
#include "test_support.h"

namespace {

// Contents at the top, topic 200 far below, topic 201 after it.
std::string HelpFile() {
  // The title is checked later as the browser's window title, so the two strings must stay the
  // same.
  std::string page = "<html><head><title>Kova Help</title></head><body><h1>Contents</h1>";
  // These paragraphs push topic 200 below the first screen. Without them its scroll position could
  // be 0 and the test could not tell a jump from no jump.
  for (int i = 0; i < 200; ++i) page += "<p>filler line</p>";
  page += "<a name=\"200\"></a><h2>Viewer settings</h2>";
  // The text after topic 200 leaves room to scroll its heading up to the top, and puts topic 201
  // at a larger scroll value.
  for (int i = 0; i < 200; ++i) page += "<p>more</p>";
  page += "<a name=\"201\"></a><h2>Filer settings</h2></body></html>";
  return page;
}

TEST(HelpWindow, ShowsTheTopicAndTheContents) {
  std::string dir = test::ScratchDir("help_window");
  std::string page = HelpFile();
  test::WriteBytes(dir + "/kova.hlp", test::Bytes(page.begin(), page.end()));
  // The file was written as kova.hlp, so on a case-sensitive file system this name opens it only
  // if the lookup ignores case.
  std::string path = dir + "/KOVA.HLP";

  ASSERT_TRUE(WinHelp(0, path.c_str(), HELP_CONTEXT, 200));
  QTextBrowser* browser = qtdriver::HelpBrowser();
  ASSERT_NE(browser, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(browser->windowTitle(), QString("Kova Help"));
  int at200 = browser->verticalScrollBar()->value();
  EXPECT_GT(at200, 0);
  // The topic's heading is at the top of the view.
  QTextCursor top = browser->cursorForPosition(QPoint(5, 5));
  // The point near the corner can fall in the block just before the heading, so the next block is
  // accepted as well.
  EXPECT_TRUE(top.block().text().contains("Viewer settings") ||
              top.block().next().text().contains("Viewer settings"))
      << top.block().text().toStdString();

  // Help is still open here. The old browser pointer is used for the checks that follow, so the
  // call has to reuse that window.
  ASSERT_TRUE(WinHelp(0, path.c_str(), HELP_CONTEXT, 201));
  EXPECT_GT(browser->verticalScrollBar()->value(), at200);
  ASSERT_TRUE(WinHelp(0, path.c_str(), HELP_INDEX, 0));
  EXPECT_EQ(browser->verticalScrollBar()->value(), 0);

  EXPECT_TRUE(WinHelp(0, nullptr, HELP_QUIT, 0));
  EXPECT_FALSE(browser->isVisible());
  // A missing file has to fail without bringing back the window that HELP_QUIT has just hidden.
  EXPECT_FALSE(WinHelp(0, (dir + "/missing.hlp").c_str(), HELP_INDEX, 0));
  EXPECT_FALSE(browser->isVisible());
}

TEST(HelpWindow, EscapeAndCtrlWCloseIt) {
  std::string dir = test::ScratchDir("help_keys");
  std::string page = HelpFile();
  test::WriteBytes(dir + "/kova.hlp", test::Bytes(page.begin(), page.end()));
  const std::string path = dir + "/kova.hlp";
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WinHelp(0, path.c_str(), HELP_INDEX, 0));
    QTextBrowser* browser = qtdriver::HelpBrowser();
    // Qt matches a window's shortcuts while that window is active, so the key must not be sent
    // earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
    QTest::keyClick(browser, c.key, c.modifiers);
    EXPECT_FALSE(browser->isVisible());
  }
}

}  // namespace
