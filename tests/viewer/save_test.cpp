// The save command through its dialog: the files it writes, read back with
// the system's own readers, what it refuses, and what the dialog keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mag_decoder.h"
#include "pi_decoder.h"
#include "pi_encoder.h"
#include "save_dialog.h"
#include "shown_picture_fixture.h"

namespace {

using test::Click;
using test::ItemText;
using test::Key;
using test::Type;

// The first line of the message for a save that fails; the reason follows after a line break.
constexpr char kSaveFailed[] = "保存出来ませんでした";

// The values stay within 0 to 15, so the picture fits both formats. Pixel (7, 5) is (7 / 3 + 5) %
// 16 = 7, and the next row has 8 there, so neighbouring rows differ.
BYTE Pattern(int x, int y) { return static_cast<BYTE>((x / 3 + y) % 16); }

// Every pixel of the picture's width and the first 16 colours match.
void ExpectSamePicture(const DibImage& a, const DibImage& b) {
  // The sizes are asserted first because the row loop takes its bounds from a alone. A failed
  // ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  // A row is compared over width bytes, one for each pixel; the padding up to stride is left out,
  // as it is no part of the picture.
  for (int y = 0; y < a.height; ++y)
    ASSERT_EQ(std::memcmp(a.bits + y * a.stride, b.bits + y * b.stride, a.width), 0) << "row " << y;
  EXPECT_EQ(std::memcmp(a.colors, b.colors, 16 * sizeof(RGBQUAD)), 0);
}

// Every test starts with a single 640 by 400 picture, a.mag, in its scratch directory. It is
// written but not opened, so a test can add files before the viewer lists the folder, and Files()
// gives just "a.mag" until something is saved.
class SaveCommandTest : public test::ShownPictureTest {
 protected:
  void SetUp() override {
    ShownPictureTest::SetUp();
    picture = File("a.mag");
    test::WriteMag(picture, 640, 400, Pattern);
  }
  // Saves through the dialog with the given edits, then the OK button.
  void Save(const std::string& name, const char* author, const char* memo) {
    // SaveImage runs the dialog, and the function in the braces acts inside it. A null author or
    // memo leaves the field as the dialog offered it, which is how a test saves what the picture
    // already carries; the name is always typed over.
    WithDialog([&] { SaveImage(*window); },
               {[&](HWND dialog) {
                 Type(dialog, kSaveFileNameEdit, name.c_str());
                 if (author) Type(dialog, kSaveAuthorEdit, author);
                 if (memo) Type(dialog, kSaveMemoEdit, memo);
                 Click(GetDlgItem(dialog, IDOK));
               }});
  }
  std::string picture;
};

TEST_F(SaveCommandTest, MagKeepsTheIdentificationWithTheTypedAuthorAndShowsNothingNew) {
  Open(picture);
  ASSERT_TRUE(window->HasImage());
  // Title, path and bitmap handle are taken before the save, to show later that the viewer did not
  // switch to the file it wrote.
  const std::string title = Title(), path = window->path;
  const HBITMAP shown = window->current.bitmap;
  std::string offered[3];
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
               offered[0] = ItemText(dialog, kSaveFileNameEdit);
               offered[1] = ItemText(dialog, kSaveAuthorEdit);
               offered[2] = ItemText(dialog, kSaveMemoEdit);
               // Typed capitals stay, and the file gets the name as typed.
               Type(dialog, kSaveFileNameEdit, (dir + "/NEW.MAG").c_str());
               Type(dialog, kSaveAuthorEdit, "ABC");
               Type(dialog, kSaveMemoEdit, "hello");
               EXPECT_EQ(ItemText(dialog, kSaveFileNameEdit), dir + "/NEW.MAG");
               Click(GetDlgItem(dialog, IDOK));
             }});
  EXPECT_EQ(offered[0], path);
  EXPECT_EQ(offered[1], ">謎<") << "the stored leading blank is not shown";
  EXPECT_EQ(offered[2], "");
  EXPECT_TRUE(TakeMessages().empty());

  const std::string saved = dir + "/NEW.MAG";
  // With a disk that tells case apart, this shows that the typed name was not lower-cased on its
  // way to the file.
  EXPECT_FALSE(std::filesystem::exists(dir + "/new.mag"));
  MagHeader header;
  char id[kIdTextBytes + 1], memo[kCommentBytes];
  ASSERT_NE(LoadMagHeader(saved.c_str(), &header, id, memo, kCommentBytes - 1), 0);
  // The identification in the file is filled up with blanks to 32 characters: 8 for "MAKI02  ", 4
  // for "KOVA", a blank, 3 for the author and 16 blanks. The window's idText, checked below, holds
  // it without the trailing ones.
  EXPECT_EQ(std::string(id), "MAKI02  KOVA ABC" + std::string(16, ' '));
  EXPECT_STREQ(memo, "hello");
  DibImage loaded{};
  ASSERT_EQ(LoadMag(saved.c_str(), dc, &loaded), 1);
  ExpectSamePicture(loaded, window->current);
  ReleaseDibImage(&loaded);

  // What is shown stays; the author and memo stay for the next save.
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(std::string(window->path), path);
  EXPECT_EQ(window->current.bitmap, shown);
  EXPECT_STREQ(window->idText, "MAKI02  KOVA ABC");
  EXPECT_STREQ(window->comment, "hello");
  // A second dialog only reads the offered fields and leaves with Escape, so nothing more is
  // written.
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
               offered[1] = ItemText(dialog, kSaveAuthorEdit);
               offered[2] = ItemText(dialog, kSaveMemoEdit);
               Key(dialog, VK_ESCAPE, 0x1B);
             }});
  EXPECT_EQ(offered[1], "ABC");
  EXPECT_EQ(offered[2], "hello");
}

TEST_F(SaveCommandTest, PiGetsTheUserLineAndTheMemo) {
  Open(picture);
  Save(dir + "/new.pi", "ABC", "hello");
  EXPECT_TRUE(TakeMessages().empty());
  const std::string saved = dir + "/new.pi";
  char author[20], memo[kCommentBytes];
  ReadPiComment(saved.c_str(), author, memo, kCommentBytes - 1);
  // The reader gives the author with a leading blank that the file does not contain: the bytes
  // searched for below are "User:ABC".
  EXPECT_STREQ(author, " ABC");
  EXPECT_STREQ(memo, "hello");
  test::Bytes bytes = test::ReadBytes(dir + "/new.pi");
  const std::string text = "User:ABC\r\nhello";
  // The raw bytes are searched as well, since the reader splits author and memo and would not show
  // which line break stands between them.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), text.begin(), text.end()), bytes.end());
  DibImage loaded{};
  ASSERT_EQ(LoadPi(saved.c_str(), dc, &loaded), 1);
  ExpectSamePicture(loaded, window->current);
  ReleaseDibImage(&loaded);
}

// Saved again as shown, a Pi file keeps its comment's bytes: the memo's
// line breaks stay and no author line is added to a file without one. With
// an author, the comment is "User:", the author, CR LF and the memo.
TEST_F(SaveCommandTest, PiSavedAgainKeepsItsCommentBytes) {
  // The comment of a Pi file lies between its two identification bytes and the first 0x1A, so both
  // ends are cut off here and the rest is compared byte for byte.
  auto comment = [](const test::Bytes& file) {
    return std::string(file.begin() + 2, std::find(file.begin(), file.end(), 0x1A));
  };
  const std::string source = File("smile.pi");
  std::filesystem::copy_file(std::string(KOVA_CORPUS_DIR) + "/smile.pi", source);
  Open(source);
  ASSERT_TRUE(window->HasImage());
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
               Type(dialog, kSaveFileNameEdit, (dir + "/again.pi").c_str());
               Click(GetDlgItem(dialog, IDOK));
             }});
  EXPECT_TRUE(TakeMessages().empty());
  const std::string was = comment(test::ReadBytes(source));
  // Makes sure that the source has a comment and that it does not begin with "User:"; two empty
  // comments would be equal and prove nothing.
  ASSERT_EQ(was.substr(0, 13), "PCA-U03-C03 :");
  EXPECT_EQ(comment(test::ReadBytes(dir + "/again.pi")), was);

  // The null memo keeps the text the dialog offers, so the new author line has to come in front of
  // the unchanged comment.
  Save(dir + "/author.pi", "ABC", nullptr);
  EXPECT_EQ(comment(test::ReadBytes(dir + "/author.pi")), "User:ABC\r\n" + was);
}

TEST_F(SaveCommandTest, AnAuthorTypedForAShortIdentificationIsKept) {
  Open(picture);
  // Clears the whole field first, so that zeros and not remains of the old author follow the six
  // characters of "MAKI02".
  std::memset(window->idText, 0, kIdTextBytes);
  std::strcpy(window->idText, "MAKI02");
  Save(dir + "/short.mag", "ABC", nullptr);
  MagHeader header;
  char id[kIdTextBytes + 1];
  ASSERT_NE(LoadMagHeader((dir + "/short.mag").c_str(), &header, id, nullptr, 0), 0);
  // The author lands at offset 12, and the gap of six after "MAKI02" is filled with blanks. A zero
  // left in the gap would end the text before the author.
  EXPECT_EQ(std::string(id).substr(0, 15), "MAKI02      ABC");
}

TEST_F(SaveCommandTest, RefusedSavesSayWhyAndWriteNothing) {
  // The extension picks the format, so a name with none, with an unknown one or with a bare dot is
  // refused. For Pi, 16 is the smallest pixel value that no longer fits its 16 colours. A folder
  // that is missing is not created.
  struct Case {
    const char* name;
    BYTE outOfRange;  // 0: the picture as it is; else one pixel gets this value
    const char* reason;
  } cases[] = {
      {"new", 0, "保存形式は拡張子(.mag, .pi)で指定します"},
      {"new.bmp", 0, "保存形式は拡張子(.mag, .pi)で指定します"},
      {"new.", 0, "保存形式は拡張子(.mag, .pi)で指定します"},
      {"new.pi", 16, "この形式には色数が多すぎます"},
      {"new.pi", 200, "この形式には色数が多すぎます"},
      {"missing/new.mag", 0, "ファイルを作成出来ません"},
  };
  Open(picture);
  // Refers to the pixel in row 5, column 7 of the shown picture itself, so a value set here is
  // what the next save reads.
  BYTE& pixel = window->current.bits[5 * window->current.stride + 7];
  const BYTE original = pixel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.outOfRange) pixel = c.outOfRange;
    Save(dir + "/" + c.name, nullptr, nullptr);
    // The pixel is put back before the checks, so the next case starts from the picture as it was
    // loaded.
    pixel = original;
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{std::string(kSaveFailed) + "\n" + c.reason});
    EXPECT_EQ(Files(), std::vector<std::string>{"a.mag"});
  }
}

// A write that fails for a cause the user can act on says which, under the
// sentences of a failed save; the old file stays. A file without any write
// bit is one of them, whoever runs the viewer, and is not asked about.
TEST_F(SaveCommandTest, AFailedWriteNamesItsCause) {
  // Builds the whole message of three lines: the save failed, the writing failed, and the cause.
  auto failedFor = [](const char* cause) {
    return std::vector<std::string>{std::string(kSaveFailed) + "\n書き込みに失敗しました\n" + cause};
  };
  Open(picture);
  host.yesNo = IDYES;  // replace the file that is there
  const struct {
    const char* options;
    const char* cause;
  } systems[] = {{"size=4k", "ディスクの空きが足りません"},
                 {"ro", "読み取り専用のファイルシステムです"}};
  for (const auto& c : systems) {
    SCOPED_TRACE(c.options);
    // The function answers with one bool that decides between kPassed and failure. It asks for the
    // exact message and for an empty folder, so a half-written file left behind fails the case
    // too.
    test::OwnFileSystem result = test::InOwnFileSystem(c.options, [&](const std::string& folder) {
      Save(folder + "/new.mag", nullptr, nullptr);
      return TakeMessages() == failedFor(c.cause) && std::filesystem::is_empty(folder);
    });
    // GTEST_SKIP returns from the whole test, so the read-only file and the size limit below are
    // not tried then either.
    if (result == test::OwnFileSystem::kUnavailable) GTEST_SKIP() << "no file system of a test's own here";
    EXPECT_EQ(result, test::OwnFileSystem::kPassed);
  }

  const std::string old = dir + "/old.mag";
  test::WriteBytes(old, {'o', 'l', 'd'});
  ASSERT_EQ(chmod(old.c_str(), 0444), 0);
  Save(old, nullptr, nullptr);
  // A question about replacing the file would be among the messages as well, so this single entry
  // also shows that none was asked.
  EXPECT_EQ(TakeMessages(), failedFor("書き込む権限がありません"));
  EXPECT_EQ(test::ReadBytes(old), (test::Bytes{'o', 'l', 'd'}));

  // The encoded 640 by 400 picture is larger than 2048 bytes, so the write breaks off at the
  // limit; the listing below shows that no part of big.mag stays.
  test::UnderFileSizeLimit(2048, [&] { Save(dir + "/big.mag", nullptr, nullptr); });
  EXPECT_EQ(TakeMessages(), failedFor("ファイルが大きすぎます"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.mag", "old.mag"}));
}

TEST_F(SaveCommandTest, PicturesBeyondSixteenColoursSaveAsMagOf256Colours) {
  Open(picture);
  // One pixel beyond 15 is enough to make the picture need the 256-colour form. Pi refuses the
  // same value in RefusedSavesSayWhyAndWriteNothing.
  window->current.bits[5 * window->current.stride + 7] = 200;
  Save(dir + "/wide.mag", nullptr, nullptr);
  EXPECT_TRUE(TakeMessages().empty());
  DibImage back{};
  ASSERT_EQ(LoadMag((dir + "/wide.mag").c_str(), dc, &back), 1);
  // The pixels alone would not tell which form was written; the colour count of the loaded header
  // does.
  EXPECT_EQ(back.header.biClrImportant, 256u);
  ExpectSamePicture(window->current, back);
  ReleaseDibImage(&back);
}

TEST_F(SaveCommandTest, EnterAndEscapeCancelWithoutTakingTheEdits) {
  Open(picture);
  const std::string id = window->idText;
  // Both keys must end the dialog in the same way, so the whole sequence runs once for each.
  for (int vk : {VK_RETURN, VK_ESCAPE}) {
    int focused = 0;
    bool pointerOnCancel = false;
    UINT checks[2] = {};
    WithDialog([&] { SaveImage(*window); },
               {[&](HWND dialog) {
                  focused = GetDlgCtrlID(GetFocus());
                  RECT r;
                  GetWindowRect(GetDlgItem(dialog, IDCANCEL), &r);
                  POINT p;
                  GetCursorPos(&p);
                  // The right and bottom edges of a window rectangle lie just outside it, hence
                  // the strict comparison there.
                  pointerOnCancel =
                      p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
                  // The check box toggles, and nothing reads it.
                  Click(GetDlgItem(dialog, kSaveObjectImageCheck));
                },
                [&](HWND dialog) {
                  // The state is read in the step after the click, then the second click takes the
                  // check mark away again.
                  checks[0] = IsDlgButtonChecked(dialog, kSaveObjectImageCheck);
                  Click(GetDlgItem(dialog, kSaveObjectImageCheck));
                },
                [&](HWND dialog) {
                  checks[1] = IsDlgButtonChecked(dialog, kSaveObjectImageCheck);
                  Type(dialog, kSaveFileNameEdit, (dir + "/typed.mag").c_str());
                  Type(dialog, kSaveAuthorEdit, "XYZ");
                  Type(dialog, kSaveMemoEdit, "memo");
                  // Enter from inside an edit: the default button is cancel.
                  SetFocus(GetDlgItem(dialog, kSaveFileNameEdit));
                  // The key goes to the edit that has the focus, not to the dialog, as it would
                  // when the user is typing. All three fields hold new text by then, so a save by
                  // mistake would leave typed.mag or change idText.
                  Key(GetFocus(), vk, vk == VK_RETURN ? '\r' : 0x1B);
                }});
    EXPECT_EQ(focused, IDCANCEL);
    EXPECT_TRUE(pointerOnCancel);
    EXPECT_EQ(checks[0], 1u);
    EXPECT_EQ(checks[1], 0u);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"a.mag"});
    EXPECT_EQ(std::string(window->idText), id);
    EXPECT_STREQ(window->comment, "");
  }
}

TEST_F(SaveCommandTest, BrowseNamesANewFileStartingFromTheCommandsName) {
  Open(picture);
  const std::string path = window->path;
  // The file dialog is answered with this path; the name typed in the first step must play no part
  // in it.
  host.answer = dir + "/brand-new.pi";
  std::string shown;
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
                Type(dialog, kSaveFileNameEdit, "/elsewhere/typed.mag");
                Click(GetDlgItem(dialog, kSaveBrowseButton));
              },
              [&](HWND dialog) {
                shown = ItemText(dialog, kSaveFileNameEdit);
                Click(GetDlgItem(dialog, IDOK));
              }});
  EXPECT_EQ(host.asked, 1);
  EXPECT_TRUE(host.seen.save);
  EXPECT_FALSE(host.seen.fileMustExist) << "a new name must be possible";
  EXPECT_EQ(host.seen.title, "保存ファイル名");
  // The browse starts from the shown file's name and folder, not from "/elsewhere/typed.mag" in
  // the edit.
  EXPECT_EQ(host.seen.fileName, "a.mag");
  EXPECT_EQ(host.seen.initialDir, path.substr(0, path.rfind('/')));
  ASSERT_EQ(host.seen.filters.size(), 3u);
  EXPECT_EQ(host.seen.filters[0].description, "全ての形式");
  EXPECT_EQ(host.seen.filters[0].patterns, "*.mag;*.pi");
  EXPECT_EQ(host.seen.filters[2].patterns, "*.pi");
  EXPECT_EQ(shown, host.answer);
  // brand-new.pi did not exist, so neither the browse nor the OK button had anything to ask.
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.mag", "brand-new.pi"}));

  // A cancelled browse leaves the name.
  host.answer.clear();
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) { Click(GetDlgItem(dialog, kSaveBrowseButton)); },
              [&](HWND dialog) {
                shown = ItemText(dialog, kSaveFileNameEdit);
                Key(dialog, VK_ESCAPE, 0x1B);
              }});
  EXPECT_EQ(shown, path);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SaveCommandTest, ReplacingAFileAsksFirstWithNoAsTheDefault) {
  // For a typed name the question comes with OK, for a browsed one already in the browse, and a
  // Yes there is not asked again. With "browsed, default" the No drops other.mag, the edit still
  // names a.mag, and OK then asks about that file: two questions.
  struct Case {
    const char* what;
    bool browse;  // the name comes from the browse, else it is typed
    int answer;   // 0: the default button
    bool replaced;
    size_t questions;  // a name the browse did not take leaves the shown file's, which exists
  } cases[] = {
      {"typed, default", false, 0, false, 1},
      {"typed, Yes", false, IDYES, true, 1},
      {"browsed, default", true, 0, false, 2},
      {"browsed, Yes", true, IDYES, true, 1},
  };
  const std::string other = dir + "/other.mag";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because a Yes in the case before has replaced it. Its width of
    // 16 against the 640 of the shown picture tells below which of the two is there.
    test::WriteMag(other, 16, 8);
    const test::Bytes before = test::ReadBytes(other);
    Open(picture);
    host.yesNo = c.answer;
    host.answer = c.browse ? other : "";
    // Becomes true only when the third step runs, and that happens only if the dialog outlived the
    // OK button. The same step then closes it.
    bool stillOpen = false;
    WithDialog([&] { SaveImage(*window); },
               {[&](HWND dialog) {
                  if (c.browse)
                    Click(GetDlgItem(dialog, kSaveBrowseButton));
                  else
                    Type(dialog, kSaveFileNameEdit, other.c_str());
                },
                [&](HWND dialog) { Click(GetDlgItem(dialog, IDOK)); },
                [&](HWND dialog) {
                  stillOpen = true;
                  Key(dialog, VK_ESCAPE, 0x1B);
                }});
    // One question for the name, however it came; No leaves the dialog open.
    ASSERT_EQ(host.boxes.size(), c.questions);
    // The first question names other.mag in every case, typed or browsed.
    EXPECT_EQ(host.boxes[0].text, "同じ名前のファイルがあります。置き換えますか?\n\n" + other);
    EXPECT_EQ(host.boxes[0].style, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    EXPECT_EQ(stillOpen, !c.replaced);
    // Takes the boxes away, so that the next case counts its questions from zero.
    TakeMessages();
    if (c.replaced) {
      MagHeader header;
      ASSERT_NE(LoadMagHeader(other.c_str(), &header, nullptr, nullptr, 0), 0);
      EXPECT_EQ(header.displayWidth, 640);
    } else {
      EXPECT_EQ(test::ReadBytes(other), before);
    }
    Close();
  }
}

TEST_F(SaveCommandTest, AHandOverOrDropDuringTheDialogWaitsForItsEnd) {
  const std::string b = dir + "/b.mag";
  // Size, identification and memo all differ from those of a.mag, so anything of b.mag that
  // slipped into the save would show.
  test::WriteMag(b, 16, 8, [](int, int) { return 3; }, "MAKI02  PC98 OTHER", "other memo");
  // The same file comes in by two ways: a hand-over message that is sent, and a drop that is
  // posted.
  const std::function<void()> deliveries[] = {
      [&] {
        test::Bytes text(b.begin(), b.end());
        text.push_back(0);
        SendMessage(window->hwnd, kHandOverMessage, kHandOverPath,
                    MAKELPARAM(test::GlobalBlock(text), 0));
      },
      [&] {
        test::Bytes block(20, 0);  // the names start at offset 20
        // The block is a DROPFILES header of 20 bytes followed by the names. Its first field is
        // the offset of the names, low byte first; the other fields stay zero, which also marks
        // the names as single-byte text. One zero ends the name and a second one ends the list.
        block[0] = 20;
        for (char ch : b + '\0' + '\0') block.push_back(static_cast<uint8_t>(ch));
        PostMessage(window->hwnd, WM_DROPFILES, test::GlobalBlock(block), 0);
      },
  };
  for (const auto& deliver : deliveries) {
    // A new.mag left from the round before would bring up the question about replacing it.
    std::remove((dir + "/new.mag").c_str());
    Open(picture);
    const std::string title = Title();
    std::string titleInDialog;
    WithDialog([&] { SaveImage(*window); },
               {[&](HWND) { deliver(); },
                [&](HWND dialog) {
                  // Read one step after the delivery, when a viewer that did not wait would
                  // already show b.mag.
                  titleInDialog = Title();
                  Type(dialog, kSaveFileNameEdit, (dir + "/new.mag").c_str());
                  Click(GetDlgItem(dialog, IDOK));
                }});
    EXPECT_EQ(titleInDialog, title);
    // The shown picture was saved, with its own identification.
    DibImage saved{};
    ASSERT_EQ(LoadMag((dir + "/new.mag").c_str(), dc, &saved), 1);
    EXPECT_EQ(saved.width, 640);
    ReleaseDibImage(&saved);
    char id[kIdTextBytes + 1];
    MagHeader header;
    ASSERT_NE(LoadMagHeader((dir + "/new.mag").c_str(), &header, id, nullptr, 0), 0);
    // The 17 are bytes: 8 for "MAKI02  ", 4 for "KOVA", a blank and 4 for the author, whose kanji
    // takes two in CP932.
    EXPECT_EQ(std::string(id).substr(0, 17), "MAKI02  KOVA >謎<");
    // Then the file that came is shown.
    Drain();
    EXPECT_EQ(Title(), "Kova - " + b);
    EXPECT_TRUE(TakeMessages().empty());
    Close();
  }
}

TEST_F(SaveCommandTest, ReSavingKeepsWhatTheFileSaidAboutItself) {
  struct Case {
    const char* sample;
    BYTE mode;
    // The edges belong to the picture: 96 to 191 is a width of 96 pixels, and 40 to 139 is a
    // height of 100 rows.
    WORD left, top, right, bottom;
  } cases[] = {
      {"retro200.mag", kScreenMode200Line, 0, 0, 639, 199},
      {"balloon.mag", 0, 96, 40, 191, 139},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string shown = dir + "/" + c.sample;
    // The sample is copied to the scratch directory, so the viewer opens and lists the copy and
    // not the folder of samples.
    test::WriteBytes(shown, test::ReadBytes(std::string(KOVA_SOURCE_DIR) + "/samples/" + c.sample));
    Open(shown);
    ASSERT_TRUE(window->HasImage());
    const std::string again = dir + "/again-" + c.sample;
    Save(again, nullptr, nullptr);
    EXPECT_TRUE(TakeMessages().empty());
    MagHeader h;
    ASSERT_NE(LoadMagHeader(again.c_str(), &h, nullptr, nullptr, 0), 0);
    EXPECT_EQ(h.screenMode, c.mode);
    EXPECT_EQ(h.displayLeft, c.left);
    EXPECT_EQ(h.displayTop, c.top);
    EXPECT_EQ(h.displayRight, c.right);
    EXPECT_EQ(h.displayBottom, c.bottom);
    DibImage back{};
    ASSERT_EQ(LoadMag(again.c_str(), dc, &back), 1);
    ExpectSamePicture(back, window->current);
    ReleaseDibImage(&back);
    Close();
  }

  // A 200-line picture whose rows no longer come in pairs keeps them all.
  const std::string retro = dir + "/retro200.mag";
  Open(retro);
  // Changes one pixel of the second row, so it no longer equals the first. Stored as 200 lines the
  // change would be lost, so the file must drop the mode and hold all rows: the bottom edge
  // becomes 399 instead of 199.
  window->current.bits[window->current.stride + 5] ^= 1;
  Save(dir + "/drawn.mag", nullptr, nullptr);
  EXPECT_TRUE(TakeMessages().empty());
  MagHeader drawn;
  ASSERT_NE(LoadMagHeader((dir + "/drawn.mag").c_str(), &drawn, nullptr, nullptr, 0), 0);
  EXPECT_EQ(drawn.screenMode, 0);
  EXPECT_EQ(drawn.displayBottom, 399);
  DibImage back{};
  ASSERT_EQ(LoadMag((dir + "/drawn.mag").c_str(), dc, &back), 1);
  ExpectSamePicture(back, window->current);
  ReleaseDibImage(&back);
  Close();

  // A Pi file keeps its mode, aspect and saver.
  DibImage image = test::MakePicture(dc, 64, 16, [](int x, int y) { return x + y; });
  // The four values are chosen to be told apart when they are read back after opening and saving
  // the file.
  PiWriteFields fields;
  fields.mode = 0x80;
  fields.n = 2;
  fields.m = 3;
  fields.saver = "TEST";
  std::vector<BYTE> bytes;
  ASSERT_EQ(EncodePiBytes(image.bits, 64, 16, 64, image.colors, nullptr, fields, &bytes), 1);
  ReleaseDibImage(&image);
  test::WriteBytes(dir + "/made.pi", test::Bytes(bytes.begin(), bytes.end()));
  Open(dir + "/made.pi");
  Save(dir + "/again.pi", nullptr, nullptr);
  EXPECT_TRUE(TakeMessages().empty());
  PiHeader h;
  ASSERT_EQ(ReadPiHeader((dir + "/again.pi").c_str(), &h), 1);
  EXPECT_EQ(h.mode, 0x80);
  EXPECT_EQ(h.n, 2);
  EXPECT_EQ(h.m, 3);
  // The saver is compared as exactly four bytes, without counting on a zero after them.
  EXPECT_EQ(std::string(h.Saver, 4), "TEST");
}

// A path that did not open is never what the title and the save dialog
// name; a file copied in after the folder was listed opens.
TEST_F(SaveCommandTest, OnlyTheShownFileIsOffered) {
  Open(picture);
  // Opens the save dialog just to read the name it offers and leaves with Escape, so it can be
  // called between other steps without writing a file.
  auto offered = [&] {
    std::string name;
    WithDialog([&] { SaveImage(*window); },
               {[&](HWND dialog) {
                 name = ItemText(dialog, kSaveFileNameEdit);
                 Key(dialog, VK_ESCAPE, 0x1B);
               }});
    return name;
  };
  EXPECT_EQ(window->OpenPath((dir + "/gone.mag").c_str()), 0);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"表示出来ませんでした\nファイルが見つかりません\n\n" +
                                                      dir + "/gone.mag"});
  EXPECT_EQ(Title(), "Kova - " + picture);
  EXPECT_EQ(offered(), picture);

  // The folder was listed while a.mag was alone in it. Opening the new file must list it again,
  // hence the count of 2, and the step back must start from the new position.
  test::WriteMag(dir + "/late.mag", 16, 8);
  EXPECT_EQ(window->OpenPath((dir + "/late.mag").c_str()), 1);
  EXPECT_EQ(window->list.count, 2);
  EXPECT_EQ(Title(), "Kova - " + dir + "/late.mag");
  EXPECT_EQ(offered(), dir + "/late.mag");
  Command(kCmdPrevious);
  EXPECT_EQ(Title(), "Kova - " + picture);
}

// A path that reaches the file only through another case opens it as the
// disk spells it: the title, the save and "LastView" name the file itself.
// A typed name is written only as typed, and asked about only when that
// file is there.
TEST_F(SaveCommandTest, AFileReachedThroughAnotherCaseIsSavedAsTheDiskSpellsIt) {
  std::filesystem::create_directories(File("Pics"));
  const std::string real = File("Pics/Scene.mag");
  test::WriteMag(real, 32, 8, Pattern);
  // Both the folder and the file name differ in case from the disk, so each part of the path has
  // to be matched.
  Open(File("pics/scene.MAG"));
  ASSERT_TRUE(window->HasImage());
  EXPECT_EQ(std::string(window->path), real);
  EXPECT_EQ(Title(), "Kova - " + real);
  host.yesNo = IDYES;
  std::string offered;
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
               offered = ItemText(dialog, kSaveFileNameEdit);
               Type(dialog, kSaveMemoEdit, "again");
               Click(GetDlgItem(dialog, IDOK));
             }});
  EXPECT_EQ(offered, real);
  // The one message is the question, answered with Yes; the memo read back below proves that the
  // real file was rewritten.
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{"同じ名前のファイルがあります。置き換えますか?\n\n" + real});
  MagHeader header;
  char id[33], memo[64];
  ASSERT_NE(LoadMagHeader(real.c_str(), &header, id, memo, sizeof memo - 1), 0);
  EXPECT_STREQ(memo, "again");
  // Neither a "pics" folder nor a second file appeared beside the real one.
  EXPECT_EQ(Files(), (std::vector<std::string>{"Pics", "a.mag"}));

  // No folder is called "PICS", and a typed name is not matched in another case, so the save fails
  // instead of reaching Scene.mag. As no file has that name, the failure is the only message and
  // no question comes first.
  Save(File("PICS/Scene.mag"), nullptr, nullptr);
  std::vector<std::string> said = TakeMessages();
  ASSERT_EQ(said.size(), 1u);
  // rfind with position 0 tests whether the message begins with this text; the reason after it is
  // left open.
  EXPECT_EQ(said[0].rfind(kSaveFailed, 0), 0u) << said[0];
  EXPECT_EQ(Files(), (std::vector<std::string>{"Pics", "a.mag"}));
  Close();
  EXPECT_EQ(Ini("LastView"), real);
}

TEST_F(SaveCommandTest, WithoutAPictureOnlyTheMessageIsShown) {
  Open();
  ASSERT_FALSE(window->HasImage());
  bool dialogOpened = false;
  // The function would run only inside a dialog, so the flag stays false when SaveImage stops at
  // its message.
  WithDialog([&] { SaveImage(*window); }, {[&](HWND) { dialogOpened = true; }});
  EXPECT_FALSE(dialogOpened);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"画像がロードされていません"});
}

}  // namespace

namespace {

// A MAKI01 picture opens with its size and author, steps to the next file
// of its type, and saves as MAG and as Pi with the same pixels and colours.
TEST_F(SaveCommandTest, AnMkiPictureOpensStepsAndSavesAsMagOrPiWithoutLoss) {
  SKIP_WITHOUT_CORPUS();
  const test::Bytes real = test::ReadBytes(test::CorpusFile("x68k.mki"));
  // Both files have the same bytes, so only the file name tells that the step moved on, and the
  // checks on the pixels hold for either.
  test::WriteBytes(dir + "/a.mki", real);
  test::WriteBytes(dir + "/b.mki", real);
  Open(dir + "/a.mki");
  ASSERT_TRUE(window->HasImage());
  EXPECT_EQ(window->current.width, 640);
  EXPECT_EQ(window->current.height, 400);
  EXPECT_STREQ(window->idText, "MAKI01A X68K MAKI.R v1.09");
  Command(kCmdNext);
  EXPECT_EQ(std::filesystem::path(window->path).filename(), "b.mki");
  EXPECT_TRUE(TakeMessages().empty());

  const std::string mag = dir + "/x.mag", pi = dir + "/x.pi";
  WithDialog([&] { SaveImage(*window); },
             {[&](HWND dialog) {
               EXPECT_EQ(ItemText(dialog, kSaveAuthorEdit), "MAKI.R v1.09");
               Type(dialog, kSaveFileNameEdit, mag.c_str());
               Click(GetDlgItem(dialog, IDOK));
             }});
  // The first save left b.mki as the shown picture, so the Pi file is made from the same pixels
  // and not from x.mag.
  Save(pi, nullptr, nullptr);
  EXPECT_TRUE(TakeMessages().empty());
  char id[kIdTextBytes + 1];
  MagHeader header;
  ASSERT_NE(LoadMagHeader(mag.c_str(), &header, id, nullptr, 0), 0);
  // "MAKI01A " gives way to "MAKI02  " of the same 8 characters, while computer and author stay.
  // These 25 characters and 7 blanks make up the 32.
  EXPECT_EQ(std::string(id), "MAKI02  X68K MAKI.R v1.09" + std::string(7, ' '));
  for (const std::string& saved : {mag, pi}) {
    SCOPED_TRACE(saved);
    DibImage back{};
    ASSERT_EQ(saved == mag ? LoadMag(saved.c_str(), dc, &back) : LoadPi(saved.c_str(), dc, &back), 1);
    ExpectSamePicture(back, window->current);
    ReleaseDibImage(&back);
  }
}

}  // namespace
