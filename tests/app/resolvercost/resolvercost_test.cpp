#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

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
#include "support/schoolstart.h"
#include "support/testsupport.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/passwordstore.h"

using namespace vz;

// ---- this test program only: a count of the files the process opens below one folder, and a
// stand-in for FAT's times (two-second steps) below another.

namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
std::string& counted() {  // empty: nothing counted
  static std::string dir;
  return dir;
}
std::atomic<long> g_opens{0};
std::string& fatTimes() {  // empty: nowhere
  static std::string dir;
  return dir;
}

bool below(const char* path, const std::string& root) {
  return path && !root.empty() && std::strncmp(path, root.c_str(), root.size()) == 0 && path[root.size()] == '/';
}

void noteOpen(const char* path, int flags) {
  if (flags & O_DIRECTORY) return;  // a listing, counted by the resolver
  const std::lock_guard<std::mutex> lock(hookMutex());
  if (below(path, counted())) ++g_opens;
}

template <typename T>
void coarsen(const char* path, T* out) {
  const std::lock_guard<std::mutex> lock(hookMutex());
  if (!below(path, fatTimes())) return;
  out->st_mtim.tv_sec &= ~time_t(1);
  out->st_mtim.tv_nsec = 0;
  out->st_ctim = out->st_mtim;
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open");
  const int fd = next(path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(const char*, int, ...)>("open64");
  const int fd = next(path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
  const int fd = next(dirFd, path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
  const int fd = next(dirFd, path, flags, mode);
  if (fd >= 0) noteOpen(path, flags);
  return fd;
}
int stat(const char* path, struct stat* out) noexcept {
  static const auto next = real<int (*)(const char*, struct stat*)>("stat");
  const int r = next(path, out);
  if (r == 0) coarsen(path, out);
  return r;
}
int stat64(const char* path, struct stat64* out) noexcept {
  static const auto next = real<int (*)(const char*, struct stat64*)>("stat64");
  const int r = next(path, out);
  if (r == 0) coarsen(path, out);
  return r;
}
}

namespace {

// The folders the resolver lists while the object lives.
class Listings {
 public:
  Listings() {
    setListingHook([this](const QString& folder) {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_folders << QDir::cleanPath(folder);
    });
  }
  ~Listings() { setListingHook({}); }
  Listings(const Listings&) = delete;
  Listings& operator=(const Listings&) = delete;
  QStringList folders() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_folders;
  }
  qsizetype count() const { return folders().size(); }
  // Those of the folders that lie above one of `inner` (its parents up to "/").
  QStringList above(const QStringList& inner) const {
    QStringList out;
    for (const QString& f : folders())
      for (const QString& i : inner)
        if (i.startsWith(f == QLatin1String("/") ? f : f + QLatin1Char('/'))) {
          out << f;
          break;
        }
    return out;
  }

 private:
  mutable std::mutex m_mutex;
  QStringList m_folders;
};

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
  fatTimes() = QFile::encodeName(tmp.path()).toStdString();
  for (int i = 0; i < 3; ++i) {
    const QString held = resolvePath(data + "/etat1.dbf");
    const QString next = held.endsWith("/ETAT1.DBF") ? data + "/Etat1.dbf" : data + "/ETAT1.DBF";
    ASSERT_TRUE(QFile::rename(held, next));
    EXPECT_EQ(resolvePath(data + "/etat1.DBF"), next);
  }
  fatTimes().clear();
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

template <class T>
T* childWindow(GuiStart& gui) {
  for (QMdiSubWindow* s : gui.shell()->mdiArea()->subWindowList())
    if (auto* w = dynamic_cast<T*>(s->widget())) return w;
  return nullptr;
}

// The school's tables in a started school, worked with as a user does.
class SchoolRoad : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    m_iterations = PasswordStore::iterations();
    PasswordStore::setIterations(PasswordStore::kMinIterations);
    desk::setVolumeProvider([this] {
      return std::vector<desk::Volume>{
          {QLatin1Char('E'), backups(), QStringLiteral("STICK"), desk::DriveType::Removable, QStringLiteral("E")}};
    });
    ASSERT_TRUE(QDir().mkpath(backups()));
    m_ui.onMessage = [this](const MessageRequest& m) {
      for (const char* yes : {"Sollen leere Tabellen angelegt werden?", "Programm wirklich beenden?"})
        if (m.text.contains(QString::fromUtf8(yes))) m_ui.answer(MsgAnswer::Yes);
      if (m.text.startsWith("Wollen Sie eine Sicherheitskopie anlegen?")) m_ui.answer(MsgAnswer::No);
    };
  }
  void TearDown() override {
    m_ui.onMessage = {};
    desk::setVolumeProvider({});
    PasswordStore::setIterations(m_iterations);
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

  int m_iterations = 0;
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

  {
    const std::lock_guard<std::mutex> lock(hookMutex());
    counted() = QFile::encodeName(appData()).toStdString();
  }
  g_opens = 0;
  const Listings listed;
  qsizetype atStart = 0;
  QStringList aboveAfterStart, boxes;
  const StartEnd end = run([&](GuiStart& gui) {
    atStart = listed.count();
    const qsizetype aboveAtStart = listed.above({data(), settings}).size();
    gui.shell()->menu()->action(menuid::kEtat)->trigger();
    DtaEtat* etat = childWindow<DtaEtat>(gui);
    ASSERT_NE(etat, nullptr);
    etat->pshBuchen();
    QApplication::processEvents();
    ASSERT_NE(childWindow<DtaBuchung>(gui), nullptr);
    aboveAfterStart = listed.above({data(), settings}).mid(aboveAtStart);
    gui.shell()->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    gui.shell()->menu()->action(25453)->trigger();  // Weiteres > Sicherheitskopie > Schreiben
    for (const MessageRequest& m : m_ui.messages()) boxes << m.text;
    gui.shell()->close();
  });
  {
    const std::lock_guard<std::mutex> lock(hookMutex());
    counted().clear();
  }
  EXPECT_EQ(end, StartEnd::MainLoop);
  EXPECT_TRUE(boxes.join('|').contains("Sicherheitskopie wurde angelegt!")) << boxes.join('|').toStdString();
  const long opens = g_opens;
  ASSERT_GT(opens, 50);  // the road opened the school's tables
  EXPECT_LE(double(listed.count()), 1.5 * double(opens))
      << listed.count() << " listings (" << atStart << " in the start) for " << opens << " files opened";
  EXPECT_EQ(aboveAfterStart, QStringList());
}
