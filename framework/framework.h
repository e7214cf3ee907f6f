// The window framework both programs are built on: window objects bound to
// one HWND each, the one window procedure that turns messages into calls of
// their virtual operations, and the application object with the message
// loop.
//
// Declaration order of the virtual operations is part of the design: every
// class keeps the order of its base and appends its own operations.
#pragma once

#include "platform.h"
#include "user.h"

// ---- KObject: the root of every window and dialog object --------------------------

constexpr WORD kKindWindow = 1;
constexpr WORD kKindDialog = 2;

constexpr WORD kStateUnbound = 0;
constexpr WORD kStateBound = 1;  // windows: bound to a live HWND

class KObject {
 public:
  explicit KObject(KObject* parentObject);
  virtual int Execute();            // -1: the object cannot run modally
  virtual int Create(int cmdShow);  // 0: nothing was created
  // Objects are deleted through base pointers by their owners.
  virtual ~KObject() = default;

  HWND hwnd = 0;       // the bound window; 0 until Create
  KObject* parent;     // owner; null for a top-level window
  WORD kind = 0;       // kKindWindow or kKindDialog
  WORD state = 0;      // kStateBound / kStateUnbound (dialogs have their own)
};

// ---- KWindow: a program window --------------------------------------------------

class KWindow : public KObject {
 public:
  // title is kept, not copied: it must outlive the window.
  KWindow(KObject* parentObject, const char* windowTitle);
  // Takes the window down (Destroy) if it is still bound.
  ~KWindow() override;

  // Execute stays KObject's (-1).
  int Create(int cmdShow) override;
  virtual void OnCommand(WORD id, LONG lParam);
  virtual void Paint();
  virtual const char* GetClassName();
  virtual void OnPaint(HDC hdc, PAINTSTRUCT* ps);
  virtual void GetWindowClass(WNDCLASS* wc);
  virtual void OnCreate();
  virtual BOOL OnDestroy();
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // Unbinds first, so the WM_DESTROY that follows is not routed here and
  // OnDestroy runs once. Does nothing on an unbound object.
  void Destroy();
  // Destroys the window the normal way: the object stays bound and sees
  // WM_DESTROY.
  void Close();

  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
  int16_t x = CW_USEDEFAULT;
  int16_t y = CW_USEDEFAULT;
  int16_t width = CW_USEDEFAULT;
  int16_t height = CW_USEDEFAULT;
  void* createParam = nullptr;  // lpParam of CreateWindowEx
  const char* title;
};

// ---- KSWindow: a child window that paints every pixel itself ------------------------

class KSWindow : public KWindow {
 public:
  KSWindow(KObject* parentObject, WORD id);

  const char* GetClassName() override;
  // WM_ERASEBKGND answers 0: the background is never erased.
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  WORD childId;  // sent to the parent as HIWORD(lParam) of WM_COMMAND
};

// The window procedure of every framework class.
LRESULT KWINDOWPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- KApplication: the program's one application object -------------------------

class KApplication {
 public:
  // appName is kept, not copied.
  KApplication(const char* appName, HINSTANCE instance, HINSTANCE prevInstance, char* commandLine,
               int show);
  virtual ~KApplication();
  KApplication(const KApplication&) = delete;
  KApplication& operator=(const KApplication&) = delete;

  virtual void InitMainWindow();     // a plain KWindow, no parent, empty title
  virtual void DestroyMainWindow();  // deletes mainWindow
  virtual void InitApplication();    // nothing

  // Creates and shows the main window and runs the message loop until
  // WM_QUIT; its wParam is left in exitCode.
  void Run();

  const char* name;
  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;
  char* cmdLine;
  int16_t cmdShow;
  KWindow* mainWindow = nullptr;
  // The main window's keys (LoadAccelerators), set by InitMainWindow; 0: none.
  HACCEL accelerators = 0;
  int16_t exitCode = 0;
};

// The application object, or null while there is none.
KApplication* GetApp();

// ---- KDialog: a dialog run from a template -----------------------------------------

constexpr WORD kDialogIdle = 0;      // not running, or ended
constexpr WORD kDialogModal = 2;     // running modally
constexpr WORD kDialogModeless = 3;  // marked modeless (no window is made)

constexpr int kDialogRegistrySize = 8;

class KDialog : public KObject {
 public:
  // templateName is kept, not copied. Takes the cursor position.
  KDialog(KObject* parentObject, const char* dialogTemplate);
  // Puts the mouse back where it was when the object was made.
  ~KDialog() override;

  // Runs the dialog modally: the value given to EndDialog, -1 when the
  // template is missing or a ninth dialog would open.
  int Execute() override;
  int Create(int cmdShow) override;  // state modeless, returns 0
  virtual BOOL OnInitDialog();       // TRUE: the first control gets the focus
  virtual void OnOK(WORD id, LONG lParam);      // CloseDialog(1)
  virtual void OnCancel(WORD id, LONG lParam);  // CloseDialog(2)
  virtual void OnCommand(WORD id, LONG lParam);

  // Modal: EndDialog(result); modeless: DestroyWindow; then state idle.
  void CloseDialog(int result);
  void CenterOnScreen();
  // Puts the mouse a third of the way down the control's middle and
  // focuses it.
  void PointAtControl(int id);
  HWND GetItem(int id);
  LONG SendItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam);

  const char* templateName;
  int16_t registryIndex = -1;
  POINT savedCursor = {};
};

// The dialog procedure of every framework dialog.
BOOL KDIALOGPROC(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam);
