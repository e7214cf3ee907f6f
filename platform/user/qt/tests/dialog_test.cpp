// Dialogs on Qt's offscreen platform: typing into a dialog's edit through
// the host window, the desktop's message box and file and colour dialogs
// answered through their Qt widgets while the program's queue keeps running.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "qt_dialogs.h"
#include "qt_test_support.h"

namespace {

constexpr int kEdit = 108;
constexpr UINT kTickTimer = 5;

constexpr DialogItemResource kItems[] = {
    EditText(kEdit, 4, 4, 100, 12, ES_LOWERCASE | ES_AUTOHSCROLL),
    CheckBox(112, "Object", 4, 20, 60, 10),
    DefPushButton(IDOK, "OK", 4, 36, 40, 14),
    PushButton(IDCANCEL, "Cancel", 50, 36, 40, 14),
};
constexpr DialogResource kDialogs[] = {
    {"DLG_QT", "Qt dialog", kDialogStyle, nullptr, 0, 20, 20, 120, 56, kItems},
    {"DLG_CENTER", "Centred", kDialogStyle | DS_CENTER, nullptr, 0, 20, 20, 120, 56, kItems},
};

std::string g_text;
std::vector<WPARAM> g_clicked;
std::function<void(HWND)> g_onInit;
bool g_endOnChange = false;  // the edit's first change ends the dialog with kEdit

BOOL TypingProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (g_onInit) g_onInit(hdlg);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) g_clicked.push_back(wParam);
      if (g_endOnChange && wParam == kEdit && HIWORD(static_cast<DWORD>(lParam)) == EN_CHANGE) {
        EndDialog(hdlg, kEdit);
        return TRUE;
      }
      if (wParam != IDOK && wParam != IDCANCEL) return TRUE;
      char text[80];
      GetDlgItemText(hdlg, kEdit, text, sizeof text);
      g_text = text;
      EndDialog(hdlg, wParam);
      return TRUE;
    default: return FALSE;
  }
}

// Calls act with the application-modal widget of type T once it is shown.
template <typename T>
void WhenShown(std::function<void(T*)> act) {
  QTimer::singleShot(10, [act] {
    if (T* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible())
      act(w);
    else
      WhenShown<T>(act);
  });
}

class DialogQtTest : public qttest::QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    RegisterDialogs(kDialogs);
    g_text.clear();
    g_clicked.clear();
    g_onInit = nullptr;
    g_endOnChange = false;
    dir = std::filesystem::path(KOVA_TEST_TMP) / "dialog_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "pic.mag") << "MAKI02";
  }
  void TearDown() override {
    g_onInit = nullptr;
    QtWindowTest::TearDown();
  }
  std::filesystem::path dir;
};

template <typename T>
T* WidgetOf(HWND hdlg, int id) {
  qtdriver::HostWindow* window = qtdriver::FindHostWindow(GetDlgItem(hdlg, id));
  return window ? window->findChild<T*>() : nullptr;
}

TEST_F(DialogQtTest, TypedLettersBecomeLowerCaseAndEnterPressesTheDefaultButton) {
  QString shown;
  bool focused = false;
  g_onInit = [&](HWND hdlg) {
    QTimer::singleShot(0, [&, hdlg] {
      QLineEdit* edit = WidgetOf<QLineEdit>(hdlg, kEdit);
      ASSERT_NE(edit, nullptr);
      focused = edit->window()->focusWidget() == edit;
      QTest::keyClicks(edit, QStringLiteral("AbC9"));
      shown = edit->text();
      QTest::keyClick(edit, Qt::Key_Return);
    });
  };
  EXPECT_EQ(DialogBoxParam(0, "DLG_QT", 0, TypingProc, 0), IDOK);
  EXPECT_EQ(g_text, "abc9");
  EXPECT_EQ(shown, QStringLiteral("abc9"));
  EXPECT_TRUE(focused);
}

// The user's click on a push button, or typing that the dialog answers by
// ending, reaches the dialog from inside the host's event handling while the
// modal loop waits with an empty queue: the dialog must end then, without
// another event. A dialog still open long after is cancelled by a watchdog.
TEST_F(DialogQtTest, ADialogEndedFromTheHostsInputClosesWithoutFurtherInput) {
  struct Case {
    const char* name;
    bool endOnChange;
    void (*act)(HWND hdlg);
    int expected;
  };
  const Case cases[] = {
      {"push button clicked", false,
       [](HWND hdlg) {
         QPushButton* ok = WidgetOf<QPushButton>(hdlg, IDOK);
         ASSERT_NE(ok, nullptr);
         QTest::mouseClick(ok, Qt::LeftButton);
       },
       IDOK},
      {"edit typed into", true,
       [](HWND hdlg) {
         QLineEdit* edit = WidgetOf<QLineEdit>(hdlg, kEdit);
         ASSERT_NE(edit, nullptr);
         QTest::keyClick(edit, Qt::Key_A);
       },
       kEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_endOnChange = c.endOnChange;
    bool stuck = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    g_onInit = [&](HWND hdlg) {
      QObject::connect(&watchdog, &QTimer::timeout, [&stuck, hdlg] {
        stuck = true;
        PostMessage(hdlg, WM_COMMAND, IDCANCEL, 0);
      });
      // Once the dialog is shown and painted the queue is empty.
      QTimer::singleShot(50, [&c, &watchdog, hdlg] {
        watchdog.start(2000);
        c.act(hdlg);
      });
    };
    EXPECT_EQ(DialogBoxParam(0, "DLG_QT", 0, TypingProc, 0), c.expected);
    EXPECT_FALSE(stuck);
  }
}

TEST_F(DialogQtTest, APlainCheckBoxChangesOnlyThroughCheckDlgButton) {
  bool afterClick = true, afterCheck = false;
  UINT coreAfterClick = 9;
  g_onInit = [&](HWND hdlg) {
    QTimer::singleShot(0, [&, hdlg] {
      QCheckBox* box = WidgetOf<QCheckBox>(hdlg, 112);
      ASSERT_NE(box, nullptr);
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
      afterClick = box->isChecked();
      coreAfterClick = IsDlgButtonChecked(hdlg, 112);
      CheckDlgButton(hdlg, 112, 1);
      afterCheck = box->isChecked();
      QTest::keyClick(box, Qt::Key_Escape);
    });
  };
  EXPECT_EQ(DialogBoxParam(0, "DLG_QT", 0, TypingProc, 0), IDCANCEL);
  EXPECT_FALSE(afterClick);
  EXPECT_EQ(coreAfterClick, 0u);
  ASSERT_FALSE(g_clicked.empty());
  EXPECT_EQ(g_clicked.front(), 112);
  EXPECT_TRUE(afterCheck);
}

TEST_F(DialogQtTest, EscapeCancels) {
  g_onInit = [](HWND hdlg) {
    QTimer::singleShot(0, [hdlg] {
      QTest::keyClick(qtdriver::FindHostWindow(hdlg)->windowHandle(), Qt::Key_Escape);
    });
  };
  EXPECT_EQ(DialogBoxParam(0, "DLG_QT", 0, TypingProc, 0), IDCANCEL);
}

TEST_F(DialogQtTest, MessageBoxShowsTheTextWhileTimersKeepRunning) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  SetTimer(owner, kTickTimer, 10, nullptr);
  QString text, title;
  bool ownerEnabled = true;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    title = box->windowTitle();
    ownerEnabled = IsWindowEnabled(owner);
    // Let a few ticks of the owner's timer through before answering.
    QTimer::singleShot(60, box, [box] { box->accept(); });
  });
  EXPECT_EQ(MessageBox(owner, "Saved.", "Kova", MB_ICONINFORMATION), IDOK);
  KillTimer(owner, kTickTimer);
  EXPECT_EQ(text, QStringLiteral("Saved."));
  EXPECT_EQ(title, QStringLiteral("Kova"));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(qttest::Only({WM_TIMER}, owner).empty());
}

TEST_F(DialogQtTest, AChosenFileComesBackAndACancelLeavesTheName) {
  char file[MAX_PATH_BYTES] = "pic.mag";
  std::string initialDir = dir.string();
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "MAG\0*.mag\0All\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = initialDir.c_str();
  ofn.lpstrTitle = "Open";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

  QString shownDir, shownFilter;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    shownDir = d->directory().absolutePath();
    shownFilter = d->selectedNameFilter();
    d->reject();
  });
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(file, "pic.mag");
  EXPECT_EQ(shownDir.toStdString(), std::filesystem::canonical(dir).string());
  EXPECT_EQ(shownFilter, QStringLiteral("MAG (*.mag)"));

  std::string chosen = (dir / "pic.mag").string();
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(chosen));
    QMetaObject::invokeMethod(d, "accept");
  });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::filesystem::canonical(file), std::filesystem::canonical(chosen));
}

// A save dialog asks before it names an existing file only when the
// program asks for that (OFN_OVERWRITEPROMPT); the viewer asks in its own
// words.
TEST_F(DialogQtTest, ASaveDialogConfirmsReplacingOnlyWhenAskedTo) {
  for (DWORD flags : {DWORD{0}, OFN_OVERWRITEPROMPT}) {
    char file[MAX_PATH_BYTES] = "pic.mag";
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = flags;
    bool confirms = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
      d->reject();
    });
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(confirms, flags == OFN_OVERWRITEPROMPT);
  }
}

// A new name CP932 cannot hold, chosen in a save dialog, reaches the
// program as a path that creates the file under that name.
TEST_F(DialogQtTest, ASaveDialogTakesANewNameOutsideCp932) {
  const std::string chosen = (dir / "\xC3\xA9t\xC3\xA9.pi").string();  // "été.pi"
  std::filesystem::remove(chosen);
  char file[MAX_PATH_BYTES] = "";
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(chosen));
    QMetaObject::invokeMethod(d, "accept");
  });
  ASSERT_TRUE(GetSaveFileName(&ofn));
  ASSERT_EQ(std::string(file).rfind(std::filesystem::canonical(dir).string() + "/", 0), 0u) << file;
  HFILE f = _lcreat(file, 0);
  ASSERT_NE(f, HFILE_ERROR) << file;
  _lclose(f);
  EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(DialogQtTest, ChooseColorStartsFromTheColourAndReturnsTheChoice) {
  COLORREF custom[16] = {};
  CHOOSECOLOR cc = {};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(10, 20, 30);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  QColor start;
  WhenShown<QColorDialog>([&](QColorDialog* d) {
    start = d->currentColor();
    d->setCurrentColor(QColor(200, 100, 50));
    QMetaObject::invokeMethod(d, "accept");
  });
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(start, QColor(10, 20, 30));
  EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
}

}  // namespace

TEST_F(DialogQtTest, AnOwnedDialogStaysUsableWhileItsOwnerIsDisabled) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  bool dialogEnabled = false, editEnabled = false, ownerDisabled = false;
  g_onInit = [&](HWND hdlg) {
    QTimer::singleShot(0, [&, hdlg] {
      ownerDisabled = !qtdriver::FindHostWindow(owner)->isEnabled();
      dialogEnabled = qtdriver::FindHostWindow(hdlg)->isEnabled();
      QLineEdit* edit = WidgetOf<QLineEdit>(hdlg, kEdit);
      editEnabled = edit && edit->isEnabled();
      EndDialog(hdlg, IDCANCEL);
    });
  };
  EXPECT_EQ(DialogBoxParam(0, "DLG_QT", owner, TypingProc, 0), IDCANCEL);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(dialogEnabled);
  EXPECT_TRUE(editEnabled);
}

// The full-screen case: a topmost popup over its owner, closed by a click,
// and a dialog opened at once, with activations the host answers late (the
// owner's, then the dialog's). They must settle instead of being asked for
// again and again: the idle dialog then sees no activation at all, and one
// Escape ends it. An exchange that never settles starves Qt's timers too,
// so a watchdog thread ends the test program then.
TEST_F(DialogQtTest, AnIdleDialogAfterAClosedTopmostPopupStaysActiveAndEndsOnEscape) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HWND popup = CreateWindowEx(WS_EX_TOPMOST, qttest::kPlainClass, "full", WS_POPUP, 0, 0, 640,
                              480, owner, 0, 0, nullptr);
  ASSERT_NE(popup, 0);
  ShowWindow(popup, SW_SHOW);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Host(popup)));
  qttest::Pump();
  DestroyWindow(popup);  // as its click handler does; the owner becomes active
  size_t before = 0, quiet = 0;
  g_onInit = [&](HWND hdlg) {
    QTimer::singleShot(50, [owner, hdlg] {
      SetActiveWindow(owner);
      SetActiveWindow(hdlg);
    });
    QTimer::singleShot(150, [&] { before = qttest::Only({WM_ACTIVATE}, owner).size(); });
    QTimer::singleShot(450, [&, hdlg] {
      quiet = qttest::Only({WM_ACTIVATE}, owner).size() - before;
      QTest::keyClick(Host(hdlg)->windowHandle(), Qt::Key_Escape);
    });
  };
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    std::fprintf(stderr, "the dialog's activations never settled\n");
    std::abort();
  });
  int result = DialogBoxParam(0, "DLG_QT", owner, TypingProc, 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(quiet, 0u);
}

QPoint Centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Where a dialog opens: the template's point from the owner's client area
// (the screen's origin without an owner), DS_CENTER on the owner's frame.
// Each is the desktop's dialog (no minimise or maximise button), transient
// for its owner.
TEST_F(DialogQtTest, DialogsOpenWhereTheirTemplatesPlaceThemAsTheOwnersDialogs) {
  HWND owner = Open(qttest::kMenuClass, WS_OVERLAPPEDWINDOW | WS_VSCROLL, 200, 150, 400, 300);
  struct Seen {
    RECT frame;
    Qt::WindowFlags flags;
    QWindow* transientFor;
  };
  auto open = [&](const char* name, HWND by) {
    Seen seen = {};
    g_onInit = [&seen](HWND hdlg) {
      QTimer::singleShot(0, [&seen, hdlg] {
        GetWindowRect(hdlg, &seen.frame);
        seen.flags = Host(hdlg)->windowFlags();
        seen.transientFor = Host(hdlg)->windowHandle()->transientParent();
        EndDialog(hdlg, IDOK);
      });
    };
    EXPECT_EQ(DialogBoxParam(0, name, by, TypingProc, 0), IDOK) << name;
    return seen;
  };
  Seen alone = open("DLG_QT", 0), owned = open("DLG_QT", owner), centred = open("DLG_CENTER", owner);
  POINT origin = {0, 0};
  ClientToScreen(owner, &origin);
  EXPECT_EQ(owned.frame.left, origin.x + alone.frame.left);
  EXPECT_EQ(owned.frame.top, origin.y + alone.frame.top);
  RECT ownerFrame;
  GetWindowRect(owner, &ownerFrame);
  QPoint offset = Centre(centred.frame) - Centre(ownerFrame);
  EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
  for (const Seen& s : {owned, centred}) {
    EXPECT_EQ(s.flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(s.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(s.transientFor, Host(owner)->windowHandle());
  }
}

// A message box is centred on its owner, transient for it, and Escape
// answers it.
TEST_F(DialogQtTest, AMessageBoxIsCentredOnItsOwnerAndEscapeAnswersIt) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW, 300, 200, 500, 400);
  QPoint centre;
  QWindow* transientFor = nullptr;
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    centre = box->frameGeometry().center();
    transientFor = box->windowHandle()->transientParent();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(MessageBox(owner, "Saved.", "Kova", MB_ICONINFORMATION), IDOK);
  RECT frame;
  GetWindowRect(owner, &frame);
  EXPECT_LE((centre - Centre(frame)).manhattanLength(), 2);
  EXPECT_EQ(transientFor, Host(owner)->windowHandle());
}

// A Yes/No question: No is the default, so Enter and Escape both answer No;
// only Yes itself answers Yes.
TEST_F(DialogQtTest, AYesNoQuestionAnswersNoUnlessYesIsChosen) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  struct Case {
    const char* what;
    std::function<void(QMessageBox*)> answer;
    int expected;
  } cases[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, IDNO},
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, IDNO},
      {"Yes", [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool twoButtons = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      twoButtons = box->buttons().size() == 2;
      c.answer(box);
    });
    EXPECT_EQ(MessageBox(owner, "Replace?", "Kova", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION),
              c.expected);
    EXPECT_TRUE(twoButtons);
  }
}

// The file dialog speaks the programs' language: Qt's Japanese texts, where
// the translations are installed and the locale names no other language.
TEST_F(DialogQtTest, TheFileDialogSpeaksJapanese) {
  QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(folder + QStringLiteral("/qtbase_ja.qm")))
    GTEST_SKIP() << "Qt's Japanese translations are not installed (qt6-translations-l10n)";
  QLocale::Language language = QLocale::system().language();
  if (language != QLocale::C && language != QLocale::English && language != QLocale::Japanese)
    GTEST_SKIP() << "the locale names another language";
  QString lookIn;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    if (auto* label = d->findChild<QLabel*>(QStringLiteral("lookInLabel"))) lookIn = label->text();
    d->reject();
  });
  char file[MAX_PATH_BYTES] = "";
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_FALSE(lookIn.isEmpty());
  EXPECT_NE(lookIn, QStringLiteral("Look in:"));
  EXPECT_EQ(lookIn, QCoreApplication::translate("QFileDialog", "Look in:"));
}

// A dialog window starts at 1 x 1, smaller than its frame, before it is
// placed: Qt is never asked for a negative size (it would warn for every
// dialog, and the size limits would be lost).
std::vector<QString> g_warnings;
QtMessageHandler g_previousHandler = nullptr;
void RecordWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("Negative sizes"))) g_warnings.push_back(text);
  g_previousHandler(type, context, text);
}

TEST_F(DialogQtTest, ADialogSmallerThanItsFrameAsksQtForNoNegativeSize) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  g_warnings.clear();
  g_previousHandler = qInstallMessageHandler(RecordWarning);
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, qttest::kPlainClass, "dialog",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1, 1, owner, 0, 0,
                               nullptr);
  windows_.push_back(dialog);
  MoveWindow(dialog, 60, 60, 240, 160, FALSE);
  ShowWindow(dialog, SW_SHOW);
  qttest::Pump();
  qInstallMessageHandler(g_previousHandler);
  EXPECT_TRUE(g_warnings.empty()) << qPrintable(g_warnings.front());
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(Host(dialog)->minimumSize(), Host(dialog)->maximumSize());
  EXPECT_EQ(Host(dialog)->minimumSize(), QSize(client.right, client.bottom));
}

// A file CP932 cannot name, shown in an edit: the edit shows its real name
// while the program keeps the stand-in; a new such name typed there reaches
// the program as a path that creates the file under that name. Text drawn
// into a window (a thumbnail's caption) measures as the real name.
TEST_F(DialogQtTest, AFileNameOutsideCp932ShowsAndTypesAsItself) {
  const std::string existing = (dir / "caf\xC3\xA9.mag").string();  // "café.mag"
  const std::string typed = (dir / "na\xC3\xAFve.mag").string();     // "naïve.mag"
  std::filesystem::remove(typed);
  std::ofstream(existing) << "MAKI02";
  std::string standIn;
  ASSERT_TRUE(host::Cp932PathFromHost(existing, standIn));
  ASSERT_NE(standIn, existing);
  QString shown;
  g_onInit = [&](HWND hdlg) {
    SetDlgItemText(hdlg, kEdit, standIn.c_str());
    QTimer::singleShot(0, [&, hdlg] {
      auto* edit = WidgetOf<QLineEdit>(hdlg, kEdit);
      ASSERT_NE(edit, nullptr);
      shown = edit->text();
      char kept[MAX_PATH_BYTES];
      GetDlgItemText(hdlg, kEdit, kept, sizeof kept);
      EXPECT_EQ(std::string(kept), standIn);
      edit->selectAll();
      // Typed key by key (QTest's clicks take ASCII only).
      for (QChar c : QString::fromStdString(typed)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
      }
      QTest::keyClick(edit, Qt::Key_Return);
    });
  };
  EXPECT_EQ(DialogBoxParam(0, "DLG_QT", 0, TypingProc, 0), IDOK);
  EXPECT_EQ(shown, QString::fromStdString(existing));
  ASSERT_EQ(g_text.rfind(dir.string() + "/", 0), 0u) << g_text;  // never a stray file
  HFILE f = _lcreat(g_text.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR) << g_text;
  _lclose(f);
  EXPECT_TRUE(std::filesystem::exists(typed));

  HWND hwnd = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  HDC dc = GetDC(hwnd);
  const std::string name = standIn.substr(standIn.rfind('/') + 1);
  // (é may be a pixel wider than e; the 13 bytes of the stand-in are far wider.)
  const int drawn = LOWORD(GetTextExtent(dc, name.c_str(), static_cast<int>(name.size())));
  EXPECT_NEAR(drawn, LOWORD(GetTextExtent(dc, "cafe.mag", 8)), 2);
  ReleaseDC(hwnd, dc);
}

// A message box with a short text and a long title is wide enough for the
// whole title beside the title bar's buttons, which a window manager
// would cut otherwise.
TEST_F(DialogQtTest, AMessageBoxIsWideEnoughForItsTitle) {
  HWND owner = Open(qttest::kPlainClass, WS_OVERLAPPEDWINDOW);
  for (const char* title : {"Kova Version 1.30", "Kova", "a much longer title than any text"}) {
    SCOPED_TRACE(title);
    int width = 0, needed = 0;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      needed = qtdriver::TitleBarWidth(*box);
      width = box->width();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageBox(owner, "OK.", title, MB_ICONINFORMATION);
    ASSERT_GT(needed, 0);
    EXPECT_GE(width, needed);
  }
}
