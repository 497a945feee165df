#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QThread>
#include <optional>

#include "app/guistart.h"
#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "core/globalstore.h"
#include "core/myapp.h"
#include "platform/base/pathresolver.h"
#include "platform/desk/volumes.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/menu.h"
#include "shell/dlghinweis.h"
#include "shell/menshell_def.h"
#include "support/approot.h"
#include "support/fastpasswords.h"
#include "support/fsfaults.h"
#include "support/listings.h"
#include "support/schoolstart.h"
#include "support/testsupport.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/passwordstore.h"

using namespace vz;

using test::Listings;
using test::faults::fileSystem;

namespace {

// Lets the folder's last change grow older than a fine step, so that its listing may be kept.
void letSettle() { QThread::msleep(150); }

}  // namespace

// A listing is used again while the folder has not changed; a name it does not hold is looked up
// in a fresh one; what another workstation renamed or made is found at once.
TEST(ResolverCost, AKeptListingAnswersUntilTheFolderChanges) {
  QTemporaryDir tmp;
  const QString data = tmp.path() + "/Daten";
  ASSERT_TRUE(QDir().mkpath(data));
  test::writeFile(data + "/ETAT1.DBF", "d");
  test::writeFile(data + "/ETAT1.CDX", "i");
  setProgramFolder("TEST", data);
  letSettle();
  const Listings listed;
  EXPECT_EQ(resolvePath(data + "/etat1.dbf"), data + "/ETAT1.DBF");
  EXPECT_EQ(resolvePath(data + "/Etat1.cdx"), data + "/ETAT1.CDX");
  EXPECT_EQ(listed.count(), 1);
  EXPECT_EQ(resolvePath(data + "/Etat1.fpt"), data + "/Etat1.fpt");
  EXPECT_EQ(listed.count(), 2);

  ASSERT_TRUE(QFile::rename(data + "/ETAT1.DBF", data + "/Etat1.dbf"));
  test::writeFile(data + "/NEU.DBF", "n");
  EXPECT_EQ(resolvePath(data + "/ETAT1.DBF"), data + "/Etat1.dbf");
  EXPECT_EQ(resolvePath(data + "/neu.dbf"), data + "/NEU.DBF");
  EXPECT_EQ(listed.folders(), QStringList(4, data));
  setProgramFolder("TEST", {});
}

// FAT keeps a folder's times in two-second steps: a rename in the step of the listing leaves them
// as they were and must be followed all the same.
TEST(ResolverCost, ARenameInTheStepOfTheListingIsFollowed) {
  QTemporaryDir tmp;
  const QString data = tmp.path() + "/Daten";
  ASSERT_TRUE(QDir().mkpath(data));
  test::writeFile(data + "/ETAT1.DBF", "d");
  fileSystem().coarseTimes = QFile::encodeName(tmp.path()).toStdString();
  for (int i = 0; i < 3; ++i) {
    const QString held = resolvePath(data + "/etat1.dbf");
    const QString next = held.endsWith("/ETAT1.DBF") ? data + "/Etat1.dbf" : data + "/ETAT1.DBF";
    ASSERT_TRUE(QFile::rename(held, next));
    EXPECT_EQ(resolvePath(data + "/etat1.DBF"), next);
  }
  fileSystem().coarseTimes.clear();
}

// The folders above the data folder are read when it is set, and not on each lookup below it; a
// data folder renamed meanwhile is looked for again; one not there yet is found once it is.
TEST(ResolverCost, FoldersAboveTheDataFolderAreReadWhenItIsSet) {
  QTemporaryDir tmp;
  const QString data = tmp.path() + "/Schule/VUZire/Daten";
  ASSERT_TRUE(QDir().mkpath(data));
  test::writeFile(data + "/ETAT1.DBF", "d");
  axitGlobal();
  setGlobal(Symbol("CDATPFAD"), tmp.path() + "/schule/VUZIRE/daten/");
  setGlobal(Symbol("CREPPFAD"), tmp.path() + "/schule/VUZIRE/daten/report/");
  letSettle();
  {
    const Listings listed;
    EXPECT_EQ(resolvePath(dataDirectory() + "etat1.dbf"), data + "/ETAT1.DBF");
    EXPECT_EQ(resolvePath(data + "/Etat1.dbf"), data + "/ETAT1.DBF");
    EXPECT_EQ(resolvePath(dataDirectory() + "Report/Neu.rpt"), data + "/Report/Neu.rpt");
    EXPECT_EQ(listed.above({data}), QStringList());
  }
  ASSERT_TRUE(QDir().mkpath(data + "/REPORT"));
  EXPECT_EQ(resolvePath(globalText("CREPPFAD") + "Neu.rpt"), data + "/REPORT/Neu.rpt");

  const QString moved = tmp.path() + "/Schule/VUZire/DATEN";
  ASSERT_TRUE(QDir().rename(data, moved));
  EXPECT_EQ(resolvePath(dataDirectory() + "etat1.dbf"), moved + "/ETAT1.DBF");
  EXPECT_EQ(resolvePath(globalText("CREPPFAD") + "Neu.rpt"), moved + "/REPORT/Neu.rpt");
  axitGlobal();
}

namespace {

// The school's tables in a started school, worked with as a user does.
class SchoolRoad : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    m_drives = test::stickAsDriveE(backups());
    ASSERT_TRUE(QDir().mkpath(backups()));
    test::answerStartQuestions(m_ui);
  }
  void TearDown() override {
    m_ui.onMessage = {};
    desk::setVolumeProvider(m_drives);
    AppRoot::TearDown();
  }

  QString data() const { return root() + "001/Daten"; }
  QString backups() const { return appData() + "/sicherung/"; }

  int answer(gui::DialogWindow& d) {
    return test::runModal(d, [&d] {
      if (!test::answerStartDialog(d)) d.endDialog(2);
    });
  }

  StartEnd run(std::function<void(GuiStart&)> inLoop) {
    return test::startProgram(inLoop, [this](gui::DialogWindow& d) { return answer(d); });
  }

  std::function<std::vector<desk::Volume>()> m_drives;
  const test::FastPasswords m_fastPasswords;
};

}  // namespace

// A start with the log-on, the budget and its bookings, and a backup on the school's data: about
// one listing per file opened, and none of the folders above the data and settings folders once
// the program has started.
TEST_F(SchoolRoad, EachFileOpenedCostsAboutOneListing) {
  QString settings;
  ASSERT_EQ(run([&](GuiStart& gui) {
              settings = QDir::cleanPath(resolvePath(globalText("CINIPFAD")));
              gui.shell()->close();
            }),
            StartEnd::MainLoop);
  const QDir school(test::fixture("school"));
  for (const QString& f : school.entryList({"*.DBF", "*.CDX"}, QDir::Files)) {
    const QString target = resolvePath(data() + "/" + f);  // over the file the first start made
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(school.filePath(f), target)) << f.toStdString();
  }
  letSettle();

  std::optional<test::faults::OpenCount> opened(std::in_place, appData());
  const Listings listed;
  qsizetype atStart = 0;
  QStringList aboveAfterStart, boxes;
  const StartEnd end = run([&](GuiStart& gui) {
    atStart = listed.count();
    const qsizetype aboveAtStart = listed.above({data(), settings}).size();
    gui.shell()->menu()->action(menuid::kEtat)->trigger();
    DtaEtat* etat = test::childWindow<DtaEtat>(gui);
    ASSERT_NE(etat, nullptr);
    etat->pshBuchen();
    QApplication::processEvents();
    ASSERT_NE(test::childWindow<DtaBuchung>(gui), nullptr);
    aboveAfterStart = listed.above({data(), settings}).mid(aboveAtStart);
    gui.shell()->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    gui.shell()->menu()->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    for (const MessageRequest& m : m_ui.messages()) boxes << m.text;
    gui.shell()->close();
  });
  const long opens = opened->count();
  opened.reset();
  EXPECT_EQ(end, StartEnd::MainLoop);
  EXPECT_TRUE(boxes.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes.join('|').toStdString();
  ASSERT_GT(opens, 50);  // the road opened the school's tables
  EXPECT_LE(double(listed.count()), 1.5 * double(opens))
      << listed.count() << " listings (" << atStart << " in the start) for " << opens << " files opened";
  EXPECT_EQ(aboveAfterStart, QStringList());
}
