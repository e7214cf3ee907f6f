// The dialog host over Qt: QMessageBox, QFileDialog (Qt's own widgets, not
// the platform's native dialogs, so they behave alike everywhere and under
// the offscreen platform) and QColorDialog. Each is opened application-modal
// with open(), never exec(): the program's message loop runs meanwhile, so
// timers, posted messages and paints keep flowing, and the dialog's end
// posts a WM_NULL that lets the loop look again.
#include "qt_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <string>

#include "host.h"
#include "user/dialog_host.h"

namespace qtdriver {
namespace {

QString FromCp932(const std::string& text) {
  std::string utf8;
  if (!host::Utf8FromCp932(text, utf8)) utf8 = text;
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

class QtDialogHost : public user::DialogHost {
 public:
  int MessageBox(HWND, const char* text, const char* caption, UINT style) override {
    QMessageBox box;
    box.setWindowTitle(FromCp932(caption));
    box.setText(FromCp932(text));
    UINT icon = style & kMessageBoxIconMask;
    box.setIcon(icon == MB_ICONHAND          ? QMessageBox::Critical
                : icon == MB_ICONEXCLAMATION ? QMessageBox::Warning
                : icon == MB_ICONQUESTION    ? QMessageBox::Question
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setObjectName(QStringLiteral("KovaMessageBox"));
    RunModal(box);
    return IDOK;
  }

  bool ChooseFile(const user::FileRequest& request, std::string* path) override {
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("KovaFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(FromCp932(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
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
    RunModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    std::string chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
    // A name CP932 cannot hold cannot reach the program: taken as a cancel.
    return host::Cp932FromUtf8(chosen, *path);
  }

  bool ChooseColor(HWND, COLORREF* color, COLORREF* custom, bool) override {
    for (int i = 0; i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, ToQColor(custom[i % 16]));
    QColorDialog dialog(ToQColor(*color));
    dialog.setObjectName(QStringLiteral("KovaColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    RunModal(dialog);
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
      custom[i] = FromQColor(QColorDialog::customColor(i));
    if (dialog.result() != QDialog::Accepted) return false;
    *color = FromQColor(dialog.selectedColor());
    return true;
  }
};

}  // namespace

void InstallDialogHost() {
  // Lives to process exit, as the driver does.
  static QtDialogHost* dialogHost = new QtDialogHost;
  user::InstallDialogHost(dialogHost);
}

}  // namespace qtdriver
