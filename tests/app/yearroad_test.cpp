#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/guistart.h"
#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "backup/oldbackup.h"
#include "backup/restorewnd.h"
#include "budget/budgetyears.h"
#include "budget/dlgkilljahr.h"
#include "budget/dlgneubuchung.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "budget/dtajournal.h"
#include "controls/dlgrestore2.h"
#include "core/globalstore.h"
#include "core/myapp.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/desk/volumes.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/menu.h"
#include "platform/zipengine/folderzip.h"
#include "shell/dlghinweis.h"
#include "shell/menshell_def.h"
#include "support/approot.h"
#include "support/fastpasswords.h"
#include "support/schoolstart.h"
#include "support/secondworkstation.h"
#include "support/testsupport.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/netz.h"
#include "users/passwordstore.h"
#include "users/workstation.h"

using namespace vz;

namespace {

// Jahr.dbf as another workstation left it: the year 2024 renamed 2001 (a year before the euro) and
// `active` the one active year ("" for none).
void setYears(const QString& data, const QString& active) {
  db::DbServer jahr(resolvePath(data + "JAHR.DBF"), db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(jahr.used());
  jahr.setDeletedHidden(false);
  for (jahr.goTop(); !jahr.eof(); jahr.skip()) {
    if (jahr.fieldGet(u"JAHR").toString().trimmed() == "2024") {
      ASSERT_TRUE(jahr.fieldPut(u"JAHR", QString("2001")));
    }
    ASSERT_TRUE(jahr.fieldPut(u"AKTIV", jahr.fieldGet(u"JAHR").toString().trimmed() == active));
  }
}

// The last opened first: a budget window keeps its bookings windows' company.
void closeWindows(GuiStart& gui) {
  QList<QMdiSubWindow*> windows = gui.shell()->mdiArea()->subWindowList(QMdiArea::CreationOrder);
  std::reverse(windows.begin(), windows.end());
  for (QMdiSubWindow* s : windows) s->close();
  QApplication::processEvents();
  // Gone for good, as when the main loop runs again: the year items count open windows.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where the program names the year it works in.
struct Seen {
  QString global, etatItem, journalItem, etatTitle, bookingsTitle, journalTitle, currency;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  for (const QString& t :
       {s.global, s.etatItem, s.journalItem, s.etatTitle, s.bookingsTitle, s.journalTitle, s.currency})
    *os << '"' << t.toStdString() << "\" ";
}

// What a user sees of the year `year` ("" for none); the new-booking dialog's label as given.
Seen expected(const QString& year, const QString& currency) {
  const QString shown = year.isEmpty() ? "(kein Rechnungsjahr aktiv)" : "Jahr " + year;
  return {year,
          year.isEmpty() ? "&Etat   \t(kein Rechnungsjahr aktiv)" : "&Etat   \t" + year,
          year.isEmpty() ? "&Buchungsjournal   \t(kein Rechnungsjahr aktiv)" : "&Buchungsjournal   \t" + year,
          "Etat-Verwaltung  " + shown,
          "Buchungen:  " + test::kSchulleitung + "  " + shown,
          "Buchungs-Journal  " + shown,
          currency};
}

// The school's data on a workstation of its own, started and logged on as a user does; backups go
// to the stick E on a Sunday. Every dialog is answered by the script below, every box by its text.
class YearRoad : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    QDir().mkpath(stick());
    m_drives = test::stickAsDriveE(stick());
    setBackupClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)); });
    // The questions of the road, answered by their text.
    m_ui.onMessage = [this](const MessageRequest& m) {
      if (m.text.endsWith("Sollen leere Tabellen angelegt werden?"))
        m_ui.answer(createTables ? MsgAnswer::Yes : MsgAnswer::No);
      if (m.text == "Programm wirklich beenden?" ||
          m.text.startsWith(QString::fromUtf8("Wollen Sie die gewählte Sicherung tatsächlich einlesen")) ||
          (m.text.startsWith("Diese Sicherheitskopie") && m.text.endsWith("einlesen?")))
        m_ui.answer(MsgAnswer::Yes);
      if (m.text.startsWith("Wollen Sie eine Sicherheitskopie anlegen?")) m_ui.answer(MsgAnswer::No);
    };
  }
  void TearDown() override {
    m_ui.onMessage = {};
    setBackupClock({});
    desk::setVolumeProvider(m_drives);
    AppRoot::TearDown();
  }

  // A first start sets the password (and, when the script says so, makes the empty tables).
  void firstStart() {
    ASSERT_EQ(run([](GuiStart& gui) { gui.shell()->close(); }), StartEnd::MainLoop);
  }

  QString data() const { return root() + "001/Daten/"; }
  QString stick() const { return appData() + "/stick/"; }
  QString slot() const { return stick() + "QX-Backups/VU-Zire/Sonntag.QXKE/"; }

  // The school's tables in place of the ones the first start made.
  void copySchool(const QString& to) {
    QDir().mkpath(to);
    const QDir school(test::fixture("school"));
    for (const QString& f : school.entryList({"*.DBF", "*.CDX"}, QDir::Files)) {
      QFile::remove(resolvePath(to + f));
      ASSERT_TRUE(QFile::copy(school.filePath(f), to + f));
      QFile::setPermissions(to + f, QFile::ReadOwner | QFile::WriteOwner);
    }
  }

  int answer(gui::DialogWindow& d) {
    if (dynamic_cast<RestoreWnd*>(&d)) return d.exec();  // it runs itself
    if (dynamic_cast<DlgTag*>(&d)) return 7;             // Sonntag
    return test::runModal(d, [this, &d] {
      if (test::answerStartDialog(d)) {
      } else if (auto* restore = dynamic_cast<DlgRestore*>(&d)) {
        test::restoreFrom(*restore, "E", ownFolder ? QStringLiteral("RBDEIGEN") : QStringLiteral("RBDSONNTAG"));
      } else if (auto* list = dynamic_cast<DlgRestore2*>(&d)) {
        list->pshOk();
      } else if (auto* years = dynamic_cast<DlgKillJahr*>(&d)) {
        auto* list = years->control<gui::ListBox>(u"LBJAHR");
        list->selectItem(list->findItem(chooseYear));
        years->pshOk();
      } else if (auto* netz = dynamic_cast<Netz*>(&d)) {
        netz->page1()->setPfadNetz(peer);
        netz->pshOk();
      } else if (auto* booking = dynamic_cast<DlgNeuBuchung*>(&d)) {
        currency = booking->control(u"CURRENCY")->text();
        booking->pshCancel();
      } else {
        unexpected << QString::fromLatin1(d.metaObject()->className()) + " " + d.caption();
        d.endDialog(2);
      }
    });
  }

  StartEnd run(std::function<void(GuiStart&)> inLoop) {
    return test::startProgram(inLoop, [this](gui::DialogWindow& d) { return answer(d); });
  }

  // The year as the program shows it: the store, the menu, a budget window, the bookings of
  // 0200.5200 with the new-booking dialog, a journal window; all closed again.
  Seen look(GuiStart& gui) {
    Seen seen;
    gui::Menu* menu = gui.shell()->menu();
    seen.global = globalText("CRECHNUNGSJAHR");
    seen.etatItem = menu->action(menuid::kEtat)->text();
    seen.journalItem = menu->action(menuid::kJournal)->text();
    menu->action(menuid::kEtat)->trigger();
    if (DtaEtat* etat = test::childWindow<DtaEtat>(gui)) {
      seen.etatTitle = etat->windowTitle();
      db::DbServer* accounts = etat->etatServer();
      for (accounts->goTop(); !accounts->eof(); accounts->skip())
        if (accounts->fieldGet(u"KONTO").toString() == test::kSchulleitung) break;
      etat->pshBuchen();
      QApplication::processEvents();
      if (DtaBuchung* bookings = test::childWindow<DtaBuchung>(gui)) {
        seen.bookingsTitle = bookings->windowTitle();
        currency.clear();
        bookings->pshNeu();
        seen.currency = currency;
      }
    }
    closeWindows(gui);
    menu->action(menuid::kJournal)->trigger();
    if (DtaJournal* journal = test::childWindow<DtaJournal>(gui)) seen.journalTitle = journal->windowTitle();
    closeWindows(gui);
    return seen;
  }

  // "Rechnungsjahr → Wählen" of a year.
  void switchTo(GuiStart& gui, const QString& year) {
    chooseYear = year;
    gui.shell()->menu()->action(menuid::kJahrWahl)->trigger();
    ASSERT_EQ(globalText("CRECHNUNGSJAHR"), year) << texts().join('|').toStdString();
  }

  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.text;
    return out;
  }

  bool createTables = true;
  bool ownFolder = false;  // the restore dialog takes "Pfad zur Sicherheitskopie selbst bestimmen"
  QString chooseYear;      // the year list's choice
  QString peer;            // the data directory the network dialog is given
  QString currency;        // the new-booking dialog's label, as last shown
  QStringList unexpected;  // dialogs the script does not know, ended unanswered
  std::function<std::vector<desk::Volume>()> m_drives;
  const test::FastPasswords m_fastPasswords;
};

}  // namespace

// Every road that puts other tables in place, each while the program works in 2025 with a backup
// of 2001 (a year of the mark): afterwards the program works in 2001 everywhere it shows or uses
// the year, and the user was told.
TEST_F(YearRoad, EveryRoadThatPutsOtherTablesInPlaceWorksInTheirYear) {
  firstStart();
  copySchool(data());
  setYears(data(), "2001");
  struct Road {
    const char* name;
    std::function<void(GuiStart&)> go;
  };
  const QString v3Slot = stick() + "QX-Backups/VUZire/Sonntag.QXK/";
  const QString diskette = appData() + "/diskette/";
  peer = appData() + "/anderer-pc/";
  const std::vector<Road> roads = {
      {"Einlesen, Wochentag", [](GuiStart& gui) { gui.shell()->menu()->action(25454)->trigger(); }},
      {"Einlesen, eigener Ordner",
       [this](GuiStart& gui) {
         ownFolder = true;
         m_ui.answerFiles({slot() + "Daten"});
         gui.shell()->menu()->action(25454)->trigger();
         ownFolder = false;
       }},
      {"Sicherung aus Version 3", [](GuiStart& gui) { gui.shell()->menu()->action(25460)->trigger(); }},
      {"Diskettensatz",
       [this, diskette](GuiStart& gui) {
         m_ui.answerFiles({diskette});
         gui.shell()->runCommand(u"RESTORE_DISK");
       }},
      {"Datenverzeichnis wechseln", [](GuiStart& gui) { gui.shell()->menu()->action(25462)->trigger(); }},
  };
  QStringList backupBoxes, dataDirs;
  QList<Seen> before, after;
  QList<QStringList> boxes;
  ASSERT_EQ(run([&](GuiStart& gui) {
              // The backups of 2001, each in its form: a weekday slot, a version-3 folder, a
              // diskette set, and a data directory of another computer.
              gui.shell()->menu()->action(25453)->trigger();
              backupBoxes = texts();
              QDir().mkpath(v3Slot);
              for (const QString& f : QDir(data()).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(data() + f, v3Slot + f));
              test::writeFile(v3Slot + "__BACKUP.QXK", "13.12.202614:05:09E");
              QDir().mkpath(peer);
              for (const QString& f : QDir(data()).entryList({"*.DBF", "*.CDX"}, QDir::Files))
                ASSERT_TRUE(QFile::copy(data() + f, peer + f));
              QDir().mkpath(diskette);
              const QString set = appData() + "/satz.zip";
              ASSERT_TRUE(zip::folderZip(peer, set, QString()).ok());
              ASSERT_TRUE(QFile::copy(set, diskette + "QXK_20261213.001"));
              test::writeFile(diskette + QString("Disk1_%1_.001").arg(QFileInfo(set).size()), "");

              for (const Road& road : roads) {
                switchTo(gui, "2025");
                before << look(gui);
                m_ui.clear();
                road.go(gui);
                boxes << texts();
                after << look(gui);
                dataDirs << globalText("CDATPFAD");
              }
              gui.shell()->close();
            }),
            StartEnd::MainLoop);
  EXPECT_TRUE(backupBoxes.join('|').contains("Sicherheitskopie wurde angelegt!"))
      << backupBoxes.join('|').toStdString();
  EXPECT_EQ(unexpected, QStringList());
  ASSERT_EQ(after.size(), int(roads.size()));
  for (size_t i = 0; i < roads.size(); ++i) {
    SCOPED_TRACE(roads[i].name);
    EXPECT_EQ(before[i], expected("2025", "(Euro)"));
    EXPECT_EQ(after[i], expected("2001", "(DM)"));
    EXPECT_TRUE(boxes[i].contains("Das Rechnungsjahr 2001 wurde aktiviert.")) << boxes[i].join('|').toStdString();
  }
  EXPECT_EQ(dataDirs.last(), peer);
}

// A workstation of its own, in another process: logged on to the school's data, one table open.
TEST(YearRoadChild, SecondWorkstation) {
  const QString data = qEnvironmentVariable("VZ_YEAR_DATA");
  if (data.isEmpty()) GTEST_SKIP() << "runs as the second workstation of YearRoad.ARefusedRestoreKeepsTheYear";
  test::workAsSecondWorkstation(data);
}

// With another workstation logged on, the restores refuse before anything is read: the program
// stays in its year, with no year notice.
TEST_F(YearRoad, ARefusedRestoreKeepsTheYear) {
  firstStart();
  copySchool(data());
  setYears(data(), "2001");
  QStringList refusals;
  Seen seen;
  ASSERT_EQ(run([&](GuiStart& gui) {
              gui.shell()->menu()->action(25453)->trigger();  // a backup of 2001
              switchTo(gui, "2025");
              auto child = test::startChildTest("YearRoadChild.SecondWorkstation", {{"VZ_YEAR_DATA", data()}});
              ASSERT_TRUE(test::waitForOutput(*child, "ready"));
              m_ui.clear();
              gui.shell()->menu()->action(25454)->trigger();
              gui.shell()->menu()->action(25460)->trigger();
              refusals = texts();
              seen = look(gui);
              child->closeWriteChannel();
              EXPECT_TRUE(child->waitForFinished(60000));
              gui.shell()->close();
            }),
            StartEnd::MainLoop);
  EXPECT_EQ(unexpected, QStringList());
  ASSERT_EQ(refusals.size(), 2) << refusals.join('|').toStdString();
  for (const QString& refusal : refusals) EXPECT_TRUE(refusal.startsWith("Es sind noch andere Anwender aktiv."));
  EXPECT_EQ(seen, expected("2025", "(Euro)"));
  setGlobal(Symbol("CDATPFAD"), data());
  EXPECT_EQ(getRechnungsJahr(), "2025");
}

// A fresh data folder (no tables, so no year) takes a backup of 2001; then a backup whose tables
// mark no year active: the program says so wherever it would show the year, and labels no amount
// in DM.
TEST_F(YearRoad, AFreshFolderTakesTheBackupsYearAndNoYearIsNamedAsSuch) {
  createTables = false;
  firstStart();
  ASSERT_FALSE(pathExists(data() + "Etat1.dbf"));
  // Backups written elsewhere: the school's tables, once with 2001 active and once with none.
  const auto writeBackup = [this](const QString& active) {
    const QString from = appData() + "/sicherung-" + (active.isEmpty() ? "ohne" : active) + "/";
    copySchool(from);
    setYears(from, active);
    QDir().mkpath(slot() + "Daten");
    QFile::remove(slot() + "Daten/VUZire_Daten.zip");
    ASSERT_TRUE(zip::folderZip(from, slot() + "Daten/VUZire_Daten.zip", QString()).ok());
    test::writeFile(slot() + "__BACKUP.QXKE", "13.12.202614:05:09E4.1.006");
  };
  QString menuBefore, globalBefore;
  QStringList boxes2001, boxesNone;
  Seen seen2001, seenNone;
  ASSERT_EQ(run([&](GuiStart& gui) {
              globalBefore = globalText("CRECHNUNGSJAHR");
              menuBefore = gui.shell()->menu()->action(menuid::kEtat)->text();
              writeBackup("2001");
              m_ui.clear();
              gui.shell()->menu()->action(25454)->trigger();
              boxes2001 = texts();
              seen2001 = look(gui);
              writeBackup("");
              m_ui.clear();
              gui.shell()->menu()->action(25454)->trigger();
              boxesNone = texts();
              seenNone = look(gui);
              gui.shell()->close();
            }),
            StartEnd::MainLoop);
  EXPECT_EQ(unexpected, QStringList());
  EXPECT_EQ(globalBefore, "");
  EXPECT_EQ(menuBefore, "&Etat   \t(kein Rechnungsjahr aktiv)");
  EXPECT_TRUE(boxes2001.contains("Sicherheitskopie wurde eingelesen.")) << boxes2001.join('|').toStdString();
  EXPECT_TRUE(boxes2001.contains("Das Rechnungsjahr 2001 wurde aktiviert.")) << boxes2001.join('|').toStdString();
  EXPECT_EQ(seen2001, expected("2001", "(DM)"));
  EXPECT_TRUE(boxesNone.contains("In den Daten ist kein Rechnungsjahr aktiv.")) << boxesNone.join('|').toStdString();
  EXPECT_EQ(seenNone, expected("", "(Euro)"));
}
