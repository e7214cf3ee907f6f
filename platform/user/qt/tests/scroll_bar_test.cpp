// Real scroll-bar use on real widgets: arrows, page areas and the thumb make
// the original's WM_HSCROLL / WM_VSCROLL sequences, and the thumb moves only
// when the program sets the position.
#include "qt_test_support.h"

namespace {

using qttest::Expected;
using qttest::Only;
using qttest::Pump;

// Ties a bar's SB_ constant to the message it sends, so one test body can run for both bars; name
// just labels a failure.
struct BarCase {
  const char* name;
  int bar;
  UINT message;
};
constexpr BarCase kBars[] = {{"vertical", SB_VERT, WM_VSCROLL}, {"horizontal", SB_HORZ, WM_HSCROLL}};

class ScrollBarTest : public qttest::QtWindowTest {
 protected:
  // Leaves both bars at 50 of 0 to 100, with room on both sides of the thumb. The range is set
  // before the position so that 50 lies inside it, and the log is cleared last, so later checks
  // don't see messages from opening and setup.
  HWND OpenWithBars() {
    HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL);
    for (int bar : {SB_HORZ, SB_VERT}) {
      SetScrollRange(hwnd, bar, 0, 100, TRUE);
      SetScrollPos(hwnd, bar, 50, TRUE);
    }
    Pump();
    qttest::Log().clear();
    return hwnd;
  }

  void Click(QScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, qttest::ScrollBarPart(bar, part).center());
    Pump();
  }
};

TEST_F(ScrollBarTest, ArrowsAndPagesReportWithoutMovingTheThumb) {
  HWND hwnd = OpenWithBars();
  for (const BarCase& c : kBars) {
    SCOPED_TRACE(c.name);
    QScrollBar* bar = Host(hwnd)->scrollBar(c.bar);
    ASSERT_TRUE(bar->isVisible());
    struct PartCase {
      QStyle::SubControl part;
      WPARAM code;
    };
    // The vertical names serve the horizontal bar too, because Windows gives SB_LINEUP and
    // SB_LINELEFT, SB_PAGEDOWN and SB_PAGERIGHT, and their counterparts the same values.
    for (PartCase p : {PartCase{QStyle::SC_ScrollBarAddLine, SB_LINEDOWN},
                       PartCase{QStyle::SC_ScrollBarSubLine, SB_LINEUP},
                       PartCase{QStyle::SC_ScrollBarAddPage, SB_PAGEDOWN},
                       PartCase{QStyle::SC_ScrollBarSubPage, SB_PAGEUP}}) {
      qttest::Log().clear();
      Click(bar, p.part);
      // Filtering on both messages also catches a click that reports to the wrong bar. One click
      // must give its action code and then SB_ENDSCROLL.
      qttest::ExpectSequence(Only({WM_HSCROLL, WM_VSCROLL}), {{c.message, p.code}, {c.message, SB_ENDSCROLL}});
      EXPECT_EQ(bar->value(), 50);
      EXPECT_EQ(bar->sliderPosition(), 50);
      EXPECT_EQ(GetScrollPos(hwnd, c.bar), 50);
    }
  }
}

TEST_F(ScrollBarTest, HeldArrowRepeatsThenEndsOnce) {
  HWND hwnd = OpenWithBars();
  QScrollBar* bar = Host(hwnd)->scrollBar(SB_VERT);
  QPoint arrow = qttest::ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, arrow);
  QTest::qWait(700);  // past the style's initial repeat delay
  QTest::mouseRelease(bar, Qt::LeftButton, {}, arrow);
  Pump();
  std::vector<qttest::Message> got = Only({WM_VSCROLL});
  // Three messages are at least two repeats and the end. Stopping here on fewer also keeps
  // got.back() below from reading an empty vector.
  ASSERT_GE(got.size(), 3u) << qttest::Describe(got);
  for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].wParam, SB_LINEDOWN);
  EXPECT_EQ(got.back().wParam, SB_ENDSCROLL);
  EXPECT_EQ(bar->value(), 50);
}

TEST_F(ScrollBarTest, ThumbDragTracksThenSetsPositionThenEnds) {
  HWND hwnd = OpenWithBars();
  for (const BarCase& c : kBars) {
    SCOPED_TRACE(c.name);
    qttest::Log().clear();
    QScrollBar* bar = Host(hwnd)->scrollBar(c.bar);
    QPoint start = qttest::ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    // The drag runs along the bar's own axis, 15 pixels a move, so both moves change the thumb's
    // position.
    QPoint step = c.bar == SB_VERT ? QPoint(0, 15) : QPoint(15, 0);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(bar, start + step);
    QTest::mouseMove(bar, start + 2 * step);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + 2 * step);
    Pump();
    std::vector<qttest::Message> got = Only({c.message});
    // Two moves give two SB_THUMBTRACK, the release gives SB_THUMBPOSITION and SB_ENDSCROLL. The
    // indexing below relies on this count.
    ASSERT_EQ(got.size(), 4u) << qttest::Describe(got);
    // The low word of lParam carries the thumb position. Its exact value depends on the style's
    // geometry, so the test demands rising positions above 50 and a final SB_THUMBPOSITION equal
    // to the last track.
    int16_t first = static_cast<int16_t>(LOWORD(got[0].lParam));
    int16_t last = static_cast<int16_t>(LOWORD(got[1].lParam));
    EXPECT_GT(first, 50);
    EXPECT_GT(last, first);
    qttest::ExpectSequence(got, {{c.message, SB_THUMBTRACK, MAKELPARAM(first, 0)},
                                 {c.message, SB_THUMBTRACK, MAKELPARAM(last, 0)},
                                 {c.message, SB_THUMBPOSITION, MAKELPARAM(last, 0)},
                                 {c.message, SB_ENDSCROLL}});
    // The program has not moved it: the thumb is back where the program has it.
    EXPECT_EQ(bar->value(), 50);
    // In Qt sliderPosition can differ from value during a drag, so both are checked.
    EXPECT_EQ(bar->sliderPosition(), 50);
  }
}

TEST_F(ScrollBarTest, SetScrollPosMovesTheThumbSilently) {
  HWND hwnd = OpenWithBars();
  QScrollBar* bar = Host(hwnd)->scrollBar(SB_HORZ);
  // SetScrollPos returns the previous position, here the 50 from OpenWithBars.
  EXPECT_EQ(SetScrollPos(hwnd, SB_HORZ, 70, TRUE), 50);
  Pump();
  EXPECT_EQ(bar->value(), 70);
  EXPECT_TRUE(Only({WM_HSCROLL, WM_VSCROLL}).empty());
  // An empty range hides the bar and gives its room to the client.
  RECT before, after;
  GetClientRect(hwnd, &before);
  SetScrollRange(hwnd, SB_HORZ, 0, 0, TRUE);
  Pump();
  GetClientRect(hwnd, &after);
  EXPECT_TRUE(bar->isHidden());
  // The client's bottom edge moves down by the height the hidden bar used to take.
  EXPECT_EQ(after.bottom - before.bottom, bar->height());
  EXPECT_EQ(Host(hwnd)->client()->height(), after.bottom);
}

}  // namespace
