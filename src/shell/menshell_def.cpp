/*
 * Holds the main menu as one table of rows and derives from it the forms the rest of the shell
 * reads. One form is a flat entry list with positions and pictures; the other is a template with
 * nesting levels and accelerators. The toolbar list, the picture list and the picture names are
 * separate tables that refer to menu items by number. The derived lists are built on first use in
 * function-local statics and returned by reference, so the references stay valid while the program
 * runs. Row order matters: a pop-up must come before its entries, and entries appear in the order
 * written.
 */
#include "shell/menshell_def.h"

#include <map>

#include "budget/budgetyears.h"

namespace vz {
namespace {

// One row per menu entry as written in kRows: parent is the id of the holding pop-up (0 for the
// bar), separators carry id 0 and empty texts, and windowClass marks a command that is a window
// class.
struct Row {
  int id;
  int parent;
  MenuEntryKind kind;
  const char* caption;
  const char* event;
  const char* description;
  bool windowClass;
};

// Short names so each table row stays on one line.
constexpr MenuEntryKind P = MenuEntryKind::Popup;
constexpr MenuEntryKind I = MenuEntryKind::Item;
constexpr MenuEntryKind S = MenuEntryKind::Separator;

// clang-format off
const Row kRows[] = {
    {25415, 0,     P, "&Daten",                           "_DATEN",                    "", false},
    {25416, 25415, I, "&Etat\tSTRG+E",                    "ETAT",                      "Etatverwaltung öffnen", false},
    {25417, 25415, I, "&Buchungsjournal",                 "JOURNAL",                   "", false},
    {25418, 25415, I, "&Lieferanten",                     "LIEFERANTEN",               "", false},
    {25419, 25415, P, "&Rechnungsjahr...",                "DATEN_RECHNUNGSJAHR",       "", false},
    {25420, 25419, I, "&Wählen",                          "JAHRWAHL",                  "Rechnungsjahr auswählen", false},
    {25421, 25419, I, "&Anlegen",                         "JAHRNEU",                   "Rechnungsjahr neu anlegen", false},
    {25422, 25419, I, "&Löschen",                         "JAHRKILL",                  "Rechnungsjahr löschen", false},
    {0,     25415, S, "",                                 "",                          "", false},
    {25424, 25415, I, "&Inventar\tSTRG+I",                "INVENTAR",                  "", false},
    {0,     25415, S, "",                                 "",                          "", false},
    {25426, 25415, I, "&Setup",                           "SETUP",                     "Programmeinstellungen", true},
    {0,     25415, S, "",                                 "",                          "", false},
    {25428, 25415, I, "&Info",                            "INFO",                      "", false},
    {0,     25415, S, "",                                 "",                          "", false},
    {25430, 25415, I, "&Ende\tALT+F4",                    "ENDE",                      "Programm beenden", false},
    {25431, 0,     P, "&Report",                          "_REPORT",                   "", false},
    {25432, 25431, P, "&Neu",                             "REPORT_NEU",                "", false},
    {25433, 25432, I, "Neuer &Report",                    "NEWREPORT",                 "", false},
    {25434, 25432, I, "Neuer &Etiketten-Report",          "NEWLABELREPORT",            "", false},
    {25435, 25432, I, "Neuer &Kreuztabellen-Report",      "NEWCROSSTABREPORT",         "", false},
    {0,     25432, S, "",                                 "",                          "", false},
    {25437, 25432, I, "&1 Report-Assistent",              "STANDARDREPORTWIZARD",      "", false},
    {25438, 25432, I, "&2 Etikettenreport-Assistent",     "LABELREPORTWIZARD",         "", false},
    {25439, 25432, I, "&3 Kreuztabellenreport-Assistent", "CROSSTABREPORTWIZARD",      "", false},
    {25440, 25431, I, "&Öffnen",                          "OPENREPORT",                "", false},
    {0,     25431, S, "",                                 "",                          "", false},
    {25442, 25431, I, "Report-Hilfe",                     "HELPRPREPORT",              "", false},
    {25443, 0,     P, "&Weiteres",                        "_WEITERES",                 "", false},
    {25444, 25443, I, "&Eigene Ausdrucke",                "AUSDRUCKE",                 "", false},
    {0,     25443, S, "",                                 "",                          "", false},
    {25446, 25443, I, "Daten &reorganisieren",            "REORGANISATION",            "", false},
    {25447, 25443, I, "Datenbanken &überprüfen",          "FILECHECK",                 "", false},
    {0,     25443, S, "",                                 "",                          "", false},
    {25449, 25443, I, "&Benutzerprotokoll",               "PROTOKOLL",                 "", false},
    {25450, 25443, I, "Benutzer&info",                    "BENUTZERINFO",              "", true},
    {0,     25443, S, "",                                 "",                          "", false},
    {25452, 25443, P, "&Sicherheitskopie",                "WEITERES_SICHERHEITSKOPIE", "", false},
    {25453, 25452, I, "&Schreiben",                       "BACKUP",                    "", false},
    {25454, 25452, I, "&Einlesen",                        "RESTORE",                   "", false},
    {0,     25443, S, "",                                 "",                          "", false},
    {25456, 25443, P, "E&xtras",                          "WEITERES_EXTRAS",           "", false},
    {25457, 25456, I, "&Passwort ändern",                 "NEUPASSWORT",               "", false},
    {25458, 25456, I, "&Freier Datenzugriff",             "FREIERZUGRIFF",             "", false},
    {25459, 25456, I, "Fenster auf Standard setzen",      "RESTOREORIGINALFENSTER",    "", false},
    {25460, 25456, I, "Sicherung aus Version 3",          "RESTORE_VERS3",             "", false},
    {0,     25456, S, "",                                 "",                          "", false},
    {25462, 25456, I, "&Netzwerk",                        "NETZ",                      "", true},
    {25463, 25456, I, "&Etat-Konten bearbeiten",          "KONTOEDIT",                 "", false},
    {25464, 0,     P, "&Hilfe",                           "_HILFE",                    "", false},
    {25465, 25464, I, "Inhalt",                           "HELPINDEX",                 "Zeigt alle Hilfethemen zu VU-ZIRE", false},
    {25466, 25464, I, "Handbuch",                         "QXHANDBUCH",                "", false},
    {0,     25464, S, "",                                 "",                          "", false},
    {25468, 25464, I, "Über...",                          "HELPABOUTDIALOG",           "Zeigt Programminformation an", false},
    {0,     25464, S, "",                                 "",                          "", false},
    {25470, 25464, I, "Updates über Internet",            "INETUPDATE",                "", false},
    {25471, 25464, I, "Auf Update prüfen",                "CHECKUPDATE",               "", false},
    {0,     25464, S, "",                                 "",                          "", false},
    {25473, 25464, P, "Infos im Internet",                "HILFE_INFOS_IM_INTERNET",   "", false},
    {25474, 25473, I, "QX-Nachrichten",                   "GETQXFEEDS",                "", false},
    {25475, 25473, I, "Hotline",                          "INTERNETHOTLINE",           "Zeigt Hotline-Informationen an", false},
    {25476, 25473, I, "QX-Forum",                         "INTERNETFORUM",             "", false},
    {25477, 25473, I, "QX-HelpDesk",                      "INTERNETHELPDESK",          "", false},
    {25478, 25473, I, "Telvaro",                          "TELVARO",                   "", false},
    {0,     25473, S, "",                                 "",                          "", false},
    {25480, 25473, I, "WebSite QUILLMAR",                 "QXINTERNET",                "", false},
    {0,     25464, S, "",                                 "",                          "", false},
    {25482, 25464, I, "Programmänderungen",               "SHOWPATCHES",               "", false},
    {25483, 25464, I, "System-Info",                      "SYSTEMINFO",                "", false},
};
// clang-format on

}  // namespace

// Pairs of {menu item, strip picture}. Each item may appear only once, since menShellEntries turns
// the list into a map keyed by item; the same numbers recur in the toolbar table and in
// ribbonPictureName.
const std::vector<std::pair<int, int>>& menShellPictures() {
  static const std::vector<std::pair<int, int>> pictures = {{25416, 33}, {25430, 29}, {25417, 30}, {25426, 12},
                                                            {25465, 32}, {25470, 11}, {25424, 9},  {25446, 10}};
  return pictures;
}

const std::vector<MenShellEntry>& menShellEntries() {
  static const std::vector<MenShellEntry> entries = [] {
    std::map<int, int> picture(menShellPictures().begin(), menShellPictures().end());
    std::map<int, int> nextPosition;
    std::vector<MenShellEntry> list;
    // Captions and descriptions hold umlauts and are decoded as UTF-8; events are plain ASCII
    // names and are read as Latin-1.
    for (const Row& r : kRows) {
      // Separators all share id 0, so they are not looked up and get picture 0.
      const auto pic = r.id ? picture.find(r.id) : picture.end();
      // Positions are counted per parent, separators included. Under 25415, items 25416 to 25419
      // take 0 to 3, the separator takes 4 and 25424 takes 5, while 25420 to 25422 start again at
      // 0 under 25419.
      list.push_back({r.id, r.parent, nextPosition[r.parent]++, r.kind, QString::fromUtf8(r.caption),
                      QString::fromLatin1(r.event), QString::fromUtf8(r.description),
                      pic == picture.end() ? 0 : pic->second, r.windowClass});
    }
    return list;
  }();
  return entries;
}

// The same three keys that menShellTemplate sets; a key changed in one list has to be changed in
// the other too.
const std::vector<MenShellAccelerator>& menShellAccelerators() {
  static const std::vector<MenShellAccelerator> accelerators = {{QStringLiteral("Ctrl+E"), menuid::kEtat},
                                                                {QStringLiteral("Ctrl+I"), menuid::kInventar},
                                                                {QStringLiteral("Alt+F4"), menuid::kEnde}};
  return accelerators;
}

// Toolbar buttons from left to right; entries with picture 0 and id 0 become separators in
// MenShell's constructor. Every other id names a menu item whose picture in menShellPictures is
// the same number, so the button and the item show the same picture.
const std::vector<MenShellToolButton>& menShellToolBar() {
  static const std::vector<MenShellToolButton> buttons = {
      {33, 25416, QStringLiteral("Etat")},
      {30, 25417, QStringLiteral("Buchungsjournal")},
      {9, 25424, QStringLiteral("Inventar")},
      {12, 25426, QStringLiteral("Setup")},
      {10, 25446, QStringLiteral("Daten reorganisieren")},
      {0, 0, QString()},
      {32, 25465, QStringLiteral("Hilfe aufrufen")},
      {11, 25470, QStringLiteral("Update über Internet")},
      {0, 0, QString()},
      {29, 25430, QStringLiteral("Programm beenden")},
  };
  return buttons;
}

// Builds the GUI layer's template from the same rows, giving each entry its nesting depth instead
// of a parent id.
const gui::MenuTemplate& menShellTemplate() {
  static const gui::MenuTemplate menu = [] {
    gui::MenuTemplate t;
    t.name = "menShell_vo";
    std::map<int, int> level;  // pop-up id -> level of its entries
    // The bar's own pop-ups sit at level 0.
    level[0] = 0;
    for (const Row& r : kRows) {
      // A parent not seen yet would be inserted by the map with level 0, which is why a pop-up row
      // must come before its entries. Example: 25415 is at level 0 and records 1 for its entries;
      // 25419 sits at level 1 and records 2, so 25420 to 25422 get level 2.
      const int l = level[r.parent];
      // Maps the local kind onto the GUI layer's kind; anything that is neither P nor S becomes an
      // Item.
      const gui::MenuEntryKind kind = r.kind == P   ? gui::MenuEntryKind::Popup
                                      : r.kind == S ? gui::MenuEntryKind::Separator
                                                    : gui::MenuEntryKind::Item;
      if (r.kind == P) level[r.id] = l + 1;
      // Captions go in unchanged, with their & and tab markers.
      t.entries.push_back({l, kind, r.id, r.caption, r.event, r.description});
    }
    // The key texts use the portable names, not the STRG+ spelling of the captions.
    t.accelerators = {{"Ctrl+E", menuid::kEtat}, {"Ctrl+I", menuid::kInventar}, {"Alt+F4", menuid::kEnde}};
    return t;
  }();
  return menu;
}

// Id 0 is refused because every separator carries it. Otherwise a linear search over the cached
// entries returns the address of an element of the static list, and that address stays valid.
const MenShellEntry* menShellEntry(int id) {
  if (id == 0) return nullptr;
  for (const MenShellEntry& e : menShellEntries())
    if (e.id == id) return &e;
  return nullptr;
}

QString ribbonPictureName(int picture) {
  // Only the numbers used by the picture and toolbar tables have names. For example 33, shown
  // beside 25416 and on the first button, gives "euro".
  switch (picture) {
    case 9:
      return QStringLiteral("inventar");
    case 10:
      return QStringLiteral("reorganisieren");
    case 11:
      return QStringLiteral("update");
    case 12:
      return QStringLiteral("einstellungen");
    case 29:
      return QStringLiteral("beenden");
    case 30:
      return QStringLiteral("journal");
    case 32:
      return QStringLiteral("hilfe");
    case 33:
      return QStringLiteral("euro");
    default:
      return {};
  }
}

// The year text follows the tab, where the table caption "&Etat\tSTRG+E" has its shortcut text, so
// the item shows the year in the shortcut column; the spaces before the tab stay in the caption.
QString etatMenuCaption(const QString& year) { return QStringLiteral("&Etat   \t") + jahrImMenue(year); }

// Same pattern for the journal item, whose table caption has no shortcut text.
QString journalMenuCaption(const QString& year) { return QStringLiteral("&Buchungsjournal   \t") + jahrImMenue(year); }

}  // namespace vz
