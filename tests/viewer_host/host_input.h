// What the tests of the programs on the Qt driver share besides the host:
// pumping the programs' messages as their loops do, and real input through
// the X server (xdotool).
#pragma once

#include <QTest>

#include <chrono>
#include <string>
#include <vector>

#include "platform.h"
#include "viewer_host.h"
#include "wm_server.h"

namespace hosttest {

// A program's keys: true when msg was one of them (and has been handled).
using KeyTranslator = bool (*)(MSG* msg);

constexpr auto kHostWait = std::chrono::seconds(5);

inline bool OnX() { return HostName().rfind("openbox", 0) == 0; }

// Dispatches what is queued, the program's keys first, until the queue has
// stayed empty for a moment.
inline void Pump(KeyTranslator keys, int settleMs = 20) {
  MSG msg;
  for (int idle = 0; idle < 2;) {
    bool any = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      any = true;
      if (keys(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (any) {
      idle = 0;
    } else {
      ++idle;
      QTest::qWait(settleMs / 2);
    }
  }
}

// Pumps until done() holds or the wait is over.
template <typename Done>
bool PumpUntil(KeyTranslator keys, Done done) {
  auto deadline = std::chrono::steady_clock::now() + kHostWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(keys);
  }
  return true;
}

using wmtest::Xdotool;

}  // namespace hosttest
