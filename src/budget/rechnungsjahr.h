#pragma once

#include <functional>

class QWidget;

namespace vz {

// The main window's year commands: create (JAHRNEU), switch (JAHRWAHL) and delete (JAHRKILL) a
// budget year, and the notice after a restore (JAHRSETZEN).
//
// Switching and deleting replace or erase tables that the budget, bookings and journal windows
// hold open, and other workstations may have them open too: the three commands run only while
// no such window is open here and no other workstation is logged on.
struct JahrUmgebung {
  std::function<int()> userCount;    // logged-on workstations (QXuser.INI [Benutzer] UserZahl)
  std::function<int()> openWindows;  // open budget and journal windows of this workstation
  std::function<void()> putMenu;     // CRECHNUNGSJAHR and the menu captions anew
};

void jahrNeu(QWidget* owner, const JahrUmgebung& umgebung);
void jahrWahl(QWidget* owner, const JahrUmgebung& umgebung);
void jahrKill(QWidget* owner, const JahrUmgebung& umgebung);
void jahrSetzen(const JahrUmgebung& umgebung);

}  // namespace vz
