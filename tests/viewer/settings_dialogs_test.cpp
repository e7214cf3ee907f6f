// The settings dialogs and the version box on the null driver: what they
// show from the INI file and from memory, what OK writes and Cancel does not,
// the plain boxes they toggle themselves, the decoder browse, the set-up
// program, the help requests, and the help file beside the programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "desktop_section.h"
#include "settings_dialogs.h"
#include "shell_exec.h"
#include "test_support.h"
#include "user/driver.h"
#include "user/headless_desktop.h"
#include "viewer_fixture.h"
#include "viewer_resources.h"

namespace {

// Show state and arguments are fixed, so the fixture gets the same application object in each
// test.
struct App : KApplication {
  App() : KApplication("Kova", 1, 0, const_cast<char*>(""), SW_SHOWNORMAL) {}
};

const DialogResource kTemplates[] = {kEnvDialogTemplate, kFilerEnvDialogTemplate,
                                     kAboutDialogTemplate};

// The folder of the running test program, where the viewer's companions
// (its help file, the set-up program) are looked for.
std::string ProgramDir() {
  char self[MAX_PATH_BYTES];
  // The returned length bounds the string, so the buffer needs no terminator and no clearing
  // beforehand.
  std::string path(self, static_cast<size_t>(GetModuleFileName(0, self, sizeof self)));
  // The cut drops the last slash as well: "/build/tests/viewer_test" gives "/build/tests". Callers
  // therefore add "/" before a file name.
  return path.substr(0, path.rfind('/'));
}

// A file beside the test program for the length of one test.
struct BesideProgram {
  // Writes the file at construction, replacing what an earlier run may have left under that name.
  // The object has to be created before the dialog that looks for the file.
  BesideProgram(const std::string& name, const std::string& text) : path(ProgramDir() + "/" + name) {
    test::WriteBytes(path, test::Bytes(text.begin(), text.end()));
  }
  // Removal in the destructor also covers a test that leaves early through a failed ASSERT.
  ~BesideProgram() { unlink(path.c_str()); }
  std::string path;
};

// Copies byte by byte, so a zero byte does not end the text and empty input gives an empty string.
std::string Text(const test::Bytes& b) { return std::string(b.begin(), b.end()); }

// The click goes to the control through the driver, not as a command sent to the dialog. That is
// why a disabled control can ignore it, which two of the tests below depend on.
void Click(HWND hdlg, int id) { user::OnControlClicked(GetDlgItem(hdlg, id)); }
// A full key stroke: the character goes with the press, and the release carries 0. Enter is
// VK_RETURN with '\r', Escape is VK_ESCAPE with 0x1B.
void Press(HWND hdlg, int vk, WORD ch) {
  user::OnKey(hdlg, true, vk, ch, false);
  user::OnKey(hdlg, false, vk, 0, false);
}
bool On(HWND hdlg, int id) { return IsDlgButtonChecked(hdlg, id) != 0; }

// Gives each test the registered templates, a recording dialog host, an owner window and an INI
// file in a scratch folder. The viewer's state is global, so it is copied before a test and put
// back after it; otherwise a setting changed by one test would decide what the next one sees.
class SettingsDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterResources(ViewerResources());
    RegisterDialogs(kTemplates);
    // Message boxes and file choosers now go to host, which records them and answers from its own
    // fields, so nothing waits for a user. TearDown clears the slot before the fixture, and host
    // with it, is destroyed.
    test::ReplaceSection(&user::DesktopHost::dialogs, &host);
    // The copy has to be taken before iniPath is overwritten, because TearDown restores the whole
    // state from it, path included.
    saved = TheViewerState();
    ini = test::ScratchDir("settings") + "/kova.ini";
    // The dialogs find their file through this global path, while Ini, Key and Put use the ini
    // member. Both must name the same file.
    std::snprintf(TheViewerState().iniPath, MAX_PATH_BYTES, "%s", ini.c_str());
    owner.Create(SW_SHOW);
  }
  void TearDown() override {
    owner.Destroy();
    // Messages still queued after the owner is gone are dispatched here, so they do not turn up in
    // the loop of the next test.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    test::ReplaceSection(&user::DesktopHost::dialogs, nullptr);
    TheViewerState() = saved;
  }

  // Runs d with the script inside its loop and deletes it; the dialog's
  // result.
  int Run(KDialog* d, std::function<void(HWND)> script) {
    int result = 0;
    // Execute blocks in the dialog's own loop, so the script is handed over as a step to be run
    // from inside it. The script has to end the dialog itself, with OK, Cancel or a key. It gets
    // the window of d, not the one passed to the step.
    test::RunWithDialog(owner.hwnd, [&] { result = d->Execute(); },
                        {[&](HWND) { script(d->hwnd); }});
    // Run owns the dialog from the call on: callers pass a fresh object and must not touch it, or
    // its controls, afterwards. Whatever a test wants to check is copied into locals by the
    // script.
    delete d;
    return result;
  }

  std::string Ini() { return Text(test::ReadBytes(ini)); }
  std::string Key(const char* section, const char* key) {
    char text[MAX_PATH_BYTES];
    // The default "(none)" tells an absent key from one that was written with an empty value.
    GetPrivateProfileString(section, key, "(none)", text, sizeof text, ini.c_str());
    return text;
  }
  void Put(const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, ini.c_str());
  }

  // The order of these members matters: app is constructed before owner and destroyed after it, so
  // the application object exists for the window's whole life.
  App app;
  KWindow owner{nullptr, "owner"};
  test::FileAnswerHost host;
  ViewerState saved;
  std::string ini;
};

TEST_F(SettingsDialogsTest, ViewerSettingsShowMemoryAndTheFileAndOkWritesEveryKey) {
  // The rows mix on and off, so a box wired to the wrong setting shows up in at least one of them.
  // UseMenu is the one box here that comes from the file: absent counts as on, and OK then writes
  // "1".
  struct Case {
    int16_t documentCheck, skipSpace, replenish, startZoom, allTypes;
    const char* useMenu;  // in the file before; null: absent
    bool useMenuShown;
  } cases[] = {
      {1, 1, 1, 0, 0, nullptr, true},
      {0, 1, 0, 1, 1, "0", false},
      {1, 0, 1, 0, 1, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.documentCheck << c.skipSpace << c.replenish);
    // Without this, the UseMenu written by the previous row's OK would still be there, and a row
    // meant to have no key would read it.
    unlink(ini.c_str());
    if (c.useMenu) Put("Config", "UseMenu", c.useMenu);
    // The file's other values are not what the dialog shows: memory is.
    Put("Config", "SkipSpace", c.skipSpace ? "0" : "1");
    // All five settings are set in memory, and SkipSpace in the file is the opposite of the one in
    // memory. A dialog that read the file would show the wrong box state.
    ViewerState& s = TheViewerState();
    s.documentCheck = c.documentCheck;
    s.skipSpace = c.skipSpace;
    s.replenish = c.replenish;
    s.startZoom = c.startZoom;
    s.allTypes = c.allTypes;
    bool shown[6] = {};
    bool focusOnCancel = false;
    int result = Run(new EnvDialog(&owner), [&](HWND d) {
      shown[0] = On(d, kEnvDocumentCheck);
      shown[1] = On(d, kEnvSkipSpace);
      shown[2] = On(d, kEnvReplenish);
      shown[3] = On(d, kEnvUseMenu);
      shown[4] = On(d, kEnvStartZoom);
      shown[5] = On(d, kEnvAllTypes);
      // Focus is read before the click on OK, since the click ends the dialog.
      focusOnCancel = GetFocus() == GetDlgItem(d, IDCANCEL);
      Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown[0], c.documentCheck != 0);
    EXPECT_EQ(shown[1], c.skipSpace != 0);
    EXPECT_EQ(shown[2], c.replenish != 0);
    EXPECT_EQ(shown[3], c.useMenuShown);
    EXPECT_EQ(shown[4], c.startZoom != 0);
    EXPECT_EQ(shown[5], c.allTypes != 0);
    EXPECT_TRUE(focusOnCancel);
    EXPECT_EQ(Key("Config", "UseMenu"), c.useMenuShown ? "1" : "0");
    // The key is spelled DocumetCheck, unlike the documentCheck member whose value it holds. Key
    // under another spelling would give "(none)".
    EXPECT_EQ(Key("Config", "DocumetCheck"), std::to_string(c.documentCheck));
    EXPECT_EQ(Key("Config", "SkipSpace"), std::to_string(c.skipSpace));
    EXPECT_EQ(Key("Config", "Replenish"), std::to_string(c.replenish));
    EXPECT_EQ(Key("Config", "StartZoom"), std::to_string(c.startZoom));
    EXPECT_EQ(Key("Config", "AllTypes"), std::to_string(c.allTypes));
  }
}

// The continuous display's interval: shown from memory; OK takes a whole
// number of milliseconds 0..32767 into memory and the file, and refuses
// anything else with a message, the dialog staying open.
TEST_F(SettingsDialogsTest, TheContinuousDisplaysIntervalIsAWholeNumberOfMilliseconds) {
  // The rows sit on both sides of the upper limit: 32767 is taken and 32768 refused. The last one
  // does not fit in 32 bits, so it also checks that an overflowing number is refused and not cut
  // down.
  struct Case {
    const char* typed;
    bool taken;
  } cases[] = {
      {"2000", true},   {"0", true},   {"32767", true}, {"750", true}, {"32768", false},
      {"-5", false},    {"1.5", false}, {"abc", false}, {"", false},   {"99999999999", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    unlink(ini.c_str());
    // An accepted row changes the value in memory and a refused one leaves a box in host, so both
    // are set afresh. 1234 is not among the typed values, which makes an unchanged interval
    // recognisable.
    TheViewerState().slideInterval = 1234;
    host.boxes.clear();
    char shown[16] = {};
    int result = Run(new EnvDialog(&owner), [&](HWND d) {
      GetDlgItemText(d, kEnvSlideInterval, shown, sizeof shown);
      SetDlgItemText(d, kEnvSlideInterval, c.typed);
      Click(d, IDOK);
      // A box means OK was refused and the dialog is still open, so Cancel has to end it. The
      // result IDCANCEL then proves that OK did not close it.
      if (!host.boxes.empty()) Click(d, IDCANCEL);
    });
    EXPECT_STREQ(shown, "1234");
    EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
    ASSERT_EQ(host.boxes.size(), c.taken ? 0u : 1u);
    if (!c.taken) {
      EXPECT_EQ(host.boxes[0].text, "連続表示の間隔は0から32767ミリ秒で指定して下さい");
    }
    // The file was removed at the start of the row, so "(none)" shows that a refused OK wrote no
    // interval.
    EXPECT_EQ(Key("Config", "SlideInterval"), c.taken ? c.typed : "(none)");
    EXPECT_EQ(TheViewerState().slideInterval, c.taken ? std::atoi(c.typed) : 1234);
  }
}

TEST_F(SettingsDialogsTest, ViewerSettingsToggleTheirPlainBoxesAndChangeMemoryAtOnce) {
  Put("Config", "UseMenu", "1");
  bool afterOne = false, afterTwo = true, menuEnabled = true, menuAfterClick = false;
  int result = Run(new EnvDialog(&owner), [&](HWND d) {
    // The starting state is not set here: the test counts on skipSpace, documentCheck and
    // replenish being 1. Three clicks in all then take SkipSpace from on to off, on and off again,
    // which ends as 0, and the single click on DocumentCheck gives 0 too.
    Click(d, kEnvSkipSpace);
    afterOne = On(d, kEnvSkipSpace);
    Click(d, kEnvSkipSpace);
    afterTwo = On(d, kEnvSkipSpace);
    // The menu box is disabled: a click does not reach it.
    menuEnabled = IsWindowEnabled(GetDlgItem(d, kEnvUseMenu));
    Click(d, kEnvUseMenu);
    menuAfterClick = On(d, kEnvUseMenu);
    Click(d, kEnvSkipSpace);
    Click(d, kEnvDocumentCheck);
    Click(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(afterOne);
  EXPECT_TRUE(afterTwo);
  EXPECT_FALSE(menuEnabled);
  EXPECT_TRUE(menuAfterClick);
  const ViewerState& s = TheViewerState();
  EXPECT_EQ(s.skipSpace, 0);
  EXPECT_EQ(s.documentCheck, 0);
  // Replenish was not clicked, so it must come through OK unchanged.
  EXPECT_EQ(s.replenish, 1);
  EXPECT_EQ(Key("Config", "SkipSpace"), "0");
  EXPECT_EQ(Key("Config", "DocumetCheck"), "0");
  EXPECT_EQ(Key("Config", "UseMenu"), "1");
}

TEST_F(SettingsDialogsTest, CancelWritesNothingInAnyDialog) {
  Put("Config", "UseMenu", "1");
  Put("KovaFiler", "ImageSize", "5");
  Put("KovaFiler", "DecKovaPath", "/dec/deckova.so");
  // The file's whole text is kept, so an added key, a changed value or a mere reordering would
  // fail the comparison after Cancel.
  const std::string before = Ini();
  TheViewerState().skipSpace = 1;
  TheViewerState().replenish = 1;
  struct Case {
    const char* name;
    // A function and not a ready object, because Run deletes the dialog it is given and the owner
    // is known only in the test body.
    std::function<KDialog*(KObject*)> make;
    std::function<void(HWND)> change;
  } cases[] = {
      {"viewer", [](KObject* p) { return new EnvDialog(p); },
       [](HWND d) {
         Click(d, kEnvSkipSpace);
         Click(d, kEnvReplenish);
       }},
      {"filer", [](KObject* p) { return new FilerEnvDialog(p); },
       [](HWND d) {
         Click(d, kFilerSingleClick);
         Click(d, kFilerSize128);
         SetDlgItemText(d, kFilerDecoderPath, "/other/deckova.so");
       }},
      {"about", [](KObject* p) { return new AboutDialog(p); }, [](HWND) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = Run(c.make(&owner), [&](HWND d) {
      c.change(d);
      // Escape stands for the Cancel button and must give the same IDCANCEL.
      Press(d, VK_ESCAPE, 0x1B);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(TheViewerState().skipSpace, 1);
    EXPECT_EQ(TheViewerState().replenish, 1);
  }
}

TEST_F(SettingsDialogsTest, FilerSettingsShowTheFileAndOkWritesItBackWithUnknownSizesKept) {
  // ImageSize 0, 2 and 3 each select one button, and an absent key counts as 2. For 5 and -1 no
  // button is checked, and OK must write the number back as it was, not replace it with a default.
  struct Case {
    const char* imageSize;  // null: absent
    int checkedSize;        // 136..139, 0: none
    const char* written;
  } cases[] = {
      {nullptr, kFilerSize128, "2"}, {"2", kFilerSize128, "2"}, {"0", kFilerSize80, "0"},
      {"3", kFilerSize160, "3"},     {"5", 0, "5"},             {"-1", 0, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imageSize ? c.imageSize : "absent");
    unlink(ini.c_str());
    if (c.imageSize) Put("KovaFiler", "ImageSize", c.imageSize);
    // BackRead is deliberately not in the file: it has to show as off, and OK then writes "0".
    Put("KovaFiler", "SingleClick", "1");
    Put("KovaFiler", "DecKovaPath", "/opt/dec/deckova.so");
    char path[MAX_PATH_BYTES] = {};
    // The starting values are the opposite of what is expected, so a script that never ran cannot
    // pass.
    bool single = false, back = true, focusOnCancel = false;
    int checked = -1;
    int result = Run(new FilerEnvDialog(&owner), [&](HWND d) {
      GetDlgItemText(d, kFilerDecoderPath, path, sizeof path);
      single = On(d, kFilerSingleClick);
      back = On(d, kFilerBackRead);
      checked = 0;
      // Relies on the four size buttons having consecutive ids. The first checked one is stored; a
      // second turns the result into -2, which matches no row, so two checked buttons fail the
      // test.
      for (int id = kFilerSize80; id <= kFilerSize160; ++id)
        if (On(d, id)) checked = checked ? -2 : id;
      focusOnCancel = GetFocus() == GetDlgItem(d, IDCANCEL);
      Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(path, "/opt/dec/deckova.so");
    EXPECT_TRUE(single);
    EXPECT_FALSE(back);
    EXPECT_EQ(checked, c.checkedSize);
    EXPECT_TRUE(focusOnCancel);
    EXPECT_EQ(Key("KovaFiler", "ImageSize"), c.written);
    EXPECT_EQ(Key("KovaFiler", "SingleClick"), "1");
    EXPECT_EQ(Key("KovaFiler", "BackRead"), "0");
    EXPECT_EQ(Key("KovaFiler", "DecKovaPath"), "/opt/dec/deckova.so");
  }
}

TEST_F(SettingsDialogsTest, FilerSettingsTakeClicksOnTheEnabledControlsOnly) {
  // With size 5 no button is checked at the start, so a check seen after clicking the disabled
  // buttons could come only from those clicks.
  Put("KovaFiler", "ImageSize", "5");
  bool enabled[4] = {};
  bool checkedAfterDisabledClick = true, onlyOne = false;
  int result = Run(new FilerEnvDialog(&owner), [&](HWND d) {
    // i counts up from kFilerSize80 through the consecutive ids; only the button at i = 2 is
    // expected to be enabled.
    for (int i = 0; i < 4; ++i) enabled[i] = IsWindowEnabled(GetDlgItem(d, kFilerSize80 + i));
    Click(d, kFilerSize80);
    Click(d, kFilerSize160);
    checkedAfterDisabledClick = On(d, kFilerSize80) || On(d, kFilerSize160);
    Click(d, kFilerSize128);
    onlyOne = On(d, kFilerSize128) && !On(d, kFilerSize80) && !On(d, kFilerSize160);
    Click(d, kFilerBackRead);
    Click(d, kFilerSingleClick);
    // SingleClick is not in the file and so starts off: two clicks turn it on and off again,
    // giving "0", while the one click on BackRead gives "1".
    Click(d, kFilerSingleClick);
    SetDlgItemText(d, kFilerDecoderPath, "/home/u/plug-ins/deckova.so");
    Click(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(enabled[0]);
  EXPECT_FALSE(enabled[1]);
  EXPECT_TRUE(enabled[2]);
  EXPECT_FALSE(enabled[3]);
  EXPECT_FALSE(checkedAfterDisabledClick);
  EXPECT_TRUE(onlyOne);
  EXPECT_EQ(Key("KovaFiler", "ImageSize"), "2");
  EXPECT_EQ(Key("KovaFiler", "BackRead"), "1");
  EXPECT_EQ(Key("KovaFiler", "SingleClick"), "0");
  EXPECT_EQ(Key("KovaFiler", "DecKovaPath"), "/home/u/plug-ins/deckova.so");
}

TEST_F(SettingsDialogsTest, BrowseOpensOnTheDecoderBesideTheTypedPath) {
  // The chooser starts in the typed path's folder, with its case kept: "/Dec/Old.so" gives "/Dec".
  // The name offered is deckova.so whatever was typed. A cancelled chooser leaves the edit as it
  // was.
  struct Case {
    const char* typed;
    const char* answer;  // "": cancelled
    const char* initialDir;
    const char* shown;  // the edit afterwards
  } cases[] = {
      {"/Dec/Old.so", "/opt/kova/deckova.so", "/Dec", "/opt/kova/deckova.so"},
      {"/dec/old.so", "", "/dec", "/dec/old.so"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host.answer = c.answer;
    host.asked = 0;
    char shown[MAX_PATH_BYTES] = {};
    Run(new FilerEnvDialog(&owner), [&](HWND d) {
      SetDlgItemText(d, kFilerDecoderPath, c.typed);
      Click(d, kFilerBrowse);
      GetDlgItemText(d, kFilerDecoderPath, shown, sizeof shown);
      Click(d, IDCANCEL);
    });
    // Fatal, because without a new request host.seen would still hold the previous row's and the
    // checks below would say nothing.
    ASSERT_EQ(host.asked, 1);
    EXPECT_FALSE(host.seen.save);
    EXPECT_TRUE(host.seen.fileMustExist);
    EXPECT_EQ(host.seen.title, "DecKovaのパス");
    EXPECT_EQ(host.seen.initialDir, c.initialDir);
    EXPECT_EQ(host.seen.fileName, "deckova.so");
    ASSERT_EQ(host.seen.filters.size(), 1u);
    EXPECT_EQ(host.seen.filters[0].description, "DecKova.so");
    EXPECT_EQ(host.seen.filters[0].patterns, "deckova.so");
    EXPECT_STREQ(shown, c.shown);
  }
}

TEST_F(SettingsDialogsTest, TheSetUpButtonStartsDeckovasBesideTheViewer) {
  const std::string record = test::ScratchDir("settings_setup") + "/started";
  // The started program inherits the environment, so this must be set before the button is
  // clicked. It is how the script learns where to write.
  setenv("KOVA_SETUP_RECORD", record.c_str(), 1);
  // Records its own path and the number of its arguments.
  BesideProgram setUp("deckovas",
                      "#!/bin/sh\n"
                      "printf '%s\\n%s\\n' \"$0\" \"$#\" > \"$KOVA_SETUP_RECORD.part\"\n"
                      "mv \"$KOVA_SETUP_RECORD.part\" \"$KOVA_SETUP_RECORD\"\n");
  // The script can be started only with its execute permission set.
  ASSERT_EQ(chmod(setUp.path.c_str(), 0755), 0);
  Run(new FilerEnvDialog(&owner), [&](HWND d) {
    // Whatever the edit holds, the set-up program is the one installed
    // with the viewer.
    SetDlgItemText(d, kFilerDecoderPath, "/nowhere at all/deckova.so");
    Click(d, kFilerSetUp);
    Click(d, IDCANCEL);
  });
  std::string started;
  // The program runs on its own after the dialog has closed, so the record is polled for up to
  // 1000 times 10 ms, about 10 seconds. The script renames the finished file into place, so a text
  // that is not empty is complete.
  for (int i = 0; i < 1000 && started.empty(); ++i) {
    started = Text(test::ReadBytes(record));
    if (started.empty()) usleep(10000);
  }
  // The first line is the path the program was started by, the second its argument count, 0.
  EXPECT_EQ(started, setUp.path + "\n0\n");
  unsetenv("KOVA_SETUP_RECORD");
}

// The set-up program records its path in the file while the dialog is open:
// the edit shows it, and OK does not put the old path back. A path the user
// typed meanwhile stays, and is what OK writes.
TEST_F(SettingsDialogsTest, WhatTheSetUpProgramRecordsShowsAndOkKeepsIt) {
  struct Case {
    const char* typed;  // null: the edit is left alone
    const char* shown;  // the edit once the dialog looked at the file again
    const char* written;
  } cases[] = {
      {nullptr, "/opt/new/deckova.so", "/opt/new/deckova.so"},
      {"/home/u/mine.so", "/home/u/mine.so", "/home/u/mine.so"},
  };
  // Enough steps of the dialog's step timer for the file to be read again.
  constexpr int kWaitSteps = kDecoderPathWatchMs / test::kStepMs + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "untouched");
    unlink(ini.c_str());
    Put("KovaFiler", "DecKovaPath", "/old/deckova.so");
    char shown[MAX_PATH_BYTES] = {};
    // Run takes a single script, but this test needs many steps, so the dialog is executed and
    // deleted by hand.
    auto d = new FilerEnvDialog(&owner);
    test::DialogSteps steps = {[&](HWND h) {
      // The typing comes before the file changes. The edit then no longer holds the path the
      // dialog loaded, and the new one from the file must not replace it.
      if (c.typed) SetDlgItemText(h, kFilerDecoderPath, c.typed);
      Click(h, kFilerSetUp);
      Put("KovaFiler", "DecKovaPath", "/opt/new/deckova.so");  // as the set-up program does
    }};
    // Empty steps let the dialog's loop go on turning while time passes; sleeping inside one step
    // would hold that loop up.
    for (int i = 0; i < kWaitSteps; ++i) steps.push_back([](HWND) {});
    steps.push_back([&](HWND h) {
      GetDlgItemText(h, kFilerDecoderPath, shown, sizeof shown);
      Click(h, IDOK);
    });
    int result = 0;
    test::RunWithDialog(owner.hwnd, [&] { result = d->Execute(); }, std::move(steps));
    delete d;
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(shown, c.shown);
    EXPECT_EQ(Key("KovaFiler", "DecKovaPath"), c.written);
  }
}

TEST_F(SettingsDialogsTest, HelpButtonsAskForTheirTopicsOfTheViewersHelpFile) {
  // The running program's help file: its own name with ".hlp".
  char self[MAX_PATH_BYTES];
  GetModuleFileName(0, self, sizeof self);
  // The name after the last slash, so "/build/tests/viewer_test" leads to "viewer_test.hlp" in the
  // same folder.
  std::string name = std::strrchr(self, '/') + 1;
  BesideProgram help(name + ".hlp", "<html><body><a name=\"200\"></a></body></html>");
  struct Case {
    std::function<KDialog*(KObject*)> make;
    const char* anchor;
  } cases[] = {
      {[](KObject* p) { return new EnvDialog(p); }, "200"},
      {[](KObject* p) { return new FilerEnvDialog(p); }, "201"},
  };
  // A reference to the driver's record, not a copy, so it shows each new request. Its count runs
  // on across requests, which is why the loop compares it with the value taken just before.
  const user::HelpRequest& last = user::LastHelpRequest();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    int shows = last.shows;
    Run(c.make(&owner), [](HWND d) {
      Click(d, kSettingsHelp);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(last.shows, shows + 1);
    EXPECT_EQ(std::string(last.hostPath), help.path);
    EXPECT_STREQ(last.anchor, c.anchor);
  }
  // The contents, as the help menu asks for them.
  ViewerHelp(owner.hwnd, HELP_INDEX, 0);
  EXPECT_STREQ(last.anchor, "");
}

TEST_F(SettingsDialogsTest, TheVersionBoxIsCentredWithItsTextsAndEndsWithEnterOrEscape) {
  // Enter must end the box as OK and Escape as Cancel, though it has nothing to save in either
  // case.
  struct Case {
    int vk;
    WORD ch;
    int result;
  } cases[] = {{VK_RETURN, '\r', IDOK}, {VK_ESCAPE, 0x1B, IDCANCEL}};
  for (const Case& c : cases) {
    char title[64] = {}, second[64] = {};
    RECT box = {};
    bool focusOnOk = false;
    int result = Run(new AboutDialog(&owner), [&](HWND d) {
      GetDlgItemText(d, kAboutTitle, title, sizeof title);
      GetDlgItemText(d, kAboutSecondLine, second, sizeof second);
      GetWindowRect(d, &box);
      focusOnOk = GetFocus() == GetDlgItem(d, IDOK);
      Press(d, c.vk, c.ch);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(title, "Kova Version 1.30");
    EXPECT_STRNE(second, "");
    EXPECT_TRUE(focusOnOk);
    int width = box.right - box.left, height = box.bottom - box.top;
    // The same integer division as the expected placing: on a screen 1024 wide, a box 300 wide
    // starts at 362.
    EXPECT_EQ(box.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(box.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  }
}

TEST(ViewerHelpFile, LiesBesideTheProgramsWithItsContentsAndBothSettingsTopics) {
  const std::string path = ProgramDir() + "/../bin/kova.hlp";
  const std::string text = Text(test::ReadBytes(path));
  // Fatal, since the searches below mean nothing on an empty text.
  ASSERT_FALSE(text.empty()) << path;
  // In C++20 a u8 literal is made of char8_t, which std::string does not take, so the pointer is
  // cast. The Japanese headings are thus compared as UTF-8 bytes, whatever the compiler's
  // execution character set.
  auto utf8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
  EXPECT_NE(text.find(utf8(u8"<meta charset=\"utf-8\">")), std::string::npos);
  EXPECT_NE(text.find(utf8(u8"<h1>目次</h1>")), std::string::npos);
  EXPECT_NE(text.find(utf8(u8"<a name=\"200\"></a><h2>Kova設定</h2>")), std::string::npos);
  EXPECT_NE(text.find(utf8(u8"<a name=\"201\"></a><h2>一覧表示設定</h2>")), std::string::npos);
  // Every topic the contents link to is in the file.
  for (size_t at = text.find("href=\"#"); at != std::string::npos;
       at = text.find("href=\"#", at + 1)) {
    // 7 is the length of the searched text up to and including the #, so a link to "#200" leaves
    // the anchor "200", running up to the closing quote.
    size_t from = at + 7, to = text.find('"', from);
    std::string anchor = text.substr(from, to - from);
    EXPECT_NE(text.find("<a name=\"" + anchor + "\">"), std::string::npos) << anchor;
  }
  // WinHelp reads it and finds the topics.
  const user::HelpRequest& last = user::LastHelpRequest();
  // The recorded anchor must be the topic number in decimal, the form in which the file names its
  // anchors.
  for (DWORD topic : {kViewerSettingsTopic, kFilerSettingsTopic}) {
    EXPECT_TRUE(WinHelp(0, path.c_str(), HELP_CONTEXT, topic));
    EXPECT_EQ(std::string(last.anchor), std::to_string(topic));
  }
}

// The commands run their dialogs modal to the main window and delete them.
class SettingsCommandsTest : public test::ViewerTest {
 protected:
  // The override replaces the base set-up, so that has to be called by hand, before the templates
  // are added.
  void SetUp() override {
    test::ViewerTest::SetUp();
    RegisterDialogs(kTemplates);
  }
};

TEST_F(SettingsCommandsTest, EachCommandRunsItsDialogOverTheMainWindow) {
  struct Case {
    void (*run)(ViewerWindow&);
    const char* caption;
  } cases[] = {
      {RunViewerSettings, "Kovaの設定"},
      {RunFilerSettings, "一覧表示について"},
      {RunAbout, "バージョン情報"},
  };
  ViewerWindow& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // A known position, so the check at the end can tell that the mouse was put back.
    SetCursorPos(300, 200);
    char caption[64] = {};
    bool ownerDisabled = false;
    // The command creates and deletes its dialog itself, so there is no object to ask and the step
    // uses the window it is handed.
    test::RunWithDialog(w.hwnd, [&] { c.run(w); }, {[&](HWND dialog) {
      GetWindowText(dialog, caption, sizeof caption);
      ownerDisabled = !IsWindowEnabled(w.hwnd);
      Press(dialog, VK_ESCAPE, 0x1B);
    }});
    EXPECT_STREQ(caption, c.caption);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(w.hwnd));
    // The dialog object is gone: the mouse is back.
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 200);
  }
}

// "AllTypes" from the dialog: the shown picture's folder is listed again at
// once, with every kind of picture or with the shown file's extension
// only, and the picture stays shown at its place in the new list.
TEST_F(SettingsCommandsTest, TheKindsSettingListsTheShownFolderAgainAtOnce) {
  test::WriteMag(File("a.mag"), 16, 8);
  test::WriteBmp(File("b.bmp"), 16, 8, [](int x, int y) { return x + y; });
  test::WriteMag(File("c.mag"), 16, 8);
  ViewerWindow& w = Open(File("c.mag"));
  // Starts with the setting off: c.mag is open, so the list holds a.mag and c.mag but not b.bmp.
  // The rows below are traced from here.
  ASSERT_EQ(w.list.count, 2);
  struct Case {
    int count, position;
    const char* previous;
  } cases[] = {{3, 2, "b.bmp"}, {2, 1, "a.mag"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    test::RunWithDialog(w.hwnd, [&] { RunViewerSettings(w); }, {[&](HWND dialog) {
      // Each click flips the box, so the rows depend on their order. The first turns all kinds on:
      // a, b, c, with c.mag at 2 and b.bmp before it. The second turns them off: a, c, with c.mag
      // at 1 and a.mag before it.
      Click(dialog, kEnvAllTypes);
      Click(dialog, IDOK);
    }});
    EXPECT_EQ(Ini("AllTypes"), c.count == 3 ? "1" : "0");
    EXPECT_EQ(w.list.count, c.count);
    EXPECT_EQ(w.currentIndex, c.position);
    EXPECT_EQ(Title(), "Kova - " + File("c.mag"));
    Command(kCmdPrevious);
    EXPECT_EQ(Title(), "Kova - " + File(c.previous));
    // Goes back to c.mag, the last file in both lists, so the next row starts from the same
    // picture.
    Command(kCmdLast);
  }
}

}  // namespace
