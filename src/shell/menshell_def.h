#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/gui/menu.h"

namespace vz {

// The main menu, its accelerators, toolbar and item pictures as data; the GUI layer builds the
// menu bar and the toolbar from these tables and dispatches each id to its command by name.

enum class MenuEntryKind { Popup, Item, Separator };

struct MenShellEntry {
  int id;        // command number; 0 for a separator
  int parent;    // id of the holding pop-up; 0 for the menu bar
  int position;  // place in the holding menu from 0, separators counted
  MenuEntryKind kind;
  QString caption;      // "&" before the access letter, "\t" before the shortcut text
  QString event;        // the command (a shell method, or a window class when windowClass)
  QString description;  // help text for the status bar; empty for none
  int picture;          // picture in the ribbon strip beside the item (1 to 38); 0 for none
  bool windowClass;     // the command is a window the GUI creates with the shell as owner
};

struct MenShellAccelerator {
  QString keys;  // in QKeySequence's portable text ("Ctrl+E")
  int id;
};

struct MenShellToolButton {
  int picture;  // 0 for a separator
  int id;       // menu item whose command the button raises; 0 for a separator
  QString tooltip;
};

// In the order of the menu resource: the bar's pop-ups, each followed by its entries.
const std::vector<MenShellEntry>& menShellEntries();
const std::vector<MenShellAccelerator>& menShellAccelerators();
const std::vector<MenShellToolButton>& menShellToolBar();
// {menu item, picture} in the order the pictures are added.
const std::vector<std::pair<int, int>>& menShellPictures();

// The same menu as the GUI layer's template "menShell_vo" (entries and accelerators).
const gui::MenuTemplate& menShellTemplate();

// The entry with the id; nullptr when there is none.
const MenShellEntry* menShellEntry(int id);

// The ribbon strip "myRibbon": 38 pictures of 16 × 16 pixels side by side, counted from 1.
inline constexpr const char* kRibbonName = "myRibbon";
inline constexpr int kRibbonPictures = 38;
inline constexpr int kRibbonPictureSize = 16;
// What a picture of the strip shows, for those the program uses ("euro" …); empty otherwise.
QString ribbonPictureName(int picture);

// Item numbers the shell itself uses.
namespace menuid {
inline constexpr int kEtat = 25416;
inline constexpr int kJournal = 25417;
inline constexpr int kJahrWahl = 25420;
inline constexpr int kJahrNeu = 25421;
inline constexpr int kJahrKill = 25422;
inline constexpr int kInventar = 25424;
inline constexpr int kEnde = 25430;
inline constexpr int kReorganisation = 25446;
inline constexpr int kFileCheck = 25447;
}  // namespace menuid

// The captions the shell gives the budget and journal items for the active year (for none, the
// words that no year is active).
QString etatMenuCaption(const QString& year);
QString journalMenuCaption(const QString& year);

}  // namespace vz
