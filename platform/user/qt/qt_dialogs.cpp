// The dialog host over Qt. Controls are real widgets (QPushButton,
// QCheckBox, QRadioButton, QGroupBox, QLineEdit / QPlainTextEdit, QLabel)
// filling their control's native window; they report clicks, edits and
// focus to the core and pass the dialog keys (Enter, Escape, Tab) on as key
// input of the control, so the dialog manager handles them as always. A
// check box or radio button never keeps the state Qt's click gave it: it
// shows the core's state, which the dialog sets.
//
// Message boxes and the common dialogs: QMessageBox, QFileDialog (Qt's own widgets, not
// the platform's native dialogs, so they behave alike everywhere and under
// the offscreen platform) and QColorDialog. Each is opened application-modal
// with open(), never exec(): the program's message loop runs meanwhile, so
// timers, posted messages and paints keep flowing, and the dialog's end
// posts a WM_NULL that lets the loop look again. Each is its owner's
// dialog, centred on it, and shows Qt's texts in Japanese.
#include "qt_dialogs.h"
#include "qt_text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QGridLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "host.h"
#include "messages.h"
#include "qt_window.h"
#include "user/user_core.h"

namespace qtdriver {
namespace {

// A file name's stand-in shows as the real name.
QString FromCp932(const std::string& text) {
  std::string utf8;
  if (!host::DisplayTextFromCp932(text, utf8)) utf8 = text;
  return QString::fromStdString(utf8);
}

QColor ToQColor(COLORREF c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

COLORREF FromQColor(const QColor& c) {
  return static_cast<COLORREF>(c.red()) | static_cast<COLORREF>(c.green()) << 8 |
         static_cast<COLORREF>(c.blue()) << 16;
}

constexpr int kFileDialogWidth = 720, kFileDialogHeight = 440;
constexpr int kTitleButtonsRoom = 96;  // a title bar's icon and buttons beside its title

}  // namespace

int TitleBarWidth(const QWidget& window) {
  QFont bold = window.font();  // title bars draw in bold
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleButtonsRoom;
}

namespace {

// Shows a desktop dialog as the owner's, framed as the program's own
// dialogs are: transient for the owner's window
// (not its Qt child, which the owner's disabling would disable too) and
// centred on the owner's frame, or on the screen without an owner; kept on
// the screen either way.
void PlaceOnOwner(QDialog& dialog, HWND owner) {
  MakeDialogWindow(&dialog);
  if (!dialog.testAttribute(Qt::WA_Resized)) dialog.adjustSize();
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect();
  QRect centre = area;
  RECT frame;
  HostWindow* window = FindHostWindow(owner);
  if (window && GetWindowRect(owner, &frame)) {
    window->winId();
    dialog.winId();
    dialog.windowHandle()->setTransientParent(window->windowHandle());
    centre = QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
  }
  QRect placed(QPoint(), dialog.frameGeometry().size());
  placed.moveCenter(centre.center());
  if (!area.isEmpty()) {
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
  }
  dialog.move(placed.topLeft());
}

// Runs the program's queue until the dialog has finished. A WM_QUIT closes
// the dialog and is posted again for the program's own loop.
void RunModal(QDialog& dialog) {
  bool done = false;
  QObject::connect(&dialog, &QDialog::finished, [&done] {
    done = true;
    PostMessage(0, WM_NULL, 0, 0);
  });
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.open();
  MSG msg;
  while (!done) {
    if (!GetMessage(&msg, 0, 0, 0)) {
      dialog.reject();
      PostQuitMessage(static_cast<int16_t>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// "*.mag;*.pi" -> "description (*.mag *.pi)"
QString FilterText(const user::FileFilter& f) {
  QString patterns = FromCp932(f.patterns);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return FromCp932(f.description) + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

std::string ToCp932(const QString& text) {
  std::string cp932;
  return host::Cp932FromUtf8(text.toStdString(), cp932) ? cp932 : std::string();
}

// Whether a line reads as a file name: a folder in it, or an extension.
bool LooksLikeFileName(const QString& text) {
  qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  return text.contains(QLatin1Char('/')) ||
         (dot > 0 && dot + 1 < text.size() && !text.mid(dot + 1).contains(QLatin1Char(' ')));
}

// A line of an edit: a file name CP932 cannot hold (shown as itself, or
// typed) goes to the program under its stand-in.
std::string LineCp932(const QString& text) {
  std::string utf8 = text.toStdString(), cp932;
  if (host::Cp932FromUtf8(utf8, cp932) ||
      (LooksLikeFileName(text) && host::Cp932PathForNewFile(utf8, cp932)))
    return cp932;
  return std::string();
}

// Edits show line breaks as "\n"; the program's texts carry CR LF.
QString EditText(const char* text) {
  QString t = FromCp932(text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Passes the dialog keys of a control's widget on to the core, and its
// focus.
class ControlFilter : public QObject {
 public:
  ControlFilter(HWND control, QObject* parent) : QObject(parent), control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      CallbackScope scope;
      user::OnControlFocused(control_);
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int vk = 0;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: vk = VK_RETURN; break;
      case Qt::Key_Escape: vk = VK_ESCAPE; break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: vk = VK_TAB; break;
      default: return false;
    }
    bool down = event->type() == QEvent::KeyPress;
    SetKeyState(VK_SHIFT, (key->modifiers() & Qt::ShiftModifier) != 0);
    SetKeyState(vk, down);
    CallbackScope scope;
    user::OnKey(control_, down, vk, down ? CharacterOf(key->text()) : 0, false);
    return true;
  }

 private:
  HWND control_;
};

// Static text marks its mnemonic with "&" ("&&" is an ampersand); a label
// shows the text without the marks.
QString StaticText(const char* text) {
  QString in = FromCp932(text), out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == QLatin1Char('&') && ++i >= in.size()) break;
    out += in[i];
  }
  return out;
}

QWidget* MakeWidget(HWND control, user::ControlKind kind, DWORD style, const char* text,
                    QWidget* parent) {
  QString label = FromCp932(text);
  auto clicked = [control](QAbstractButton* button) {
    QObject::connect(button, &QAbstractButton::clicked, button, [control, button] {
      if (button->isCheckable())
        button->setChecked(SendMessage(control, BM_GETCHECK, 0, 0) != 0);
      CallbackScope scope;
      user::OnControlClicked(control);
    });
  };
  switch (kind) {
    case user::ControlKind::kPushButton: {
      auto* b = new QPushButton(label, parent);
      b->setDefault((style & kButtonTypeMask) == BS_DEFPUSHBUTTON);
      b->setAutoDefault(false);
      clicked(b);
      return b;
    }
    case user::ControlKind::kCheckBox: {
      auto* b = new QCheckBox(label, parent);
      clicked(b);
      return b;
    }
    case user::ControlKind::kRadioButton: {
      auto* b = new QRadioButton(label, parent);
      b->setAutoExclusive(false);
      clicked(b);
      return b;
    }
    case user::ControlKind::kGroupBox: return new QGroupBox(label, parent);
    case user::ControlKind::kEdit: {
      if (style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(EditText(text), parent);
        e->setReadOnly((style & ES_READONLY) != 0);
        e->setTabChangesFocus(true);
        e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [control, e] {
          if (e->isReadOnly()) return;
          QString t = e->toPlainText();
          t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
          CallbackScope scope;
          user::OnControlTextEdited(control, ToCp932(t).c_str());
        });
        return e;
      }
      auto* e = new QLineEdit(label, parent);
      e->setReadOnly((style & ES_READONLY) != 0);
      QObject::connect(e, &QLineEdit::textEdited, e, [control](const QString& t) {
        CallbackScope scope;
        user::OnControlTextEdited(control, LineCp932(t).c_str());
      });
      return e;
    }
    case user::ControlKind::kIcon: {
      auto* l = new QLabel(parent);
      user::PictureView picture;
      HICON icon = LoadIcon(GetProgramInstance(), text);
      if (icon && user::IconPicture(icon, &picture) && picture.pixels)
        l->setPixmap(QPixmap::fromImage(
            QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                   picture.width * 4, QImage::Format_ARGB32)
                .copy()));
      return l;
    }
    case user::ControlKind::kLabel: {
      auto* l = new QLabel(StaticText(text), parent);
      DWORD align = style & kStaticTypeMask;
      l->setAlignment((align == SS_RIGHT    ? Qt::AlignRight
                       : align == SS_CENTER ? Qt::AlignHCenter
                                            : Qt::AlignLeft) |
                      Qt::AlignTop);
      return l;
    }
  }
  return nullptr;
}

class QtDialogHost : public user::DialogHost {
 public:
  void CreateControl(HWND control, user::ControlKind kind, DWORD style, const char* text,
                     HFONT font) override {
    HostWindow* window = FindHostWindow(control);
    if (!window) return;
    QWidget* client = window->client();
    QWidget* widget = MakeWidget(control, kind, style, text, client);
    if (!widget) return;
    LOGFONT lf;
    if (font && GetObject(font, sizeof lf, &lf) == static_cast<int>(sizeof lf) && lf.lfHeight > 0) {
      QFont f(QString::fromLatin1(FamilyFor(lf)));  // the face the dialog units were measured in
      f.setPixelSize(lf.lfHeight);
      widget->setFont(f);
    }
    // Disabled text in the system's gray, readable on the button face.
    COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      palette.setColor(QPalette::Disabled, role,
                       QColor(GetRValue(gray), GetGValue(gray), GetBValue(gray)));
    widget->setPalette(palette);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    widget->installEventFilter(new ControlFilter(control, widget));
    widget->setFocusPolicy(kind == user::ControlKind::kLabel || kind == user::ControlKind::kIcon ||
                                   kind == user::ControlKind::kGroupBox
                               ? Qt::NoFocus
                               : Qt::StrongFocus);
    widget->show();
    widgets_[control] = widget;
  }

  void SetControlText(HWND control, const char* text) override {
    QWidget* w = Widget(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      QString t = FromCp932(text);
      if (e->text() == t) return;
      int cursor = e->cursorPosition();
      e->setText(t);
      e->setCursorPosition(std::min(cursor, static_cast<int>(t.size())));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      QString t = EditText(text);
      if (p->toPlainText() != t) p->setPlainText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setText(FromCp932(text));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      g->setTitle(FromCp932(text));
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull()) {
      l->setText(StaticText(text));
    }
  }

  void SetControlCheck(HWND control, bool checked) override {
    if (auto* b = qobject_cast<QAbstractButton*>(Widget(control)); b && b->isCheckable())
      b->setChecked(checked);
  }

  void FocusControl(HWND control) override {
    QWidget* w = Widget(control);
    if (w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
  }

  int MessageBox(HWND owner, const char* text, const char* caption, UINT style) override {
    QMessageBox box;
    box.setWindowTitle(FromCp932(caption));
    box.setText(FromCp932(text));
    UINT icon = style & kMessageBoxIconMask;
    box.setIcon(icon == MB_ICONHAND          ? QMessageBox::Critical
                : icon == MB_ICONEXCLAMATION ? QMessageBox::Warning
                : icon == MB_ICONQUESTION    ? QMessageBox::Question
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    box.setObjectName(QStringLiteral("KovaMessageBox"));
    // Wide enough for its title and the title bar's buttons: the window
    // manager cuts a title longer than that. (A message box sizes itself
    // from its text; a spacer across its layout is what widens it.)
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      grid->addItem(new QSpacerItem(TitleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
    if ((style & kMessageBoxButtonsMask) != MB_YESNO) {
      box.setStandardButtons(QMessageBox::Ok);
      PlaceOnOwner(box, owner);
      RunModal(box);
      return IDOK;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton((style & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    PlaceOnOwner(box, owner);
    RunModal(box);
    return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
  }

  bool ChooseFile(const user::FileRequest& request, std::string* path) override {
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("KovaFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(FromCp932(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Only a program that asks for it gets the question before an existing
    // file is named; others ask their own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    QStringList filters;
    for (const user::FileFilter& f : request.filters) filters << FilterText(f);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      dialog.selectNameFilter(filters.value(request.filterIndex));
    }
    std::string dir;
    if (!request.initialDir.empty() && host::ResolvePath(request.initialDir.c_str(), dir))
      dialog.setDirectory(QString::fromStdString(dir));
    if (!request.fileName.empty() && request.fileName.find_first_of("*?") == std::string::npos)
      dialog.selectFile(FromCp932(request.fileName));
    // Wide enough for long names; each column of the detail view takes the
    // width of its longest entry (name, size, type, date).
    dialog.resize(kFileDialogWidth, kFileDialogHeight);
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
      details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PlaceOnOwner(dialog, request.owner);
    RunModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    std::string chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
    // A file CP932 cannot name comes with its stand-in, a new one with a
    // stand-in that creating it resolves to the real name.
    return host::Cp932PathForNewFile(chosen, *path);
  }

  bool ChooseColor(HWND owner, COLORREF* color, COLORREF* custom, bool) override {
    for (int i = 0; i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, ToQColor(custom[i % 16]));
    QColorDialog dialog(ToQColor(*color));
    dialog.setObjectName(QStringLiteral("KovaColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    PlaceOnOwner(dialog, owner);
    RunModal(dialog);
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
      custom[i] = FromQColor(QColorDialog::customColor(i));
    if (dialog.result() != QDialog::Accepted) return false;
    *color = FromQColor(dialog.selectedColor());
    return true;
  }

 private:
  // The widget of a live control; entries of deleted widgets are dropped.
  QWidget* Widget(HWND control) {
    auto it = widgets_.find(control);
    if (it == widgets_.end()) return nullptr;
    if (!it->second) {
      widgets_.erase(it);
      return nullptr;
    }
    return it->second;
  }

  std::map<HWND, QPointer<QWidget>> widgets_;
};

}  // namespace

// Qt's own texts in its dialogs (file dialog labels, standard buttons), in
// the language the programs speak (messages.h): Japanese when they speak
// it, else the catalogue's language where Qt has it (Qt's own texts are
// English).
void InstallQtTranslation() {
  static QTranslator* translator = new QTranslator;  // lives to process exit
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QString language = QString::fromLatin1(MessageLanguage());
  if (language != QStringLiteral("en") &&
      translator->load(QStringLiteral("qtbase_") + language, folder))
    QCoreApplication::installTranslator(translator);
}

user::DialogHost* QtDialogSection() {
  InstallQtTranslation();
  // Lives to process exit, as the driver does.
  static QtDialogHost* dialogHost = new QtDialogHost;
  return dialogHost;
}

}  // namespace qtdriver
