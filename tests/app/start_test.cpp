#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include "app/guistart.h"
#include "app/maintenanceboxes.h"
#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "budget/buchungen.h"
#include "budget/dlgbetrag.h"
#include "budget/dlgkilljahr.h"
#include "budget/dlgneubuchung.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "budget/budgetyears.h"
#include "budget/etatkonten.h"
#include "data/kontosummen.h"
#include "platform/gui/dialogwindow.h"
#include "shell/dlgabbruch.h"
#include "shell/dlghinweis.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "shell/menshell_def.h"
#include "core/myapp.h"
#include "controls/dlgrestore2.h"
#include "platform/base/date.h"
#include "platform/base/codepage.h"
#include "platform/base/pathresolver.h"
#include "platform/base/privateprofile.h"
#include "platform/db/dbserver.h"
#include "platform/db/lockretry.h"
#include "platform/base/picture.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/control.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/menu.h"
#include "support/approot.h"
#include "support/fastpasswords.h"
#include "support/schoolstart.h"
#include "support/secondworkstation.h"
#include "support/zipbuilder.h"
#include "support/testsupport.h"
#include "update/signedupdate.h"
#include "update/updatetrust.h"
#include "platform/desk/shellopen.h"
#include "platform/desk/volumes.h"
#include "platform/zipengine/folderzip.h"
#include "users/workstation.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/passwordstore.h"

using namespace vz;

namespace {

void type(gui::DialogWindow& d, const char* name, const QString& text) {
  auto* edit = d.control<gui::SingleLineEdit>(QString::fromLatin1(name));
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The whole start as the program runs it, in an empty application data folder. Every modal
// dialog is answered by the script below inside its own loop; every box by the scripted UI.
class GuiStartTest : public test::AppRoot {
 protected:
  // Answers a dialog of the start and notes which one it was.
  int answer(gui::DialogWindow& d) {
    return test::runModal(d, [this, &d] {
      if (script && script(d)) return;
      test::StartAnswers answers;
      answers.firstPassword = firstPassword;
      if (firstByEnter)
        answers.confirmFirst = [](gui::DialogWindow& first) {
          QTest::keyClick(first.control(u"SLEPWNEU2")->asWidget(), Qt::Key_Return);
        };
      answers.passwords = typed;
      answers.type = type;
      answers.shown = &shown;
      if (test::answerStartDialog(d, answers)) {
      } else if (auto* refusal = dynamic_cast<DlgAbbruch*>(&d)) {
        shown << "Abbruch";
        refusal->pshJa();
      } else if (auto* restoreDialog = dynamic_cast<DlgRestore*>(&d)) {
        shown << "Einlesen";
        // Drive E, the Sunday slot (or the own folder), "Weiter".
        test::restoreFrom(*restoreDialog, "E", ownFolder ? QStringLiteral("RBDEIGEN") : QStringLiteral("RBDSONNTAG"));
      } else if (auto* list = dynamic_cast<DlgRestore2*>(&d)) {
        shown << QStringLiteral("Angepasste Datenbanken %1").arg(list->lines().size());
        listed << list->lines();
        list->pshOk();
      } else {
        shown << QString::fromLatin1(d.metaObject()->className()) + " " + d.caption();
        d.endDialog(2);
      }
    });
  }

  StartEnd run(const QStringList& args = {}) {
    return test::startProgram(
        [this](GuiStart& gui) {
          loopRan = true;
          inLoop(gui);
        },
        [this](gui::DialogWindow& d) { return answer(d); }, args,
        [this](StartHooks& h) {
          raiseWindow = h.raiseWindow;
          if (freeBytes) h.freeSpace = [this](const QString&) { return freeBytes; };
        });
  }
  // A first start that sets the password "Schule1", lets the check create the tables and ends
  // through the quit question.
  void firstStart() {
    m_ui.answer(MsgAnswer::Yes);  // "Sollen leere Tabellen angelegt werden?"
    inLoop = [this](GuiStart& gui) {
      m_ui.answer(MsgAnswer::Yes);
      m_ui.answer(MsgAnswer::No);
      gui.shell()->close();
    };
    ASSERT_EQ(run(), StartEnd::MainLoop);
    inLoop = [](GuiStart&) {};
    shown.clear();
    loopRan = false;
    m_ui.clear();
  }
  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.text;
    return out;
  }
  QString data() const { return root() + "001/Daten/"; }

  std::optional<QString> firstPassword = QStringLiteral("Schule1");
  bool firstByEnter = false;  // the first password confirmed with Enter in its second field
  // Answers a dialog before the script above does; false leaves it to that script.
  std::function<bool(gui::DialogWindow&)> script;
  QStringList typed = {"Schule1"};
  std::optional<qint64> freeBytes;
  bool ownFolder = false;  // the restore dialog takes "Pfad zur Sicherheitskopie selbst bestimmen"
  std::function<void(GuiStart&)> inLoop = [](GuiStart&) {};
  std::function<void()> raiseWindow;
  QStringList shown;
  QStringList listed;  // the lines of the lists of adjusted tables
  bool loopRan = false;
  const test::FastPasswords m_fastPasswords;
};

}  // namespace

// A newcomer's first start: notice, first password, login, the main window with its menu; then
// the quit question and the log-off.
TEST_F(GuiStartTest, FreshStartToTheMainWindowAndOut) {
  QString etatCaption;
  bool shellVisible = false;
  QStringList beforeLoop;
  m_ui.answer(MsgAnswer::Yes);  // an empty data directory: create the tables
  inLoop = [&](GuiStart& gui) {
    beforeLoop = texts();
    gui::ShellWindow* shell = gui.shell();
    ASSERT_NE(shell, nullptr);
    shellVisible = shell->isVisible();
    ASSERT_NE(shell->menu(), nullptr);
    etatCaption = shell->menu()->hyperLabel(menuid::kEtat)->caption;
    EXPECT_TRUE(shell->menu()->isItemEnabled(menuid::kEnde));
    EXPECT_TRUE(shell->menu()->isItemEnabled(menuid::kEtat));
    EXPECT_TRUE(shell->menu()->isItemEnabled(menuid::kJournal));
    EXPECT_TRUE(shell->menu()->isItemEnabled(25456));  // "Extras" holds working entries
    // Every menu path the first-start notice names leads to an entry that works.
    const QString notice = QString::fromUtf8(test::readFile(root() + "VUZire_Hinweis_Version_4_1_001.html"));
    const QRegularExpression path(QStringLiteral("Menü ((?:„[^“]+“(?:,\\s*)?)+)"));
    int paths = 0;
    for (auto m = path.globalMatch(notice); m.hasNext(); ++paths) {
      const QString names = m.next().captured(1);
      const QString last = names.section(QStringLiteral("„"), -1).section(QStringLiteral("“"), 0, 0);
      bool enabled = false;
      for (const MenShellEntry& e : menShellEntries())
        if (QString(e.caption).remove('&').section('\t', 0, 0) == last) enabled = shell->menu()->isItemEnabled(e.id);
      EXPECT_TRUE(enabled) << names.toStdString();
    }
    EXPECT_GT(paths, 0);
    // The table maintenance shows the real boxes.
    EXPECT_NE(dynamic_cast<MaintenanceBoxes*>(&MaintenanceUi::instance()), nullptr);
    EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Benutzer", "QX1"), "ANgemeldet");
    // A later start of the school brings the main window back.
    shell->showMinimized();
    raiseWindow();
    EXPECT_FALSE(shell->isMinimized());
    m_ui.clear();
    m_ui.answer(MsgAnswer::Yes);  // "Programm wirklich beenden?"
    m_ui.answer(MsgAnswer::No);   // the backup offer of the last workstation
    shell->close();
    EXPECT_FALSE(shell->isVisible());
  };
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(shown, QStringList({"Hinweis", "PasswortNeu", "Login VU-ZIRE starten", "Angepasste Datenbanken 10"}));
  ASSERT_EQ(beforeLoop.size(), 1);
  EXPECT_TRUE(beforeLoop[0].endsWith("Sollen leere Tabellen angelegt werden?"));
  EXPECT_TRUE(loopRan);
  EXPECT_TRUE(shellVisible);
  const QString year = QString::number(Date::today().year());
  EXPECT_EQ(etatCaption, etatMenuCaption(year));

  // The exit: question with No as default, log-off, then the backup offer of the last workstation.
  ASSERT_EQ(m_ui.messages().size(), 2u);
  EXPECT_EQ(m_ui.messages()[0].caption, "VU-ZIRE");
  EXPECT_EQ(m_ui.messages()[0].text, "Programm wirklich beenden?");
  EXPECT_EQ(m_ui.messages()[0].defaultButton, MsgAnswer::No);
  EXPECT_TRUE(m_ui.messages()[1].text.startsWith("Wollen Sie eine Sicherheitskopie anlegen?"));

  // The tree, the notice, both settings files, the password file, the log table, the tables, the
  // budget year.
  for (const char* dir : {"001/Daten/Report", "001/Daten/Update", "Daten/Report"})
    EXPECT_TRUE(QFileInfo(root() + dir).isDir()) << dir;
  EXPECT_TRUE(QFileInfo::exists(root() + "VUZire_Hinweis_Version_4_1_001.html"));
  EXPECT_EQ(IniFile(root() + "001/VUZIRE.INI").getString("Setup", "Computername"), "QX1");
  const IniFile qxuser(data() + "QXuser.INI");
  EXPECT_EQ(qxuser.getString("Benutzer", "UserZahl"), "0");
  EXPECT_EQ(qxuser.getString("Benutzer", "QX1"), "ABgemeldet");
  EXPECT_FALSE(test::readFile(data() + "Passwort.ini").contains("Schule1"));
  {
    db::DbServer log(data() + "QX1LOG.DBF");
    ASSERT_TRUE(log.used());
    log.goTo(2);
    EXPECT_EQ(log.fieldGet(u"BENUTZER").toString().trimmed(), "Anna");
    EXPECT_EQ(log.fieldGet(u"EDATUM").toDate(), Date::today());
  }
  // The program's change history lies where its dialog reads it.
  EXPECT_TRUE(fromAnsi(test::readFile(resolvePath(data() + "Update/BitteLesen.txt")))
                  .startsWith("VU-ZIRE für Linux - Programmänderungen\r\n"));
  for (const char* table : {"Etat1.dbf", "Inventar.dbf", "Ausdruck_s.dbf", "Jahr.cdx"})
    EXPECT_TRUE(pathExists(data() + table)) << table;  // any case
  setGlobal(Symbol("CDATPFAD"), data());
  EXPECT_EQ(getRechnungsJahr(), year);
}

// The table check and the reorganisation are commands of the main window's menu.
TEST_F(GuiStartTest, TableMaintenanceFromTheMenu) {
  firstStart();
  const QString suppliers = data() + "Etat3.dbf";
  bool indexBack = false;
  std::uint32_t left = 99;
  inLoop = [&](GuiStart& gui) {
    gui::Menu* menu = gui.shell()->menu();
    ASSERT_TRUE(menu->isItemEnabled(menuid::kFileCheck));
    ASSERT_TRUE(menu->isItemEnabled(menuid::kReorganisation));
    ASSERT_TRUE(QFile::remove(resolvePath(data() + "Etat3.cdx")));
    menu->action(menuid::kFileCheck)->trigger();
    indexBack = pathExists(data() + "Etat3.cdx");
    {
      db::DbServer s(suppliers);
      ASSERT_TRUE(s.append());
      ASSERT_TRUE(s.deleteRecord());
    }
    menu->action(menuid::kReorganisation)->trigger();
    left = db::DbServer(suppliers).recCount();
    m_ui.answer(MsgAnswer::Yes);
    m_ui.answer(MsgAnswer::No);
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(indexBack);
  EXPECT_EQ(left, 0u);  // the deleted record is gone
}

// Every early end of the start, each after a first start that set the password: the main loop
// never runs.
TEST_F(GuiStartTest, EarlyEndsNeverRunTheMainLoop) {
  firstStart();
  const qint64 mb = 1024 * 1024;
  struct Case {
    const char* name;
    std::function<void()> prepare;
    StartEnd end;
    QStringList dialogs;
    QStringList captions;
  } cases[] = {
      {"UNC path",
       [&] {
         IniFile(root() + "001/VUZIRE.INI").writeString("Setup", "Datenverzeichnis", "\\\\server\\share\\Daten\\");
       },
       StartEnd::NetworkPath,
       {"Abbruch"},
       {}},
      {"disk below 10 MB", [&] { freeBytes = 5 * mb; }, StartEnd::DiskFull, {}, {"WARNUNG", "Hinweis"}},
      {"disk below 30 MB", [&] { freeBytes = 25 * mb; }, StartEnd::MainLoop, {"Login VU-ZIRE starten"}, {"WARNUNG"}},
      {"login cancelled",
       [&] { typed.clear(); },
       StartEnd::LoginRefused,
       {"Login VU-ZIRE starten"},
       {"Passwort-Eingabe"}},
      {"three wrong passwords",
       [&] {
         typed = {"a", "b", "c"};
       },
       StartEnd::LoginRefused,
       {"Login VU-ZIRE starten"},
       {"Passwort-Eingabe", "Passwort-Eingabe", "Passwort-Eingabe", "Passwort-Eingabe"}},
      {"access gate: retry, then cancel",
       [&] {
         IniFile(root() + "001/QXuser.INI").writeString("Benutzer", "Zugang", "Nein");
         m_ui.answer(MsgAnswer::Retry);
         m_ui.answer(MsgAnswer::Cancel);
       },
       StartEnd::AccessClosed,
       {"Login VU-ZIRE starten"},
       {"Programm-Start", "Programm-Start", "VU-ZIRE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const StartEnd end = run();
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(loopRan, end == StartEnd::MainLoop);
    EXPECT_EQ(shown, c.dialogs);
    QStringList captions;
    for (const MessageRequest& m : m_ui.messages()) captions << m.caption;
    EXPECT_EQ(captions, c.captions);
    // Back to a normal start for the next case.
    IniFile(root() + "001/VUZIRE.INI").deleteEntry("Setup", "Datenverzeichnis");
    IniFile(root() + "001/QXuser.INI").writeString("Benutzer", "Zugang", "Ja");
    freeBytes.reset();
    typed = {"Schule1"};
    shown.clear();
    loopRan = false;
    m_ui.clear();
  }
}

TEST_F(GuiStartTest, ThreeWrongPasswordsEndWithTheRefusalTexts) {
  firstStart();
  typed = {"schule1", "Schule 1", "SCHULE1"};
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  EXPECT_EQ(texts(), QStringList({"Das Passwort ist fehlerhaft.\r\n1. Versuch...",
                                  "Das Passwort ist fehlerhaft.\r\n2. Versuch...",
                                  "Das Passwort wurde 3 mal fehlerhaft eingegeben!\r\nDas Programm wird beendet...",
                                  "Abbruch durch Anwender,\r\noder falsches Passwort!\r\n\r\nVU-ZIRE wird beendet!"}));
  EXPECT_FALSE(loopRan);
}

TEST_F(GuiStartTest, FirstPasswordCancelledMeansNoStart) {
  firstPassword.reset();
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  EXPECT_EQ(shown, QStringList({"Hinweis", "PasswortNeu"}));
  EXPECT_FALSE(QFileInfo::exists(data() + "Passwort.ini"));
  EXPECT_FALSE(loopRan);
}

// A checked update in the update directory goes to the configured installer command and ends
// the start; one changed after its download does not, and the start goes on.
TEST_F(GuiStartTest, UpdateHandOverToTheConfiguredInstaller) {
  firstStart();
  const test::TestKey maker;
  const ScopedUpdateKeyForTests trust(maker.publicKey());
  QList<QStringList> started;
  const desk::ProgramStarter previous = desk::setProgramStarter([&](const QString& program, const QStringList& args) {
    started << (QStringList{program} + args);
    return true;
  });
  IniFile(root() + "001/VUZIRE.INI").writeString("Update", "Installationsbefehl", "/usr/bin/test-installer");
  test::PublishedUpdate update;
  update.files = {{QStringLiteral("vuzire.deb"), QByteArray(300, 'v')}};
  update.sign(maker);
  const QString updateDir = resolvePath(data() + "UPDATE/");
  for (auto it = update.served.cbegin(); it != update.served.cend(); ++it)
    test::writeFile(updateDir + it.key(), it.value());

  EXPECT_EQ(run(), StartEnd::UpdateHandOver);
  EXPECT_FALSE(loopRan);
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0], QStringList({"/usr/bin/test-installer", updateDir}));
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].caption, "Hinweis");

  m_ui.clear();
  started.clear();
  test::writeFile(updateDir + "vuzire.deb", QByteArray(300, 'w'));
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(started.isEmpty());
  desk::setProgramStarter(previous);
}

// Declining the empty tables of a new data directory: the data info says once that they are
// missing and how to create them; no technical error box follows.
TEST_F(GuiStartTest, DeclinedTablesAreToldOnce) {
  m_ui.answer(MsgAnswer::No);  // "Sollen leere Tabellen angelegt werden?"
  QStringList inLoopTexts, inLoopShown;
  inLoop = [&](GuiStart& gui) {
    m_ui.clear();
    shown.clear();
    gui.shell()->runCommand(u"INFO");
    inLoopTexts = texts();
    inLoopShown = shown;
    m_ui.answer(MsgAnswer::Yes);  // "Programm wirklich beenden?"
    m_ui.answer(MsgAnswer::No);   // "Wollen Sie eine Sicherheitskopie anlegen?"
    gui.shell()->close();
  };
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(inLoopShown.isEmpty()) << inLoopShown.join('|').toStdString();
  ASSERT_EQ(inLoopTexts.size(), 1);
  EXPECT_TRUE(inLoopTexts[0].contains("fehlen die Tabellen INVENTAR.DBF, ETAT1.DBF, ETAT2.DBF, ETAT3.DBF"));
  EXPECT_TRUE(inLoopTexts[0].contains("Datenbanken überprüfen"));
  // Nothing of the ten tables was made, not even the budget year.
  const QStringList tables = QDir(data()).entryList({"*.dbf", "*.DBF", "*.cdx", "*.CDX"}, QDir::Files);
  EXPECT_TRUE(tables.filter(QRegularExpression("^(?!QX\\dLOG)", QRegularExpression::CaseInsensitiveOption)).isEmpty())
      << tables.join(' ').toStdString();

  // The school's tables copied in from elsewhere: the next start takes them as they are.
  const QDir school(test::fixture("school"));
  for (const QString& f : school.entryList(QDir::Files)) {
    ASSERT_TRUE(QFile::copy(school.filePath(f), data() + f));
    QFile(data() + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  m_ui.clear();
  inLoop = [this](GuiStart& gui) {
    m_ui.answer(MsgAnswer::Yes);
    m_ui.answer(MsgAnswer::No);
    gui.shell()->close();
  };
  EXPECT_EQ(run(), StartEnd::MainLoop);
  for (const MessageRequest& m : m_ui.messages()) EXPECT_NE(m.caption, "Doppelte Dateinamen") << m.text.toStdString();
  EXPECT_EQ(QDir(data())
                .entryList(QDir::Files)
                .filter(QRegularExpression("^jahr\\.dbf$", QRegularExpression::CaseInsensitiveOption)),
            QStringList{"JAHR.DBF"});
}

namespace {

// The tables of a data directory: each one's records that are not deleted.
QMap<QString, QList<QByteArray>> liveRecords(const QString& dir) {
  QMap<QString, QList<QByteArray>> tables;
  for (const QString& name : QDir(dir).entryList({"*.dbf"}, QDir::Files)) {
    const QByteArray file = test::readFile(dir + name);
    const test::DbfHeader h = test::dbfHeader(file);
    QList<QByteArray>& records = tables[name.toUpper()];
    for (quint32 i = 0; i < h.recordCount; ++i) {
      const QByteArray r = file.mid(h.headerLength + qint64(i) * h.recordLength, h.recordLength);
      if (!r.startsWith('*')) records << r;
    }
  }
  return tables;
}

// Work after a backup: the first booking changed.
void changeABooking(const QString& data) {
  db::DbServer bookings(data + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(bookings.used());
  bookings.goTop();
  ASSERT_TRUE(bookings.rLock());
  ASSERT_TRUE(bookings.fieldPut(u"LEISTUNG", QString("GEAENDERT")));
  bookings.unlock();
}

// The entries of an archive, read back with every CRC checked; empty when it does not read back.
QStringList archiveNames(const QString& archive) {
  std::vector<zip::ArchiveEntry> entries;
  const zip::ZipOutcome read = zip::testArchive(archive, QString(), &entries);
  EXPECT_TRUE(read.ok()) << read.text().toStdString();
  QStringList names;
  for (const zip::ArchiveEntry& e : entries) names << e.name;
  names.sort();
  return names;
}

// The school's data on a workstation of its own: a start that set the password, then the school's
// tables copied over the empty ones; backups go to the stick E, on a Sunday.
class SchoolBackupRoad : public GuiStartTest {
 protected:
  void SetUp() override {
    GuiStartTest::SetUp();
    firstStart();
    const QDir school(test::fixture("school"));
    for (const QString& f : school.entryList({"*.DBF", "*.CDX"}, QDir::Files)) {
      QFile::remove(resolvePath(data() + f));
      ASSERT_TRUE(QFile::copy(school.filePath(f), data() + f));
      // A data directory the workstations' users share through their group.
      QFile::setPermissions(data() + f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    }
    QDir().mkpath(stick());
    m_drives = test::stickAsDriveE(stick());
    setBackupClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)); });
    // The questions of the road, answered by their text.
    m_ui.onMessage = [this](const MessageRequest& m) {
      for (const char* yes : {"Programm wirklich beenden?", "Wollen Sie eine Sicherheitskopie anlegen?",
                              "Wollen Sie die gewählte Sicherung tatsächlich einlesen"})
        if (m.text.startsWith(QString::fromUtf8(yes))) m_ui.answer(MsgAnswer::Yes);
    };
  }
  void TearDown() override {
    m_ui.onMessage = {};
    setBackupClock({});
    desk::setVolumeProvider(m_drives);
    GuiStartTest::TearDown();
  }
  std::function<std::vector<desk::Volume>()> m_drives;
  QString stick() const { return appData() + "/stick/"; }
  QString archive() const { return stick() + "QX-Backups/VU-Zire/Sonntag.QXKE/Daten/VUZire_Daten.zip"; }
  // Every file of the data directory that a backup is for: all but folders and hidden files.
  QStringList dataFiles() const {
    QStringList names = QDir(data()).entryList(QDir::Files);
    names.sort();
    return names;
  }
  void expectEveryTable(const QStringList& names) {
    for (const QString& f : QDir(test::fixture("school")).entryList({"*.DBF", "*.CDX"}, QDir::Files))
      EXPECT_TRUE(names.contains(f)) << f.toStdString();
    for (const char* own : {"QX1LOG.DBF", "QXuser.INI"}) EXPECT_TRUE(names.contains(own)) << own;
    for (const QString& n : names) EXPECT_FALSE(n.startsWith('.')) << n.toStdString();
  }
};

}  // namespace

// The road of a user: a start with the log-on, Weiteres > Sicherheitskopie > Schreiben; the
// archive holds every table; the data changed, then Einlesen brings the tables back as they
// were; and the backup offered at quitting is written too.
TEST_F(SchoolBackupRoad, FromTheMenuAndAtQuittingAfterALogOn) {
  QStringList atBackup, inArchive, afterQuit, boxes;
  QMap<QString, QList<QByteArray>> tablesAtBackup, tablesRestored;
  QFile::Permissions mode;
  inLoop = [&](GuiStart& gui) {
    gui::Menu* menu = gui.shell()->menu();
    ASSERT_TRUE(QFileInfo::exists(data() + ".qxuser.ini.logon"));  // logged on
    ASSERT_EQ(getUserAnzahl(), 1);
    tablesAtBackup = liveRecords(data());
    atBackup = dataFiles();
    m_ui.clear();
    menu->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    boxes = texts();
    inArchive = archiveNames(archive());
    mode = QFile::permissions(archive());

    // Work after the backup: a booking changed, a table gone.
    changeABooking(data());
    ASSERT_TRUE(QFile::remove(data() + "INV_ART.DBF"));
    ASSERT_NE(liveRecords(data()), tablesAtBackup);
    menu->action(25454)->trigger();  // Weiteres > Sicherheitskopie > Einlesen
    tablesRestored = liveRecords(data());

    QFile::remove(archive());
    gui.shell()->close();  // quit, with the backup the last workstation is offered
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(shown.contains("Kopierziel E")) << shown.join('|').toStdString();
  EXPECT_TRUE(boxes.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes.join('|').toStdString();
  EXPECT_EQ(inArchive, atBackup);
  expectEveryTable(inArchive);
  // The other workstations' users read it as they read the tables.
  EXPECT_TRUE(mode & QFile::ReadGroup);
  EXPECT_FALSE(mode & QFile::ReadOther);

  EXPECT_TRUE(texts().contains("Sicherheitskopie wurde eingelesen.")) << texts().join('|').toStdString();
  ASSERT_EQ(tablesRestored.keys(), tablesAtBackup.keys());
  for (const QString& table : tablesAtBackup.keys())
    EXPECT_EQ(tablesRestored[table], tablesAtBackup[table]) << table.toStdString();

  // The backup at quitting, after the log-off.
  afterQuit = archiveNames(archive());
  expectEveryTable(afterQuit);
  EXPECT_EQ(afterQuit.size(), atBackup.size());
  EXPECT_EQ(getUserAnzahl(), 0);
}

// A second workstation, logged on in another process with a table open: the backup holds every
// table all the same, and the shared settings say both are logged on.
TEST(BackupRoadChild, SecondWorkstation) {
  const QString data = qEnvironmentVariable("VZ_ROAD_DATA");
  if (data.isEmpty()) GTEST_SKIP() << "runs as the second workstation of WithASecondWorkstationLoggedOn";
  test::workAsSecondWorkstation(data);
}

TEST_F(SchoolBackupRoad, WithASecondWorkstationLoggedOn) {
  auto child = test::startChildTest("BackupRoadChild.SecondWorkstation", {{"VZ_ROAD_DATA", data()}});
  ASSERT_TRUE(test::waitForOutput(*child, "ready"));
  QStringList atBackup, inArchive;
  int users = 0;
  inLoop = [&](GuiStart& gui) {
    users = getUserAnzahl();
    atBackup = dataFiles();
    gui.shell()->menu()->action(25453)->trigger();
    inArchive = archiveNames(archive());
    gui.shell()->close();  // not the last workstation: no backup offered
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  child->closeWriteChannel();
  EXPECT_TRUE(child->waitForFinished(60000));
  EXPECT_EQ(users, 2);
  EXPECT_EQ(inArchive, atBackup);
  expectEveryTable(inArchive);
  QTemporaryDir back;
  ASSERT_TRUE(zip::folderUnzip(archive(), back.path(), QString()).ok());
  EXPECT_EQ(IniFile(back.path() + "/QXuser.INI").getString("Benutzer", "QX2"), "ANgemeldet");
  for (const MessageRequest& m : m_ui.messages())
    EXPECT_FALSE(m.text.startsWith("Wollen Sie eine Sicherheitskopie anlegen?"));
}

// Two schools on one computer back up to the same stick on the same weekday: each keeps its own
// backup, school 001 in the place every version knows. Reading in brings school 001 its own data;
// the backup of school 002 is read in only when the user says so to a question naming both.
TEST_F(SchoolBackupRoad, TwoSchoolsOnOnePcKeepTheirOwnBackups) {
  QMap<QString, QList<QByteArray>> school1, restored, afterRefusal;
  QStringList boxes1, boxes2, refusal;
  inLoop = [&](GuiStart& gui) {
    school1 = liveRecords(data());
    m_ui.clear();
    gui.shell()->menu()->action(25453)->trigger();
    boxes1 = texts();
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);

  // School 002, new and empty, on the same day.
  const QString data2 = root() + "002/Daten/";
  m_ui.answer(MsgAnswer::Yes);  // "Sollen leere Tabellen angelegt werden?"
  inLoop = [&](GuiStart& gui) {
    ASSERT_EQ(globalText("CDATPFAD"), data2);
    m_ui.clear();
    gui.shell()->menu()->action(25453)->trigger();
    boxes2 = texts();
    gui.shell()->close();
  };
  ASSERT_EQ(run({"/S:2"}), StartEnd::MainLoop);
  EXPECT_TRUE(boxes1.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes1.join('|').toStdString();
  EXPECT_TRUE(boxes2.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes2.join('|').toStdString();
  const QString slot1 = stick() + "QX-Backups/VU-Zire/Sonntag.QXKE/";
  const QString slot2 = stick() + "QX-Backups/VU-Zire/Schule002/Sonntag.QXKE/";
  EXPECT_EQ(test::readFile(slot1 + "__SCHULE.QXKE"), "001");
  EXPECT_EQ(test::readFile(slot2 + "__SCHULE.QXKE"), "002");
  EXPECT_TRUE(test::readFile(slot1 + "__BACKUP.QXKE").startsWith("13.12.202614:05:09E"));
  expectEveryTable(archiveNames(archive()));
  const QStringList inArchive2 = archiveNames(slot2 + "Daten/VUZire_Daten.zip");
  EXPECT_TRUE(inArchive2.contains("ETAT2.DBF", Qt::CaseInsensitive)) << inArchive2.join(' ').toStdString();
  EXPECT_LT(QFileInfo(slot2 + "Daten/VUZire_Daten.zip").size(), QFileInfo(archive()).size() / 10);

  // School 001 again: its data changed, then Einlesen > Sonntag brings them back; the backup of
  // school 002, chosen as an own folder, is asked about with both schools named and refused.
  shown.clear();
  inLoop = [&](GuiStart& gui) {
    changeABooking(data());
    gui.shell()->menu()->action(25454)->trigger();
    restored = liveRecords(data());
    m_ui.clear();
    ownFolder = true;
    m_ui.answerFiles({slot2 + "Daten"});
    gui.shell()->menu()->action(25454)->trigger();
    ownFolder = false;
    refusal = texts();
    afterRefusal = liveRecords(data());
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  // The workstation logs go on with every start; every other table is school 001's again.
  ASSERT_EQ(restored.keys(), school1.keys());
  for (const QString& table : school1.keys()) {
    if (!table.contains("LOG")) {
      EXPECT_EQ(restored[table], school1[table]) << table.toStdString();
    }
  }
  ASSERT_FALSE(refusal.isEmpty());
  EXPECT_TRUE(refusal[0].contains("Schule 002") && refusal[0].contains("Schule 001")) << refusal[0].toStdString();
  EXPECT_EQ(refusal.last(), "Es wird nichts eingelesen.") << refusal.join('|').toStdString();
  EXPECT_EQ(afterRefusal["ETAT2.DBF"], school1["ETAT2.DBF"]);
  EXPECT_EQ(afterRefusal["INVENTAR.DBF"], school1["INVENTAR.DBF"]);
}

// Files of other programs in the data folder (a file manager's view settings, an office suite's
// lock of an open spreadsheet, …) neither stop a backup nor go into it. A table that is a link to
// a file elsewhere is backed up with that file's bytes, and the restore puts a file in the link's
// place without writing through it; a link to nothing stops the backup, naming the table.
TEST_F(SchoolBackupRoad, OtherProgramsFilesAndLinkedTables) {
  const QStringList foreign = {".directory",     ".~lock.Etat 2026.xlsx#",
                               ".DS_Store",      ".fuse_hidden0000001a00000002",
                               "Liste:2026.txt", "Notizen.txt"};
  for (const QString& name : foreign) {
    test::writeFile(data() + name, "fremd");
    test::writeFile(data() + "Report/" + name, "fremd");
  }
  const QString elsewhere = appData() + "/anderswo/";
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::rename(data() + "ETAT1.DBF", elsewhere + "ETAT1.DBF"));
  ASSERT_TRUE(QFile::link(elsewhere + "ETAT1.DBF", data() + "ETAT1.DBF"));
  const QByteArray linked = test::readFile(elsewhere + "ETAT1.DBF");

  QStringList boxes, inArchive, inReports, restoreBoxes, danglingBoxes;
  QByteArray archived, afterDangling;
  bool linkReplaced = false;
  inLoop = [&](GuiStart& gui) {
    m_ui.clear();
    gui.shell()->menu()->action(25453)->trigger();
    boxes = texts();
    inArchive = archiveNames(archive());
    inReports = archiveNames(stick() + "QX-Backups/VU-Zire/Sonntag.QXKE/Report/VUZire_Report.zip");
    QTemporaryDir back;
    EXPECT_TRUE(zip::folderUnzip(archive(), back.path(), QString()).ok());
    archived = test::readFile(back.path() + "/ETAT1.DBF");

    m_ui.clear();
    gui.shell()->menu()->action(25454)->trigger();
    restoreBoxes = texts();
    linkReplaced = QFileInfo(data() + "ETAT1.DBF").isFile() && !QFileInfo(data() + "ETAT1.DBF").isSymLink();

    // A link whose target is gone.
    QFile::remove(data() + "ETAT3.DBF");
    ASSERT_TRUE(QFile::link(elsewhere + "fehlt/ETAT3.DBF", data() + "ETAT3.DBF"));
    const QByteArray before = test::readFile(archive());
    m_ui.clear();
    gui.shell()->menu()->action(25453)->trigger();
    danglingBoxes = texts();
    afterDangling = test::readFile(archive());
    EXPECT_EQ(afterDangling, before);
    QFile::remove(data() + "ETAT3.DBF");  // the quit's backup goes through
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(boxes.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes.join('|').toStdString();
  expectEveryTable(inArchive);
  EXPECT_TRUE(inArchive.contains("ETAT1.DBF"));
  EXPECT_EQ(archived, linked);
  // The report folder holds the user's printouts of any name: only names no archive can hold stay out.
  for (const QString& name : foreign) {
    EXPECT_FALSE(inArchive.contains(name)) << name.toStdString();
    EXPECT_EQ(inReports.contains(name), name == "Notizen.txt") << name.toStdString();
  }

  // The restore's box names the table that was a link and where the link went.
  const QString restored = restoreBoxes.join('|');
  EXPECT_TRUE(restored.contains("Sicherheitskopie wurde eingelesen.\r\nDie Datei ETAT1.DBF war ein Link auf " +
                                elsewhere + "ETAT1.DBF"))
      << restored.toStdString();
  EXPECT_TRUE(restored.contains("der Link liegt in " + data() + "Vor_Einlesen/ETAT1.DBF")) << restored.toStdString();
  EXPECT_TRUE(linkReplaced);
  EXPECT_EQ(test::readFile(elsewhere + "ETAT1.DBF"), linked);  // nothing written through the link

  ASSERT_FALSE(danglingBoxes.isEmpty());
  EXPECT_TRUE(danglingBoxes.join('|').contains("ETAT3.DBF")) << danglingBoxes.join('|').toStdString();
  EXPECT_FALSE(danglingBoxes.join('|').contains("Sicherheitskopie wurde angelegt!"));
}

// An archive that holds no table of the program is refused by its names alone: its one entry's
// data are damaged, so reading any of it would end in another message, and no password is asked.
TEST_F(SchoolBackupRoad, AnArchiveWithoutTablesIsRefusedBeforeAnythingIsRead) {
  const QString slot = stick() + "QX-Backups/VU-Zire/Sonntag.QXKE/";
  QDir().mkpath(slot + "Daten");
  test::writeFile(slot + "__BACKUP.QXKE", "13.12.202614:05:09E4.1.006");
  QByteArray bytes = test::ZipBuilder().add("Urlaub.mp4", QByteArray(1 << 20, 'v')).build();
  bytes[bytes.size() / 2] = 'X';
  test::writeFile(archive(), bytes);
  EXPECT_FALSE(zip::testArchive(archive(), QString()).ok());

  QMap<QString, QList<QByteArray>> before, after;
  QStringList boxes, entries;
  inLoop = [&](GuiStart& gui) {
    before = liveRecords(data());
    m_ui.clear();
    gui.shell()->menu()->action(25454)->trigger();
    boxes = texts();
    for (const UiRequest& r : m_ui.requests()) EXPECT_NE(r.kind, UiRequest::Kind::Password);
    after = liveRecords(data());
    entries = QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_TRUE(boxes.last().contains("enthält keine Daten von VU-ZIRE.")) << boxes.join('|').toStdString();
  EXPECT_TRUE(boxes.last().contains("Die Daten sind unverändert."));
  EXPECT_EQ(after, before);
  for (const QString& e : entries) {
    EXPECT_FALSE(e.startsWith(".swap-")) << e.toStdString();
    EXPECT_NE(e, "Vor_Einlesen");
  }
}

namespace {

// An account's B_BETR and R_BETR in cents.
struct Totals {
  qint64 b = 0, r = 0;
  bool operator==(const Totals&) const = default;
};
void PrintTo(const Totals& t, std::ostream* os) { *os << t.b << "/" << t.r; }

qint64 inCents(const Value& v) { return qRound64(v.toNumber() * 100); }

// Goes to the account (deleted ones hidden); false when there is none.
bool goAccount(db::DbServer& accounts, const QString& key) {
  accounts.setDeletedHidden(true);
  for (accounts.goTop(); !accounts.eof(); accounts.skip())
    if (accounts.fieldGet(u"KONTO").toString() == key) return true;
  return false;
}

// The account's totals as stored.
Totals storedTotals(const QString& data, const QString& key) {
  db::DbServer accounts(data + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared));
  if (!goAccount(accounts, key)) return {-1, -1};
  return {inCents(accounts.fieldGet(u"B_BETR")), inCents(accounts.fieldGet(u"R_BETR"))};
}

// What its bookings say: the sum of BETRAG over the bookings not deleted, and V_BETR minus it.
Totals bookedTotals(const QString& data, const QString& key) {
  db::DbServer bookings(data + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
  bookings.setDeletedHidden(true);
  qint64 sum = 0;
  for (bookings.goTop(); !bookings.eof(); bookings.skip())
    if (bookings.fieldGet(u"KONTO").toString() == key) sum += inCents(bookings.fieldGet(u"BETRAG"));
  db::DbServer accounts(data + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared));
  if (!goAccount(accounts, key)) return {-1, -1};
  return {sum, inCents(accounts.fieldGet(u"V_BETR")) - sum};
}

void setTotals(const QString& data, const QString& key, double b, double r) {
  db::DbServer accounts(data + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(goAccount(accounts, key));
  ASSERT_TRUE(accounts.rLock());
  ASSERT_TRUE(accounts.fieldPut(u"B_BETR", b));
  ASSERT_TRUE(accounts.fieldPut(u"R_BETR", r));
  accounts.unlock();
}

// Etat, the account 0200.5200, Buchungen, Neu, 4.711,00 "Druckerpapier", OK: the bookings
// window stays open (its account's totals are written when it closes).
void bookOnSchulleitung(GuiStart& gui, DtaBuchung*& bookings) {
  gui.shell()->menu()->action(menuid::kEtat)->trigger();
  DtaEtat* etat = test::childWindow<DtaEtat>(gui);
  ASSERT_NE(etat, nullptr);
  ASSERT_TRUE(goAccount(*etat->etatServer(), test::kSchulleitung));
  etat->pshBuchen();
  QApplication::processEvents();
  bookings = test::childWindow<DtaBuchung>(gui);
  ASSERT_NE(bookings, nullptr);
  const gui::DialogRunnerGuard runner([](gui::DialogWindow& d) {
    return test::runModal(d, [&d] {
      auto* dialog = dynamic_cast<DlgNeuBuchung*>(&d);
      if (!dialog) return d.endDialog(2);
      const std::pair<const char16_t*, const char*> fields[] = {{u"SLELEISTUNG", "Druckerpapier"},
                                                                {u"SLEBETRAG", "4711,00"}};
      for (const auto& [name, text] : fields) {
        auto* edit = dynamic_cast<QLineEdit*>(dialog->control(name)->asWidget());
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
      }
      dialog->pshOk();
    });
  });
  const std::uint32_t count = bookings->buchungen()->recCount();
  bookings->pshNeu();
  ASSERT_EQ(bookings->buchungen()->recCount(), count + 1);
}

// The school's data, quitting without the backup offered at the end.
class SchoolTotalsRoad : public SchoolBackupRoad {
 protected:
  void SetUp() override {
    SchoolBackupRoad::SetUp();
    m_ui.onMessage = [this](const MessageRequest& m) {
      if (m.text == "Programm wirklich beenden?") m_ui.answer(MsgAnswer::Yes);
      if (m.text.startsWith("Wollen Sie eine Sicherheitskopie anlegen?")) m_ui.answer(MsgAnswer::No);
    };
  }

  // A run that books on 0200.5200 and, after `meanwhile`, closes the bookings window: the totals
  // of `key` right after the closing, and its boxes.
  void bookAndClose(const std::function<void()>& meanwhile, const QString& key, Totals& afterClose,
                    QStringList& boxes) {
    inLoop = [&](GuiStart& gui) {
      DtaBuchung* bookings = nullptr;
      bookOnSchulleitung(gui, bookings);
      ASSERT_NE(bookings, nullptr);
      if (meanwhile) meanwhile();
      m_ui.clear();
      bookings->pshClose();
      QApplication::processEvents();
      afterClose = storedTotals(data(), key);
      boxes = texts();
      gui.shell()->close();
    };
    ASSERT_EQ(run(), StartEnd::MainLoop);
  }

  // A run whose bookings window cannot write its totals when it closes (`meanwhile` sees to it):
  // the totals of `key` stay those 0200.5200 had (`why` if not), the closing's box on them (the one
  // holding `word`) reads `text`, and the mark for the next start is in QXuser.INI. `before`: the
  // totals before the run, which agreed with the bookings.
  void expectTheMarkLeft(const std::function<void()>& meanwhile, const QString& key, const char* word, const char* text,
                         const char* why, Totals& before) {
    before = storedTotals(data(), test::kSchulleitung);
    ASSERT_EQ(before, bookedTotals(data(), test::kSchulleitung));
    Totals afterClose;
    QStringList boxes;
    ASSERT_NO_FATAL_FAILURE(bookAndClose(meanwhile, key, afterClose, boxes));
    EXPECT_EQ(afterClose, before) << why;
    EXPECT_EQ(boxes.filter(QString::fromUtf8(word)), QStringList{QString::fromUtf8(text)});
    EXPECT_TRUE(summenOffen(data())) << "read back from QXuser.INI";
  }

  // The next start: the totals of `key` and the workstations logged on once it has run (its
  // boxes in texts(), its table check's list in `listed`).
  struct NextStart {
    Totals totals;
    int users = 0;
  };
  NextStart nextStart(const QString& key) {
    listed.clear();
    m_ui.clear();
    NextStart seen;
    inLoop = [&](GuiStart& gui) {
      seen = {storedTotals(data(), key), getUserAnzahl()};
      gui.shell()->close();
    };
    EXPECT_EQ(run(), StartEnd::MainLoop);
    return seen;
  }
};

// The first workstation's run in a child of its own: start and log-on, Etat, the account
// 0200.5200, Buchungen, Neu, 4.711,00 "Druckerpapier", OK; then it waits to be killed.
class TotalsKillChild : public GuiStartTest {};

}  // namespace

TEST_F(TotalsKillChild, BookAndWaitToBeKilled) {
  const QByteArray appData = qgetenv("VZ_TOTALS_APPDATA");
  if (appData.isEmpty()) GTEST_SKIP() << "runs as the killed workstation of SchoolTotalsRoad";
  qputenv("VUZIRE_APPDATA", appData);
  inLoop = [](GuiStart& gui) {
    DtaBuchung* bookings = nullptr;
    bookOnSchulleitung(gui, bookings);
    ASSERT_NE(bookings, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    test::waitForParent();
  };
  run();
}

// Totals left wrong (a run cut off between a booking and the closing of its window): "Datenbanken
// überprüfen" and "Daten reorganisieren" each put them right and name the account; then the
// check finds everything in order.
TEST_F(SchoolTotalsRoad, CheckAndReorganisationMendAndNameTheTotals) {
  struct Case {
    int command;
    double b, r;  // stored before
    const char* line;
  };
  const Case cases[] = {
      {menuid::kFileCheck, 1587.03, -187.03,
       "ETAT1: Summen nach den Buchungen berichtigt: Konto 0200.5200 Schulleit.: Verbraucht 1.016,84 statt "
       "1.587,03, Restmittel 383,16 statt -187,03"},
      {menuid::kReorganisation, 1016.84, 762.97,
       "ETAT1: Summen nach den Buchungen berichtigt: Konto 0200.5200 Schulleit.: Restmittel 383,16 statt 762,97"},
  };
  QList<QStringList> lists;
  QList<Totals> after;
  QStringList cleanListed, cleanBoxes;
  inLoop = [&](GuiStart& gui) {
    gui::Menu* menu = gui.shell()->menu();
    for (const Case& c : cases) {
      setTotals(data(), test::kSchulleitung, c.b, c.r);
      listed.clear();
      menu->action(c.command)->trigger();
      lists << listed;
      after << storedTotals(data(), test::kSchulleitung);
    }
    listed.clear();
    m_ui.clear();
    menu->action(menuid::kFileCheck)->trigger();
    cleanListed = listed;
    cleanBoxes = texts();
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  const Totals truth = bookedTotals(data(), test::kSchulleitung);
  EXPECT_EQ(truth, Totals({101684, 38316}));
  ASSERT_EQ(lists.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lists[i], QStringList{QString::fromUtf8(cases[i].line)}) << i;
    EXPECT_EQ(after[i], truth) << i;
  }
  EXPECT_TRUE(cleanListed.isEmpty()) << cleanListed.join('|').toStdString();
  EXPECT_TRUE(cleanBoxes.contains("Alle Datenbanken sind in Ordnung.")) << cleanBoxes.join('|').toStdString();
}

// A booking saved and the program killed at once, its bookings window still open: the next start
// (log-on) leaves the account's totals equal to its bookings and says which account it mended.
// Alone, the start's table check does it; with a second workstation logged on (no check at the
// start) the log-on's finding of the unclean end does.
TEST_F(SchoolTotalsRoad, ABookingSavedThenKilledAgreesWithTheTotalsAfterTheNextStart) {
  struct Case {
    bool secondWorkstation;
    const char* mended;
  };
  const Case cases[] = {
      {false, "Konto 0200.5200 Schulleit.: Verbraucht 5.727,84 statt 1.016,84, Restmittel -4.327,84 statt 383,16"},
      {true, "Konto 0200.5200 Schulleit.: Verbraucht 10.438,84 statt 5.727,84, Restmittel -9.038,84 statt -4.327,84"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondWorkstation);
    std::unique_ptr<QProcess> second;
    if (c.secondWorkstation) {
      second = test::startChildTest("BackupRoadChild.SecondWorkstation", {{"VZ_ROAD_DATA", data()}});
      ASSERT_TRUE(test::waitForOutput(*second, "ready"));
    }
    const Totals before = storedTotals(data(), test::kSchulleitung);
    ASSERT_EQ(before, bookedTotals(data(), test::kSchulleitung));
    // The child's own temporary folder lies in this test's, which goes at the end.
    const QString childTemp = appData() + "/childtemp";
    ASSERT_TRUE(QDir().mkpath(childTemp));
    auto booker = test::startChildTest("TotalsKillChild.BookAndWaitToBeKilled",
                                       {{"VZ_TOTALS_APPDATA", appData()}, {"TMPDIR", childTemp}});
    ASSERT_TRUE(test::waitForOutput(*booker, "ready"));
    booker->kill();  // SIGKILL: the bookings window never closes
    ASSERT_TRUE(booker->waitForFinished(60000));
    // The booking is in, the totals are as before.
    ASSERT_EQ(bookedTotals(data(), test::kSchulleitung).b, before.b + 471100);
    ASSERT_EQ(storedTotals(data(), test::kSchulleitung), before);

    const NextStart next = nextStart(test::kSchulleitung);
    EXPECT_EQ(next.totals, bookedTotals(data(), test::kSchulleitung));
    EXPECT_EQ(next.users, c.secondWorkstation ? 2 : 1);
    const QString mended = QString::fromUtf8(c.mended);
    if (c.secondWorkstation) {
      EXPECT_TRUE(listed.isEmpty()) << listed.join('|').toStdString();
      const QStringList boxes = texts().filter(mended);
      ASSERT_EQ(boxes.size(), 1) << texts().join('|').toStdString();
      EXPECT_TRUE(boxes[0].startsWith("Das Programm wurde letztes Mal nicht korrekt beendet."))
          << boxes[0].toStdString();
    } else {
      EXPECT_EQ(listed, QStringList{"ETAT1: Summen nach den Buchungen berichtigt: " + mended});
      EXPECT_TRUE(texts().filter(mended).isEmpty());
    }
    if (second) {
      second->closeWriteChannel();
      EXPECT_TRUE(second->waitForFinished(60000));
    }
  }
}

// Another workstation's hold on the account 0200.5200: its record lock, as a window writing the
// account holds it. Taken, then "ready"; a byte "r" from the parent lets it go a moment later
// ("released"); the end of the parent's input ends it.
TEST(TotalsLockChild, HoldTheAccount) {
  const QString data = qEnvironmentVariable("VZ_ROAD_DATA");
  if (data.isEmpty()) GTEST_SKIP() << "runs as the other workstation of SchoolTotalsRoad";
  db::DbServer accounts(data + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(goAccount(accounts, test::kSchulleitung));
  ASSERT_TRUE(accounts.rLock());
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
    if (c != 'r') continue;
    QThread::msleep(300);  // the other window's write takes a moment
    accounts.unlock();
    std::printf("released\n");
    std::fflush(stdout);
  }
}

// A bookings window closes while another workstation holds its account's record: let go within
// the retry time, the totals are written as ever and nothing is said.
TEST_F(SchoolTotalsRoad, TheTotalsWaitForAnAccountLockLetGoSoon) {
  auto holder = test::startChildTest("TotalsLockChild.HoldTheAccount", {{"VZ_ROAD_DATA", data()}});
  ASSERT_TRUE(test::waitForOutput(*holder, "ready"));
  // A generous retry time: the test must not hang on how fast the other process lets go.
  const int retry = db::lockRetryTime();
  db::setLockRetryTime(120000);
  const Totals before = storedTotals(data(), test::kSchulleitung);
  Totals afterClose;
  QStringList boxes;
  ASSERT_NO_FATAL_FAILURE(bookAndClose(
      [&] {
        holder->write("r");
        ASSERT_TRUE(holder->waitForBytesWritten(60000));
      },
      test::kSchulleitung, afterClose, boxes));
  db::setLockRetryTime(retry);
  EXPECT_TRUE(test::waitForOutput(*holder, "released"));
  holder->closeWriteChannel();
  EXPECT_TRUE(holder->waitForFinished(60000));

  EXPECT_EQ(afterClose, bookedTotals(data(), test::kSchulleitung));
  EXPECT_EQ(afterClose.b, before.b + 471100);
  EXPECT_TRUE(boxes.filter("Summen").isEmpty()) << boxes.join('|').toStdString();
  EXPECT_EQ(summenOffen(data()), std::nullopt);
}

// Held throughout: the box says the totals were not written and who puts them right; the next
// start does (alone by its table check, with another workstation logged on by the mark the window
// left), and its totals then equal the sum of the account's bookings.
TEST_F(SchoolTotalsRoad, TheTotalsAnAccountLockKeptOutAreMendedByTheNextStart) {
  struct Case {
    bool secondWorkstation;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.secondWorkstation);
    auto holder = test::startChildTest("TotalsLockChild.HoldTheAccount", {{"VZ_ROAD_DATA", data()}});
    ASSERT_TRUE(test::waitForOutput(*holder, "ready"));
    Totals before;
    ASSERT_NO_FATAL_FAILURE(
        expectTheMarkLeft({}, test::kSchulleitung, "Summen",
                          "Die Summen des Kontos 0200.5200 Schulleit. konnten im Moment nicht eingetragen werden: "
                          "Das Konto wird gerade an einem anderen Arbeitsplatz bearbeitet oder geprüft.\r\n"
                          "Sie werden mit „Datenbanken überprüfen“ oder beim nächsten Programmstart richtiggestellt.",
                          "nothing written past the lock", before));
    holder->closeWriteChannel();
    ASSERT_TRUE(holder->waitForFinished(60000));

    // The next start.
    std::unique_ptr<QProcess> second;
    if (c.secondWorkstation) {
      second = test::startChildTest("BackupRoadChild.SecondWorkstation", {{"VZ_ROAD_DATA", data()}});
      ASSERT_TRUE(test::waitForOutput(*second, "ready"));
    }
    const Totals truth = bookedTotals(data(), test::kSchulleitung);
    ASSERT_EQ(truth.b, before.b + 471100);
    const QString mended = QStringLiteral("Konto 0200.5200 Schulleit.: Verbraucht %1 statt %2, Restmittel %3 statt %4")
                               .arg(transform(truth.b / 100.0, u"9,999,999.99").trimmed(),
                                    transform(before.b / 100.0, u"9,999,999.99").trimmed(),
                                    transform(truth.r / 100.0, u"9,999,999.99").trimmed(),
                                    transform(before.r / 100.0, u"9,999,999.99").trimmed());
    EXPECT_EQ(nextStart(test::kSchulleitung).totals, truth);
    if (c.secondWorkstation) {
      const QStringList told = texts().filter(mended);
      ASSERT_EQ(told.size(), 1) << texts().join('|').toStdString();
      EXPECT_TRUE(
          told[0].startsWith("Beim Schließen eines Buchungsfensters konnten die Summen seines Kontos nicht "
                             "eingetragen werden."))
          << told[0].toStdString();
    } else {
      EXPECT_EQ(listed, QStringList{"ETAT1: Summen nach den Buchungen berichtigt: " + mended});
    }
    EXPECT_EQ(summenOffen(data()), std::nullopt);
    if (second) {
      second->closeWriteChannel();
      EXPECT_TRUE(second->waitForFinished(60000));
    }
  }
}

// Another workstation renames the account 0200.5200 ("Leitung"): its bookings go with it; then
// "renamed".
TEST(TotalsRenameChild, RenameTheAccount) {
  const QString data = qEnvironmentVariable("VZ_ROAD_DATA");
  if (data.isEmpty()) GTEST_SKIP() << "runs as the other workstation of SchoolTotalsRoad";
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  const buchung::Rename r = buchung::kontoUmbenennen(data, test::kSchulleitung, "0200.5200", "Leitung");
  ASSERT_EQ(r.status, buchung::Rename::Done) << buchung::renameText(r).toStdString();
  std::printf("renamed\n");
  std::fflush(stdout);
}

// A bookings window booked on its account, and before it closed another workstation renamed the
// account: the closing says the account was not found, that its totals could not be written and
// who puts them right; the mark makes the next start (another workstation logged on, so no
// table check) put the renamed account's totals right.
TEST_F(SchoolTotalsRoad, TheBookingsWindowOfAnAccountRenamedElsewhereLeavesTheMark) {
  const QString renamed = buchung::fullKey(etat::kontoKey("0200.5200", "Leitung"));
  Totals before;
  ASSERT_NO_FATAL_FAILURE(expectTheMarkLeft(
      [&] {
        auto renamer = test::startChildTest("TotalsRenameChild.RenameTheAccount", {{"VZ_ROAD_DATA", data()}});
        ASSERT_TRUE(test::waitForOutput(*renamer, "renamed"));
        EXPECT_TRUE(renamer->waitForFinished(60000));
      },
      renamed, "Konto",
      "Konto nicht gefunden!\r\nDas Konto 0200.5200 Schulleit. wurde inzwischen wohl an einem anderen Arbeitsplatz "
      "umbenannt oder gelöscht; seine Summen konnten nicht eingetragen werden.\r\nSie werden mit „Datenbanken "
      "überprüfen“ oder beim nächsten Programmstart richtiggestellt.",
      "the renamed account's totals lack the booking", before));
  const Totals truth = bookedTotals(data(), renamed);
  ASSERT_EQ(truth.b, before.b + 471100);

  auto second = test::startChildTest("BackupRoadChild.SecondWorkstation", {{"VZ_ROAD_DATA", data()}});
  ASSERT_TRUE(test::waitForOutput(*second, "ready"));
  const Totals atStart = nextStart(renamed).totals;
  second->closeWriteChannel();
  EXPECT_TRUE(second->waitForFinished(60000));
  EXPECT_EQ(atStart, truth);
  EXPECT_EQ(texts().filter("Konto 0200.5200 Leitung: Verbraucht").size(), 1) << texts().join('|').toStdString();
  EXPECT_EQ(summenOffen(data()), std::nullopt);
}

// A mark the program did not write (a count at the top of the integers, zero, below zero, text,
// nothing) with another workstation logged on: each next start mends the totals and takes it away.
TEST_F(SchoolTotalsRoad, AMarkTheProgramDidNotWriteIsMendedByTheNextStart) {
  auto second = test::startChildTest("BackupRoadChild.SecondWorkstation", {{"VZ_ROAD_DATA", data()}});
  ASSERT_TRUE(test::waitForOutput(*second, "ready"));
  const Totals truth = bookedTotals(data(), test::kSchulleitung);
  for (const char* value : {"2147483647", "0", "-3", "abc", ""}) {
    SCOPED_TRACE(value);
    setTotals(data(), test::kSchulleitung, 1.0, 2.0);
    ASSERT_TRUE(PrivateProfile(data() + "QXuser.INI").writeString("Etat", "SummenOffen", QString::fromLatin1(value)));
    EXPECT_EQ(nextStart(test::kSchulleitung).totals, truth);
    EXPECT_EQ(texts().filter("Konto 0200.5200 Schulleit.: Verbraucht").size(), 1) << texts().join('|').toStdString();
    EXPECT_EQ(PrivateProfile(data() + "QXuser.INI").readString(u"Etat", u"SummenOffen"), std::nullopt);
  }
  second->closeWriteChannel();
  EXPECT_TRUE(second->waitForFinished(60000));
}

// QX2 logs on and is killed (no log-off) while QX1 runs: the restore its log-on refused runs in
// the same run of QX1 once it is gone, after the log-on's box about the mark it left.
TEST_F(SchoolBackupRoad, RestoreAfterTheOtherWorkstationWasKilled) {
  auto child = test::startChildTest("BackupRoadChild.SecondWorkstation", {{"VZ_ROAD_DATA", data()}});
  ASSERT_TRUE(test::waitForOutput(*child, "ready"));
  QStringList refused, restored;
  QMap<QString, QList<QByteArray>> tablesAtBackup, tablesRestored;
  inLoop = [&](GuiStart& gui) {
    gui::Menu* menu = gui.shell()->menu();
    menu->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    tablesAtBackup = liveRecords(data());
    m_ui.clear();
    menu->action(25454)->trigger();  // Einlesen, while QX2 works
    refused = texts();

    child->kill();
    ASSERT_TRUE(child->waitForFinished(60000));
    changeABooking(data());
    ASSERT_NE(liveRecords(data()), tablesAtBackup);
    m_ui.clear();
    menu->action(25454)->trigger();  // Einlesen again, QX2 gone
    restored = texts();
    tablesRestored = liveRecords(data());
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(refused,
            QStringList({"Es sind noch andere Anwender aktiv.\r\nEinlesen einer Sicherung im Moment nicht möglich!"}));
  ASSERT_FALSE(restored.isEmpty());
  EXPECT_EQ(restored[0],
            "Der Arbeitsplatz QX2 war noch angemeldet, ist aber ohne Abmelden beendet worden (z. B. durch einen "
            "Absturz).\r\n\r\nDiese Anmeldung wurde gelöscht.");
  EXPECT_TRUE(restored.contains("Sicherheitskopie wurde eingelesen.")) << restored.join('|').toStdString();
  EXPECT_EQ(tablesRestored, tablesAtBackup);
}

namespace {

// Where the keys of a user who types at once go: into the field the dialog shows the focus in.
QWidget* typeIntoFocus(const QString& text) {
  QApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  if (focus) QTest::keyClicks(focus, text);
  return focus;
}

// Enter into the focus, then the focus moves it posts.
void enterIntoFocus() {
  QWidget* focus = QApplication::focusWidget();
  if (focus) QTest::keyClick(focus, Qt::Key_Return);
  QApplication::processEvents();
  QApplication::processEvents();
}

QString nameOf(const QWidget* w) {
  const auto* c = dynamic_cast<const gui::Control*>(w);
  return c ? c->name() : QString();
}

// The school's data after a first start whose password was confirmed with Enter.
class SchoolKeysRoad : public SchoolTotalsRoad {
 protected:
  void SetUp() override {
    firstByEnter = true;
    SchoolTotalsRoad::SetUp();
  }
};

}  // namespace

// A keyboard user's road on the school's data: "Rechnungsjahr → Löschen" takes the year the
// list shows with Enter; "Passwort ändern" confirms with Enter in its second entry; the
// "Verfügungsbetrag" takes digits typed at once and Enter.
TEST_F(SchoolKeysRoad, KeysGoWhereTheFocusIs) {
  QStringList focused, yearTexts, emptyTexts, passwordTexts;
  int amountResult = 0;
  double booked = -1;
  inLoop = [&](GuiStart& gui) {
    gui::Menu* menu = gui.shell()->menu();
    // The year list: Enter on the year it shows, the question answered Yes; then an empty list.
    script = [&](gui::DialogWindow& d) {
      if (!dynamic_cast<DlgKillJahr*>(&d)) return false;
      QApplication::processEvents();
      focused << nameOf(QApplication::focusWidget());
      enterIntoFocus();
      return true;
    };
    m_ui.clear();
    m_ui.answer(MsgAnswer::Yes);  // "Rechnungsjahr 2024 tatsächlich löschen?"
    menu->action(menuid::kJahrKill)->trigger();
    yearTexts = texts();
    m_ui.clear();
    menu->action(menuid::kJahrKill)->trigger();
    emptyTexts = texts();

    // The password: each entry typed into the focus and ended with Enter.
    script = [&](gui::DialogWindow& d) {
      if (!dynamic_cast<DlgPwNeu*>(&d)) return false;
      for (const char* text : {"Schule1", "Neu2026", "Neu2026"}) {
        focused << nameOf(typeIntoFocus(QString::fromLatin1(text)));
        enterIntoFocus();
      }
      return true;
    };
    m_ui.clear();
    m_ui.answer(MsgAnswer::Yes);     // "Soll dieses Passwort in VU-ZIRE eingetragen werden?"
    menu->action(25457)->trigger();  // Weiteres > Extras > Passwort ändern
    passwordTexts = texts();

    // The allotted amount: a double click on it, digits typed at once, Enter.
    menu->action(menuid::kEtat)->trigger();
    DtaEtat* etat = test::childWindow<DtaEtat>(gui);
    ASSERT_NE(etat, nullptr);
    ASSERT_TRUE(goAccount(*etat->etatServer(), test::kSchulleitung));
    booked = etat->etatServer()->fieldGet(u"B_BETR").toNumber();
    grid::DataBrowser* grid = etat->browser();
    const int row = grid->serverModel()->rowOf(etat->etatServer()->recNo());
    ASSERT_GE(row, 0);
    const QModelIndex cell = grid->serverModel()->index(row, 1);
    static_cast<QAbstractItemView*>(grid)->scrollTo(cell);
    script = [&](gui::DialogWindow& d) {
      if (!dynamic_cast<DlgBetrag*>(&d)) return false;
      focused << nameOf(typeIntoFocus(QStringLiteral("7000")));
      enterIntoFocus();
      return true;
    };
    const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) { return amountResult = answer(d); });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QApplication::processEvents();
    script = {};
    gui.shell()->close();
  };
  ASSERT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(focused, QStringList({"LBJAHR", "LBJAHR", "SLEPWALT", "SLEPWNEU", "SLEPWNEU2", "SLEBETRAG"}));

  EXPECT_EQ(yearTexts,
            QStringList({"Rechnungsjahr 2024 tatsächlich löschen?", "Das Rechnungsjahr 2024 wurde gelöscht!"}));
  EXPECT_FALSE(pathExists(data() + "2024_1.DBF"));
  EXPECT_FALSE(pathExists(data() + "2024_2.DBF"));
  EXPECT_EQ(emptyTexts, QStringList({"Es gibt nichts zu löschen."}));

  ASSERT_FALSE(passwordTexts.isEmpty());
  EXPECT_EQ(passwordTexts.last(), "Neues Passwort wurde eingetragen!");
  setGlobal(Symbol("CDATPFAD"), data());
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  EXPECT_TRUE(checkPasswort("", "Neu2026"));
  EXPECT_FALSE(checkPasswort("", "Schule1"));

  EXPECT_EQ(amountResult, 1);
  db::DbServer accounts(data() + "ETAT1.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(goAccount(accounts, test::kSchulleitung));
  EXPECT_DOUBLE_EQ(accounts.fieldGet(u"V_BETR").toNumber(), 7000.0);
  EXPECT_NEAR(accounts.fieldGet(u"R_BETR").toNumber(), 7000.0 - booked, 0.001);
}
