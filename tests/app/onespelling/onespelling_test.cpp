#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>
#include <vector>

#include "app/guistart.h"
#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "controls/dlgrestore2.h"
#include "core/myapp.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/dtainventar.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/desk/volumes.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/menu.h"
#include "platform/gui/tabcontrol.h"
#include "shell/dlghinweis.h"
#include "shell/menshell_def.h"
#include "support/approot.h"
#include "support/fastpasswords.h"
#include "support/fsfaults.h"
#include "support/stickmount.h"
#include "support/schoolstart.h"
#include "support/testsupport.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/passwordstore.h"

using namespace vz;

// The watch on every file the process opens below one folder, and the stand-in for a file system
// that ignores the case of names, of support/fsfaults.h.
using Watch = test::faults::OpenWatch;
using test::faults::fileSystem;

namespace {

// The folder's spellings the program never uses itself, so that any name it builds shows.
QString oddSpelling(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 1) return name.toLower();
  QString ext = name.mid(dot + 1).toLower();
  if (!ext.isEmpty()) ext[0] = ext[0].toUpper();
  return name.left(dot).toLower() + QLatin1Char('.') + ext;  // "ETAT1.CDX" -> "etat1.Cdx"
}

// The folder's spelling is the answer for every spelling asked: the file itself, a folder on the
// way, a name not there yet (kept as asked) below a folder that is.
void expectFolderSpellings(const QString& root) {
  ASSERT_TRUE(QDir().mkpath(root + "/Daten/Report"));
  test::writeFile(root + "/Daten/ETAT1.CDX", "x");
  struct Case {
    const char *asked, *resolved;
  } cases[] = {
      {"/Daten/ETAT1.CDX", "/Daten/ETAT1.CDX"}, {"/Daten/Etat1.cdx", "/Daten/ETAT1.CDX"},
      {"/DATEN/etat1.CDX", "/Daten/ETAT1.CDX"}, {"/daten/report/", "/Daten/Report/"},
      {"/daten/Etat2.dbf", "/Daten/Etat2.dbf"}, {"/DATEN/REPORT/Neu.rpt", "/Daten/Report/Neu.rpt"},
      {"/fehlt/ETAT1.cdx", "/fehlt/ETAT1.cdx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolvePath(root + QLatin1String(c.asked)), root + QLatin1String(c.resolved)) << c.asked;
  EXPECT_TRUE(pathExists(root + "/daten/etat1.cdx"));
  EXPECT_FALSE(pathExists(root + "/daten/etat2.cdx"));
}

}  // namespace

// Where any spelling of a name "exists" (exFAT, FAT, SMB), the resolver still answers with the one
// the folder holds: on a stand-in for such a file system anywhere, and on a real exFAT stick.
TEST(OneSpelling, TheResolverAnswersWithTheFoldersSpelling) {
  QTemporaryDir tmp;
  {
    SCOPED_TRACE("stand-in");
    fileSystem().caseBlind = QFile::encodeName(tmp.path()).toStdString();
    ASSERT_TRUE(QFileInfo::exists(tmp.path() + "/.")) << "the stand-in must let the folder be found";
    test::writeFile(tmp.path() + "/Probe.TXT", "p");
    const bool blind = QFileInfo::exists(tmp.path() + "/probe.txt");
    expectFolderSpellings(tmp.path() + "/blind");
    fileSystem().caseBlind.clear();
    ASSERT_TRUE(blind) << "the stand-in does not answer for another spelling";
  }
  SCOPED_TRACE("exFAT");
  const test::StickMount stick(test::kExFatStick, tmp.path() + "/stick.img", tmp.path() + "/stick");
  if (!stick.ok()) GTEST_SKIP() << stick.why();
  test::writeFile(tmp.path() + "/stick/Probe.TXT", "p");
  ASSERT_TRUE(QFileInfo::exists(tmp.path() + "/stick/probe.txt")) << "exFAT is expected to ignore case";
  expectFolderSpellings(tmp.path() + "/stick");
}

namespace {

void setField(inventory::DtaInventar& window, const char* name, const QString& text) {
  auto* edit = dynamic_cast<QLineEdit*>(window.formular()->control(QString::fromLatin1(name))->asWidget());
  ASSERT_NE(edit, nullptr) << name;
  edit->setText(text);
  emit edit->textEdited(text);  // as typed
}

// A school whose data folder is an exFAT stick holding the school's tables under spellings of
// their own; started, logged on, and worked with as a user does.
class StickSchool : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    m_drives = test::stickAsDriveE(backups());
    setBackupClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)); });
    ASSERT_TRUE(QDir().mkpath(backups()));
    test::answerStartQuestions(m_ui, {QStringLiteral("Wollen Sie die gewählte Sicherung tatsächlich einlesen")});
  }
  void TearDown() override {
    m_ui.onMessage = {};
    setBackupClock({});
    desk::setVolumeProvider(m_drives);
    AppRoot::TearDown();
  }

  QString data() const { return root() + "001/Daten/"; }
  QString backups() const { return appData() + "/sicherung/"; }

  int answer(gui::DialogWindow& d) {
    return test::runModal(d, [this, &d] {
      if (test::answerStartDialog(d)) {
      } else if (auto* restore = dynamic_cast<DlgRestore*>(&d)) {
        test::restoreFrom(*restore, "E", QStringLiteral("RBDSONNTAG"));
      } else if (auto* list = dynamic_cast<DlgRestore2*>(&d)) {
        list->pshOk();
      } else if (auto* subject = dynamic_cast<inventory::DlgFachWahl*>(&d)) {
        auto* lst = subject->control<gui::ListBox>(u"LSTFACH");
        lst->selectItem(lst->findItem(QStringLiteral("PH   "), false));
        subject->pshOk();
      } else {
        unexpected << QString::fromLatin1(d.metaObject()->className()) + " " + d.caption();
        d.endDialog(2);
      }
    });
  }

  StartEnd run(std::function<void(GuiStart&)> inLoop) {
    return test::startProgram(inLoop, [this](gui::DialogWindow& d) { return answer(d); });
  }

  QStringList texts() const {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.text;
    return out;
  }

  const test::FastPasswords m_fastPasswords;
  std::function<std::vector<desk::Volume>()> m_drives;
  QStringList unexpected;  // dialogs the script does not know, ended unanswered
};

}  // namespace

// The school's data on an exFAT stick, every file under a spelling the program does not use: a
// start with the log-on, the budget, its bookings and the inventory; a new item saved, a backup,
// and its restore. Every file is opened under the spelling its folder holds, and the new item
// comes back with the restore.
TEST_F(StickSchool, EveryFileIsOpenedUnderTheSpellingItsFolderHolds) {
  // A first start makes the tree, the settings and the password.
  ASSERT_EQ(run([](GuiStart& gui) { gui.shell()->close(); }), StartEnd::MainLoop);
  ASSERT_TRUE(QFileInfo(data()).isDir());

  const QString local = root() + "001/lokal/";
  ASSERT_TRUE(QDir().rename(data(), local));
  const test::StickMount stick(test::kExFatStick, appData() + "/stick.img", data());
  if (!stick.ok()) GTEST_SKIP() << stick.why();
  for (const QString& sub : QDir(local).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    ASSERT_TRUE(QDir().mkpath(data() + sub));
    for (const QString& f : QDir(local + sub).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(local + sub + '/' + f, data() + sub + '/' + f));
  }
  const QDir school(test::fixture("school"));
  const QStringList tables = school.entryList({"*.DBF", "*.CDX"}, QDir::Files);
  for (const QString& f : QDir(local).entryList(QDir::Files))  // the log, the settings, the password
    if (!tables.contains(f, Qt::CaseInsensitive)) {
      ASSERT_TRUE(QFile::copy(local + f, data() + oddSpelling(f))) << f.toStdString();
    }
  for (const QString& f : tables)
    ASSERT_TRUE(QFile::copy(school.filePath(f), data() + oddSpelling(f))) << f.toStdString();

  const Watch watch(data());
  bool saved = false, restored = false;
  QStringList boxes;
  const StartEnd end = run([&](GuiStart& gui) {
    gui::Menu* menu = gui.shell()->menu();

    menu->action(menuid::kEtat)->trigger();
    DtaEtat* etat = test::childWindow<DtaEtat>(gui);
    ASSERT_NE(etat, nullptr);
    etat->pshBuchen();
    QApplication::processEvents();
    ASSERT_NE(test::childWindow<DtaBuchung>(gui), nullptr);

    menu->action(menuid::kInventar)->trigger();
    inventory::DtaInventar* items = test::childWindow<inventory::DtaInventar>(gui);
    ASSERT_NE(items, nullptr);
    items->tabs()->selectTab(u"TABCONTROL1_FORMULAR");
    items->pshNeu();
    ASSERT_TRUE(items->bearbeitung()) << texts().join('|').toStdString();
    setField(*items, "ARCH_NR", QStringLiteral("00888"));
    setField(*items, "TITEL", QStringLiteral("Dritter Stick-Test"));
    setField(*items, "MENGE", QStringLiteral("1"));
    setField(*items, "PREIS_EU", QStringLiteral("10"));
    items->pshEdit();
    saved = !items->bearbeitung();

    // A backup and its restore want the budget's windows closed.
    gui.shell()->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    m_ui.clear();
    menu->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    boxes << texts();
    {
      // Work after the backup that the restore takes back.
      db::DbServer inventory(data() + "Inventar.dbf", db::OpenOptions(db::ShareMode::Shared));
      ASSERT_TRUE(inventory.used());
      inventory.goBottom();
      ASSERT_TRUE(inventory.rLock());
      ASSERT_TRUE(inventory.fieldPut(u"TITEL", QStringLiteral("nach der Sicherung")));
      inventory.unlock();
    }
    m_ui.clear();
    menu->action(25454)->trigger();  // Weiteres > Sicherheitskopie > Einlesen
    boxes << texts();
    restored = texts().contains("Sicherheitskopie wurde eingelesen.");
    gui.shell()->close();
  });
  QDir::setCurrent(appData());  // the program worked in the data folder: the stick must unmount
  EXPECT_EQ(end, StartEnd::MainLoop);
  EXPECT_EQ(unexpected, QStringList());
  EXPECT_TRUE(saved);
  EXPECT_TRUE(boxes.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes.join('|').toStdString();
  EXPECT_TRUE(restored) << boxes.join('|').toStdString();
  EXPECT_EQ(watch.strays(), QStringList());

  // The item came back with the restore, as it was saved.
  db::DbServer inventory(data() + "Inventar.dbf", db::OpenOptions(db::ShareMode::Shared, true));
  ASSERT_TRUE(inventory.used());
  int found = 0;
  for (inventory.goTop(); !inventory.eof(); inventory.skip())
    if (!inventory.deleted() && inventory.fieldGet(u"TITEL").toString().trimmed() == "Dritter Stick-Test" &&
        inventory.fieldGet(u"ARCH_NR").toString().trimmed() == "00888")
      ++found;
  EXPECT_EQ(found, 1);
  // No second spelling of any file was made on the stick.
  EXPECT_EQ(caseClashes(data()), QList<QStringList>());
  for (const QString& f : tables)
    EXPECT_TRUE(QDir(data()).entryList(QDir::Files).contains(oddSpelling(f)))
        << f.toStdString() << " in " << QDir(data()).entryList(QDir::Files).join(' ').toStdString();
}
