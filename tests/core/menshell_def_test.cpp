/*
 * Checks the static menu table of the shell and the tables built on it: the accelerators, the
 * toolbar buttons, the picture numbers and the GUI menu. The first test walks all entries.
 * Separators must carry id 0; every other entry needs a unique id, a unique event name, a caption,
 * and, when it has a parent, a parent that is a popup. Further tests compare sample entries field
 * by field, and check that every accelerator and toolbar button refers to an existing entry. The
 * last test builds a gui::Menu from menShellTemplate() and checks its lookups and counts against
 * the table.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <set>

#include "shell/menshell_def.h"

using namespace vz;

TEST(MenShellDef, EveryIdIsUniqueAndNamesItsCommand) {
  std::set<int> ids;
  std::set<QString> events;
  int items = 0;
  for (const MenShellEntry& e : menShellEntries()) {
    // Separators have no command, so they are skipped for the uniqueness checks.
    if (e.kind == MenuEntryKind::Separator) {
      EXPECT_EQ(e.id, 0);
      continue;
    }
    EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    EXPECT_FALSE(e.event.isEmpty()) << e.id;
    EXPECT_TRUE(events.insert(e.event).second) << e.event.toStdString();
    EXPECT_FALSE(e.caption.isEmpty()) << e.id;
    if (e.parent != 0) {
      // A parent id must resolve through menShellEntry; a nonzero parent that does not resolve
      // fails the test here.
      const MenShellEntry* parent = menShellEntry(e.parent);
      ASSERT_NE(parent, nullptr) << e.id;
      EXPECT_EQ(parent->kind, MenuEntryKind::Popup) << e.id;
    }
    if (e.kind == MenuEntryKind::Item) ++items;
  }
  // The 53 non-separator entries include 44 items; the other 9 are of other kinds, among them the
  // popups that items point to as parents.
  EXPECT_EQ(ids.size(), 53u);
  EXPECT_EQ(items, 44);
}

TEST(MenShellDef, EntriesAsTheShellAndStartUpUseThem) {
  struct Expect {
    int id;
    const char* caption;
    const char* event;
    const char* description;
    int position;
  };
  const Expect expected[] = {
      {25416, "&Etat\tSTRG+E", "ETAT", "Etatverwaltung öffnen", 0},
      {25419, "&Rechnungsjahr...", "DATEN_RECHNUNGSJAHR", "", 3},
      {25426, "&Setup", "SETUP", "Programmeinstellungen", 7},
      {25430, "&Ende\tALT+F4", "ENDE", "Programm beenden", 11},
      {25452, "&Sicherheitskopie", "WEITERES_SICHERHEITSKOPIE", "", 8},
      {25456, "E&xtras", "WEITERES_EXTRAS", "", 10},
      {25464, "&Hilfe", "_HILFE", "", 3},
      {25473, "Infos im Internet", "HILFE_INFOS_IM_INTERNET", "", 8},
      {25483, "System-Info", "SYSTEMINFO", "", 11},
  };
  for (const Expect& x : expected) {
    const MenShellEntry* e = menShellEntry(x.id);
    ASSERT_NE(e, nullptr) << x.id;
    EXPECT_EQ(e->caption, QString::fromUtf8(x.caption));
    EXPECT_EQ(e->event, x.event);
    EXPECT_EQ(e->description, QString::fromUtf8(x.description));
    EXPECT_EQ(e->position, x.position) << x.id;
  }
  std::set<QString> windowClasses;
  for (const MenShellEntry& e : menShellEntries())
    if (e.windowClass) windowClasses.insert(e.event);
  EXPECT_EQ(windowClasses, (std::set<QString>{"SETUP", "BENUTZERINFO", "NETZ"}));
  EXPECT_EQ(etatMenuCaption(QStringLiteral("2014")), "&Etat   \t2014");
  EXPECT_EQ(journalMenuCaption(QStringLiteral("2014")), "&Buchungsjournal   \t2014");
  // With no accounting year, the caption carries a fixed notice in place of the year.
  EXPECT_EQ(etatMenuCaption(QString()), "&Etat   \t(kein Rechnungsjahr aktiv)");
}

TEST(MenShellDef, AcceleratorsToolbarAndPicturesPointAtItems) {
  for (const MenShellAccelerator& a : menShellAccelerators()) {
    EXPECT_NE(menShellEntry(a.id), nullptr);
    // The keys are parsed in portable text form, and an empty sequence means the text did not
    // parse.
    EXPECT_FALSE(QKeySequence(a.keys, QKeySequence::PortableText).isEmpty());
  }
  EXPECT_EQ(menShellEntry(menShellAccelerators()[0].id)->event, "ETAT");
  EXPECT_EQ(QKeySequence(menShellAccelerators()[2].keys), QKeySequence(Qt::ALT | Qt::Key_F4));

  int buttons = 0;
  for (const MenShellToolButton& b : menShellToolBar()) {
    // Toolbar slots with id 0 are not buttons and are not counted.
    if (b.id == 0) continue;
    ++buttons;
    EXPECT_NE(menShellEntry(b.id), nullptr) << b.id;
    EXPECT_GE(b.picture, 1);
    // Picture numbers run from 1 to kRibbonPictures, and each number must map to a named image.
    EXPECT_LE(b.picture, kRibbonPictures);
    EXPECT_FALSE(ribbonPictureName(b.picture).isEmpty());
  }
  EXPECT_EQ(buttons, 8);
  // Every pair in menShellPictures must agree with the picture stored on the entry; 0 stands for
  // an entry without a picture.
  for (const auto& [id, picture] : menShellPictures()) EXPECT_EQ(menShellEntry(id)->picture, picture);
  EXPECT_EQ(menShellEntry(25417)->picture, 30);
  EXPECT_EQ(menShellEntry(25418)->picture, 0);
}

TEST(MenShellDef, TheGuiMenuBuiltFromTheTable) {
  gui::Menu menu(menShellTemplate());
  EXPECT_EQ(menu.idOf(u"SETUP"), 25426);
  // An event name that is not in the table gives id 0.
  EXPECT_EQ(menu.idOf(u"KEINBEFEHL"), 0);
  EXPECT_EQ(menu.items().size(), 53);
  // The menu bar gets 4 top-level actions, while items() holds one entry per id, 53 in all.
  EXPECT_EQ(menu.barActions().size(), 4);
  ASSERT_NE(menu.action(25422), nullptr);
  EXPECT_EQ(menu.action(25422)->text(), QString::fromUtf8("&Löschen"));
  EXPECT_EQ(menu.hyperLabel(25416)->description, QString::fromUtf8("Etatverwaltung öffnen"));
  EXPECT_EQ(menu.acceleratorActions().size(), 3);
}
