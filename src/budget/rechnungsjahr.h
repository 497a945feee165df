#pragma once

#include <functional>

class QWidget;

namespace vz {

// The main window's year commands: create (JAHRNEU), switch (JAHRWAHL) and delete (JAHRKILL) a
// budget year, the notice after a restore (JAHRSETZEN), and JAHRABGLEICH, which every road that
// puts other tables in place (restores, the import, a change of the data directory) ends with.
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
// The active year of the tables on disk becomes the program's (CRECHNUNGSJAHR and the menu
// captions, so that windows and dialogs opened afterwards show it). JAHRSETZEN then always names
// it in a notice; JAHRABGLEICH only when it differs from the year the program worked in. Where
// the tables hold no active year, the notice says so.
void jahrSetzen(const JahrUmgebung& umgebung);
void jahrAbgleichen(const JahrUmgebung& umgebung);

}  // namespace vz
