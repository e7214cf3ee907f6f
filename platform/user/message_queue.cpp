// The program's message queue. Posted messages and input are kept apart;
// a retrieval takes, in this order: a posted message, an input message,
// WM_QUIT, WM_PAINT (made when a window has an update region) and WM_TIMER
// (made for a due timer, so at most one is ever pending per timer).
// Sent messages are direct calls of the window procedure.
#include <algorithm>
#include <cstdio>

#include "user/user_core.h"

namespace user {
namespace {

struct Timer {
  HWND hwnd;
  UINT id;
  UINT period;
  TIMERPROC proc;
  DWORD due;
};

struct Queue {
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  bool quit = false;
  int exitCode = 0;
  std::vector<Timer> timers;
  UINT nextTimerId = 1;  // ids for timers without a window
  QueuedMessage lastKey = {};  // the key-down last retrieved, for TranslateMessage
  DWORD lastTime = 0;
  POINT lastPos = {};
};

Queue& Q() {
  static Queue queue;
  return queue;
}

constexpr UINT kMinTimerMs = 1;

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

bool TakeFrom(std::deque<QueuedMessage>& list, QueuedMessage* out, HWND filter, UINT first,
              UINT last, bool remove) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!Matches(it->msg, filter, first, last)) continue;
    *out = *it;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

// Signed milliseconds from now until t (clock wrap included).
int32_t Until(DWORD t) { return static_cast<int32_t>(t - GetTickCount()); }

bool TakeTimer(MSG* msg, HWND filter, bool remove) {
  for (Timer& t : Q().timers) {
    if (Until(t.due) > 0) continue;
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    *msg = MakeMsg(t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(t.proc));
    if (remove) t.due = GetTickCount() + t.period;
    return true;
  }
  return false;
}

bool Take(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
  Queue& q = Q();
  QueuedMessage m;
  if (TakeFrom(q.posted, &m, filter, first, last, remove) ||
      TakeFrom(q.input, &m, filter, first, last, remove)) {
    *msg = m.msg;
    if (remove && (m.msg.message == WM_KEYDOWN || m.msg.message == WM_SYSKEYDOWN)) q.lastKey = m;
    if (remove && IsMouseMessage(m.msg.message) && !GetCapture() && IsWindow(m.msg.hwnd))
      SendMessage(m.msg.hwnd, WM_SETCURSOR, m.msg.hwnd, MAKELPARAM(HTCLIENT, m.msg.message));
    return true;
  }
  if (q.quit && InRange(WM_QUIT, first, last)) {
    *msg = MakeMsg(0, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  if (InRange(WM_PAINT, first, last)) {
    if (HWND h = WindowNeedingPaint(filter)) {
      *msg = MakeMsg(h, WM_PAINT, 0, 0);
      return true;
    }
  }
  return InRange(WM_TIMER, first, last) && TakeTimer(msg, filter, remove);
}

// Milliseconds until the next timer is due (0: now), -1 when there is none.
int NextTimerTimeout() {
  int best = -1;
  for (const Timer& t : Q().timers) {
    int wait = std::max<int32_t>(0, Until(t.due));
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

void Retrieved(const MSG& msg) {
  Q().lastTime = msg.time;
  Q().lastPos = msg.pt;
}

}  // namespace

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {hwnd, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&m.pt);
  return m;
}

void PostInput(const MSG& msg, WORD ch) {
  std::deque<QueuedMessage>& input = Q().input;
  // Repeated moves merge into the last one while it waits.
  if (msg.message == WM_MOUSEMOVE && !input.empty()) {
    MSG& back = input.back().msg;
    if (back.message == WM_MOUSEMOVE && back.hwnd == msg.hwnd && back.wParam == msg.wParam) {
      back = msg;
      return;
    }
  }
  input.push_back({msg, ch});
}

void ForgetWindowMessages(HWND hwnd) {
  auto drop = [hwnd](std::deque<QueuedMessage>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [hwnd](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
               list.end());
  };
  drop(Q().posted);
  drop(Q().input);
}

void ForgetWindowTimers(HWND hwnd) {
  auto& timers = Q().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

}  // namespace user

using namespace user;

// GetTickCount
DWORD GetTickCount() { return Driver().TickCount(); }

// GetCurrentTime
DWORD GetCurrentTime() { return Driver().TickCount(); }

// GetMessage
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  if (!msg || (hwnd && !IsWindow(hwnd))) return -1;
  for (;;) {
    Driver().Poll();
    if (Take(msg, hwnd, first, last, true)) {
      Retrieved(*msg);
      return msg->message != WM_QUIT;
    }
    if (!Driver().Wait(NextTimerTimeout())) {
      // Nothing can ever arrive (a headless run with nothing left to do):
      // end the loop instead of waiting forever.
      std::fprintf(stderr, "GetMessage: the queue is empty and no input can arrive\n");
      *msg = MakeMsg(0, WM_QUIT, static_cast<WPARAM>(-1), 0);
      return FALSE;
    }
  }
}

// PeekMessage
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  if (!msg) return FALSE;
  Driver().Poll();
  if (!Take(msg, hwnd, first, last, (flags & PM_REMOVE) != 0)) return FALSE;
  Retrieved(*msg);
  return TRUE;
}

// TranslateMessage
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const QueuedMessage& key = Q().lastKey;
  const MSG& k = key.msg;
  if (k.hwnd != msg->hwnd || k.message != msg->message || k.wParam != msg->wParam ||
      k.lParam != msg->lParam || k.time != msg->time || key.ch == 0)
    return FALSE;
  UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // A double-byte character arrives as two messages, lead byte first.
  auto post = [&](WORD byte) {
    Q().posted.push_back({MakeMsg(msg->hwnd, charMessage, byte, msg->lParam), 0});
  };
  if (key.ch > 0xFF) post(HIBYTE(key.ch));
  post(LOBYTE(key.ch));
  return TRUE;
}

// DispatchMessage
LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!IsWindow(msg->hwnd)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// SendMessage
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = CheckWindow(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

// PostMessage
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  Q().posted.push_back({MakeMsg(hwnd, message, wParam, lParam), 0});
  return TRUE;
}

// PostQuitMessage
void PostQuitMessage(int exitCode) {
  Q().quit = true;
  Q().exitCode = exitCode;
}

// GetMessageTime
DWORD GetMessageTime() { return Q().lastTime; }

// GetMessagePos
LONG GetMessagePos() {
  return MAKELONG(static_cast<WORD>(Q().lastPos.x), static_cast<WORD>(Q().lastPos.y));
}

// SetTimer
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  if (!hwnd && !proc) return 0;
  if (!hwnd) id = Q().nextTimerId++;
  Timer timer = {hwnd, id, std::max(elapse, kMinTimerMs), proc, 0};
  timer.due = GetTickCount() + timer.period;
  auto& timers = Q().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != timers.end())
    *it = timer;  // setting a timer again restarts it
  else
    timers.push_back(timer);
  // A window's timer 0 still reports success.
  return id ? id : 1;
}

// KillTimer
BOOL KillTimer(HWND hwnd, UINT id) {
  auto& timers = Q().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
