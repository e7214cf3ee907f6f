// Tests replace one section of the desktop (user/desktop.h) at a time and
// leave the others as they are.
#pragma once

#include <type_traits>

#include "user/desktop.h"

namespace test {

// Installs section as the desktop's member section; null puts its headless
// stand-in back.
template <class Section>
void ReplaceSection(Section* user::DesktopHost::*member, std::type_identity_t<Section>* section) {
  user::DesktopHost host = user::InstalledDesktop();
  host.*member = section;
  user::InstallDesktop(host);
}

}  // namespace test
