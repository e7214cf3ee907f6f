// What the viewer's tests on the Qt driver share: the host they run on.
#pragma once

#include <string>

namespace hosttest {

// "offscreen" or "openbox", with "-2" under a scale factor of 2.
inline std::string& HostName() {
  static std::string name;
  return name;
}
// Empty when the host runs; else why every test skips.
inline std::string& SkipReason() {
  static std::string reason;
  return reason;
}

}  // namespace hosttest
