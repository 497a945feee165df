#include <sys/stat.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/fileswap.h"
#include "support/stickmount.h"
#include "support/fsfaults.h"
#include "support/swapkill.h"
#include "support/testsupport.h"

using namespace vz;

// The calls that order a swap's writes are recorded, and the file systems schools use are played
// (support/fsfaults.h): no hard links (FAT, some NAS shares), no rename that refuses to replace, no
// locks, a flush refused through a read-only handle and writes refused into a range another handle
// locks (an SMB server), a FUSE FAT driver that drops every second write through one handle and
// loses the files of a folder it renames.
using namespace vz::test::faults;

namespace {

using Files = QMap<QString, QByteArray>;

// A data directory with the old set and a staging folder with the new one: two tables replaced
// (one spelled otherwise on disk), the settings file replaced, a new table, a stale index that
// goes without a successor.
class Swap : public ::testing::Test {
 protected:
  Swap() {
    QDir().mkpath(data());
    for (const auto& [name, bytes] : oldSet().toStdMap()) test::writeFile(data() + name, bytes);
    QDir().mkpath(data() + ".swap-t-1");
    for (const auto& [name, bytes] : newSet().toStdMap()) test::writeFile(data() + ".swap-t-1/" + name, bytes);
    plan.job = "Das Einlesen der Sicherheitskopie";
    plan.staging = ".swap-t-1/";
    plan.safety = ".swap-t-1.alt/";
    plan.keepAs = "Vor_Einlesen";
    plan.files = {{"ETAT1.DBF", ".swap-t-1/ETAT1.DBF"},
                  {"ETAT2.DBF", ".swap-t-1/ETAT2.DBF"},
                  {"QXuser.INI", ".swap-t-1/QXuser.INI"},
                  {"INV_ART.DBF", ".swap-t-1/INV_ART.DBF"},
                  {"ETAT1.CDX", QString()}};
  }

  static Files oldSet() {
    return {{"ETAT1.DBF", "alt1"}, {"etat2.dbf", "alt2"}, {"QXuser.INI", "alt-ini"}, {"ETAT1.CDX", "alt-cdx"}};
  }
  static Files newSet() {
    return {{"ETAT1.DBF", "neu1"}, {"ETAT2.DBF", "neu2"}, {"QXuser.INI", "neu-ini"}, {"INV_ART.DBF", "neu-art"}};
  }
  QString data() const { return m_dir.path() + "/Daten/"; }
  Files live() const { return test::liveFiles(data()); }
  QString copy(const char* what) const { return m_dir.path() + "/" + what + "/"; }

  // Every step of the run from `from` on killed (in a forked copy; step 0 comes before the
  // journal), each cut recovered by a start that is killed at every step of its recovery;
  // `endsNew` tells which set each cut must end in.
  void killEverywhere(const std::function<void()>& run, const std::function<bool(int step)>& endsNew, int from = 1) {
    const QString pristine = copy("pristine"), cut = copy("cut");
    test::copyTree(data(), pristine);
    int steps = from;
    for (; steps < 200; ++steps) {
      SCOPED_TRACE(QString("swap killed at step %1").arg(steps).toStdString());
      test::copyTree(pristine, data());
      if (!test::killedAtStep(steps, run)) break;
      test::copyTree(data(), cut);
      test::killTheRecoveryAtEveryStep(data(), cut, {oldSet(), newSet()});
      EXPECT_EQ(live(), endsNew(steps) ? newSet() : oldSet());
    }
    EXPECT_GT(steps, from + 3);
  }

  void everyCutEndsInOneSet();

  // A second job beside a journal left by a cut of this one: refused before any file moves,
  // naming the journal, its staging folder gone.
  void expectASecondJobRefused() {
    const QByteArray journal = test::readFile(data() + kSwapJournal);
    const Files cutState = live();
    SwapPlan other = plan;
    other.staging = ".swap-t-2/";
    other.safety = ".swap-t-2.alt/";
    QDir().mkpath(data() + ".swap-t-2");
    test::writeFile(data() + ".swap-t-2/ETAT1.DBF", "anders");
    other.files = {{"ETAT1.DBF", ".swap-t-2/ETAT1.DBF"}};
    const SwapOutcome out = swapFiles(data(), other);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.contains(kSwapJournal)) << out.error.toStdString();
    EXPECT_EQ(test::readFile(data() + kSwapJournal), journal);
    EXPECT_EQ(live(), cutState);
    EXPECT_FALSE(QFileInfo::exists(data() + ".swap-t-2.alt"));
    EXPECT_FALSE(QFileInfo::exists(data() + ".swap-t-2"));
  }

  QTemporaryDir m_dir;
  SwapPlan plan;
};

TEST_F(Swap, ReplacesTheSetAndKeepsTheOldOne) {
  const SwapOutcome out = swapFiles(data(), plan);
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());
}

// A kill at any step of the swap, then at any step of the recovery, then two starts: the old set
// before the done mark, the new one from it on, never a mix, and nothing is lost on the way.
TEST_F(Swap, EveryCutAndEveryCutOfItsRecoveryEndsInOneSet) {
  // Also on an SMB share (a flush only through a writing handle, mandatory byte locks) and on a
  // FUSE FAT stick (the journal takes its name through an exclusive claim: no hard links, no rename
  // that refuses to replace; every second write through one handle lost, a renamed folder empty).
  struct Case {
    const char* what;
    FileSystem fs;
  };
  const FileSystem share = smbShare(), stick = fuseFatStick();
  test::copyTree(data(), copy("start"));
  for (const Case& c : {Case{"a local disk", {}}, Case{"an SMB share", share}, Case{"a FUSE FAT stick", stick}}) {
    SCOPED_TRACE(c.what);
    fileSystem() = c.fs;
    test::copyTree(copy("start"), data());
    everyCutEndsInOneSet();
    setSwapStepHook({});
  }
  fileSystem() = {};
}

void Swap::everyCutEndsInOneSet() {
  int doneFrom = -1;
  {  // The step from which a cut is finished: the first after the done mark.
    int step = 0;
    setSwapStepHook([&](int s) { step = s; });
    const QString probe = copy("probe");
    test::copyTree(data(), probe);
    calls().clear();
    recording() = true;
    std::vector<int> stepAt;  // the step before each recorded call
    setSwapStepHook([&](int s) {
      step = s;
      const std::lock_guard<std::mutex> lock(callMutex());
      stepAt.resize(calls().size(), step - 1);
    });
    const SwapOutcome out = swapFiles(probe, plan);
    recording() = false;
    setSwapStepHook({});
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(test::liveFiles(probe + "Vor_Einlesen/"), oldSet());
    stepAt.resize(calls().size(), step);
    for (size_t i = 0; i < calls().size() && doneFrom < 0; ++i)
      if (calls()[i].op == "mark" && calls()[i].to == "D") doneFrom = stepAt[i] + 1;
    ASSERT_GT(doneFrom, 0);
    QDir(probe).removeRecursively();
  }
  killEverywhere([&] { static_cast<void>(swapFiles(data(), plan)); }, [&](int step) { return step >= doneFrom; });
}

// The swap's own clean-up after a failure cut off at any step (and its recovery cut off at any
// step) ends in the old set.
TEST_F(Swap, EveryCutOfTheFailureCleanUpEndsInTheOldSet) {
  plan.beforePlacing = [](const QString& target) { return target != "INV_ART.DBF"; };
  const SwapOutcome out = swapFiles(data(), plan);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(live(), oldSet());
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());
}

TEST_F(Swap, EveryCutOfTheFailureCleanUpEndsInTheOldSetAtTheNextStart) {
  int step = 0, failedAt = -1;
  plan.beforePlacing = [&](const QString& target) {
    if (target != "INV_ART.DBF") return true;
    failedAt = step;
    return false;
  };
  {  // The steps before the failure are those of a swap that runs through (the test above).
    const QString probe = copy("probe");
    test::copyTree(data(), probe);
    setSwapStepHook([&](int s) { step = s; });
    EXPECT_FALSE(swapFiles(probe, plan).ok);
    setSwapStepHook({});
    ASSERT_GT(failedAt, 0);
  }
  killEverywhere([&] { static_cast<void>(swapFiles(data(), plan)); }, [](int) { return false; }, failedAt + 1);
}

// A file written at a live name after the cut (as a start once wrote QXuser.INI before its
// recovery) is set aside and named; the old file goes back and the start goes on.
TEST_F(Swap, AFileThatAppearedAtALiveNameIsSetAside) {
  // Also where a second write through one handle is lost (the note, then the undone mark).
  test::copyTree(data(), copy("start"));
  for (const bool stick : {false, true}) {
    SCOPED_TRACE(stick ? "a FUSE FAT stick" : "a local disk");
    test::copyTree(copy("start"), data());
    fileSystem().dropSecondWrites = fileSystem().refuseGrowing = stick;
    int cutAt = -1;
    test::copyTree(data(), copy("pristine"));
    for (int step = 1; step < 20 && cutAt < 0; ++step) {
      test::copyTree(copy("pristine"), data());
      ASSERT_TRUE(test::killedAtStep(step, [&] { static_cast<void>(swapFiles(data(), plan)); }));
      if (!QFileInfo::exists(data() + "QXuser.INI")) cutAt = step;
    }
    ASSERT_GT(cutAt, 0);
    test::writeFile(data() + "QXuser.INI", "frisch");
    // The recovery itself cut off at each step (after the file was set aside, before the old one
    // is back, among them): the next start still names the file it finds set aside.
    test::copyTree(data(), copy("cut"));
    for (int step = 0;; ++step) {
      SCOPED_TRACE(step);
      test::copyTree(copy("cut"), data());
      QDir(data() + "Nach_Abbruch").removeRecursively();
      const bool killed = test::killedAtStep(step, [&] { static_cast<void>(recoverSwap(data())); });
      const bool asideNow = QFileInfo::exists(data() + "Nach_Abbruch/QXuser.INI");
      const SwapRecovery r = recoverSwap(data());
      EXPECT_TRUE(r.ok) << r.text.toStdString();
      EXPECT_EQ(live(), oldSet());
      EXPECT_EQ(test::readFile(data() + "Nach_Abbruch/QXuser.INI"), "frisch");
      if (r.found) {
        EXPECT_TRUE(r.text.contains("QXuser.INI")) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(QDir::toNativeSeparators(data() + "Nach_Abbruch"))) << r.text.toStdString();
      } else {
        EXPECT_TRUE(asideNow);  // only a run cut off once all was back and tidied finds nothing
      }
      EXPECT_EQ(test::hiddenEntries(data()), QStringList());
      if (!killed) break;
    }
  }
  fileSystem() = {};
}

// When a file cannot go back, nothing that holds old files is removed and the message names the
// folder, which exists; the next start tries again and, the obstacle gone, puts everything back.
TEST_F(Swap, AFailedUndoKeepsItsFilesAndSaysWhere) {
  plan.beforePlacing = [&](const QString& target) {
    if (target != "INV_ART.DBF") return true;
    // ETAT1.DBF was placed; a folder now takes its name, so the old table cannot return.
    EXPECT_TRUE(QFile::rename(data() + "ETAT1.DBF", data() + ".swap-t-1/ETAT1.DBF"));
    EXPECT_TRUE(QDir().mkdir(data() + "ETAT1.DBF"));
    return false;
  };
  const SwapOutcome out = swapFiles(data(), plan);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.left, QStringList({"ETAT1.DBF"}));
  EXPECT_EQ(out.keptIn, QDir::toNativeSeparators(data() + ".swap-t-1.alt/"));
  EXPECT_TRUE(out.error.contains(out.keptIn)) << out.error.toStdString();
  EXPECT_EQ(test::readFile(data() + ".swap-t-1.alt/ETAT1.DBF"), "alt1");
  EXPECT_TRUE(QFileInfo::exists(data() + ".swap-t-1/ETAT1.DBF"));
  EXPECT_TRUE(QFileInfo::exists(data() + kSwapJournal));

  SwapRecovery r = recoverSwap(data());
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.text.contains(QDir::toNativeSeparators(data() + ".swap-t-1.alt/"))) << r.text.toStdString();
  EXPECT_TRUE(QFileInfo::exists(data() + ".swap-t-1.alt/ETAT1.DBF"));
  ASSERT_TRUE(QDir().rmdir(data() + "ETAT1.DBF"));
  r = recoverSwap(data());
  EXPECT_TRUE(r.ok) << r.text.toStdString();
  EXPECT_EQ(live(), oldSet());
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());
}

// A swap never takes another's journal, held or left: it fails before any file moves.
TEST_F(Swap, OneSwapAtATime) {
  test::copyTree(data(), copy("pristine"));
  {  // A journal left by a cut-off job.
    ASSERT_TRUE(test::killedAtStep(3, [&] { static_cast<void>(swapFiles(data(), plan)); }));
    expectASecondJobRefused();
    EXPECT_TRUE(recoverSwap(data()).ok);
    EXPECT_EQ(live(), oldSet());
  }
  {  // A journal whose job runs: the start leaves it alone.
    test::copyTree(copy("pristine"), data());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      setSwapStepHook([&](int step) {
        if (step != 3) return;
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
      });
      static_cast<void>(swapFiles(data(), plan));
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const QByteArray journal = test::readFile(data() + kSwapJournal);
    EXPECT_FALSE(recoverSwap(data()).found);
    SwapPlan other = plan;  // a job of its own that only removes a file
    other.staging.clear();
    other.safety = ".swap-t-2.alt/";
    other.files = {{"ETAT1.DBF", QString()}};
    EXPECT_FALSE(swapFiles(data(), other).ok);
    EXPECT_EQ(test::readFile(data() + kSwapJournal), journal);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(recoverSwap(data()).ok);
    EXPECT_EQ(live(), oldSet());
  }
}

// The file systems schools keep their data on: without hard links (a FAT stick, some NAS and FUSE
// shares) the journal still takes its name only where none is, through a rename that does not
// replace or else an exclusive claim of the name; a flush refused through a read-only handle (an
// SMB server) goes through a writing one, and a folder that cannot be flushed there is no failure.
// Where no way is left, the refusal says why and leaves the files as they were.
TEST_F(Swap, OneSwapAtATimeOnTheFileSystemsSchoolsUse) {
  struct Case {
    const char* what;
    FileSystem fs;
  };
  const Case cases[] = {
      {"no hard links", {false, true, true, true}},
      {"no hard links, no rename that refuses to replace", {false, false, true, true}},
      {"a flush refused through a read-only handle", {true, true, true, false}},
      {"mandatory byte locks (an SMB share)", {true, true, true, true, true}},
      {"all of these", {false, false, true, false, true}},
  };
  test::copyTree(data(), copy("pristine"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fileSystem() = c.fs;
    test::copyTree(copy("pristine"), data());
    const SwapOutcome out = swapFiles(data(), plan);
    EXPECT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(live(), newSet());
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());

    test::copyTree(copy("pristine"), data());
    ASSERT_TRUE(test::killedAtStep(3, [&] { static_cast<void>(swapFiles(data(), plan)); }));
    expectASecondJobRefused();
    const SwapRecovery r = recoverSwap(data());
    EXPECT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(live(), oldSet());
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());
  }

  {  // The claim of a job that died before its journal was in place: an empty journal, dropped.
    fileSystem() = {};
    test::writeFile(data() + kSwapJournal, "");
    const SwapRecovery r = recoverSwap(data());
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data() + kSwapJournal));
  }
  {  // No locks either: nothing keeps a second job out, and the refusal says so.
    SCOPED_TRACE("no locks");
    fileSystem() = {false, false, false, true};
    test::copyTree(copy("pristine"), data());
    const SwapOutcome out = swapFiles(data(), plan);
    fileSystem() = {};
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.contains("keine Dateisperren")) << out.error.toStdString();
    EXPECT_FALSE(out.error.contains("kann nicht geschrieben werden")) << out.error.toStdString();
    EXPECT_EQ(live(), oldSet());
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());
  }
  fileSystem() = {};
}

// A swap refused before its journal exists leaves no staging folder behind (the start finds
// staging folders only through their lock files, which their owner removes).
TEST_F(Swap, ARefusedSwapLeavesNoStagingFolder) {
  struct Case {
    const char* what;
    std::function<void(SwapPlan&)> change;
  };
  const Case cases[] = {
      {"a name outside",
       [](SwapPlan& p) {
         p.files << SwapFile{"../ETAT9.DBF", ".swap-t-1/ETAT1.DBF"};
       }},
      {"a new file missing",
       [](SwapPlan& p) {
         p.files << SwapFile{"ETAT9.DBF", ".swap-t-1/FEHLT.DBF"};
       }},
      {"a file twice",
       [](SwapPlan& p) {
         p.files << SwapFile{"etat1.dbf", ".swap-t-1/ETAT2.DBF"};
       }},
      {"a safety folder inside the staging folder", [](SwapPlan& p) { p.safety = ".swap-t-1/alt/"; }},
      {"a safety folder that is a link",
       [this](SwapPlan&) { ASSERT_TRUE(QFile::link(m_dir.path() + "/draussen", data() + ".swap-t-1.alt")); }},
      {"another job's journal", [this](SwapPlan&) { test::writeFile(data() + kSwapJournal, "S vuzire swap 1\n"); }},
  };
  QDir().mkpath(m_dir.path() + "/draussen");
  test::copyTree(data(), copy("pristine"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::copyTree(copy("pristine"), data());
    SwapPlan p = plan;
    c.change(p);
    const SwapOutcome out = swapFiles(data(), p);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data() + ".swap-t-1")) << out.error.toStdString();
    EXPECT_EQ(live(), oldSet());
    QFile::remove(data() + ".swap-t-1.alt");
  }
  EXPECT_EQ(QDir(m_dir.path() + "/draussen").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The data folder is shared: links at the names of the program's folders point out of it. A
// start's tidying and a restore's removal of an older "Vor_Einlesen" remove such a link as a
// link; the files behind it stay.
TEST_F(Swap, NoRemovalFollowsALinkOutOfTheDataFolder) {
  const QString outside = m_dir.path() + "/draussen/";
  const QStringList folders{"~Jahreswechsel",        ".einlesen-x",  ".swap-jahr-AAAAAA",
                            ".swap-jahr-BBBBBB.alt", "Vor_Einlesen", "Nach_Abbruch"};
  Files victims;
  for (const QString& name : folders) {
    QDir().mkpath(outside + name);
    victims.insert(name + "/Wichtig.txt", "Inhalt von " + name.toUtf8());
    test::writeFile(outside + name + "/Wichtig.txt", victims[name + "/Wichtig.txt"]);
    ASSERT_TRUE(QFile::link(outside + name, data() + name));
  }
  victims.insert("Sperre", "eine Datei");
  test::writeFile(outside + "Sperre", "eine Datei");
  ASSERT_TRUE(QFile::link(outside + "Sperre", data() + ".swap-jahr-AAAAAA.lck"));
  ASSERT_TRUE(QFile::link(outside + "Sperre", data() + ".swap-journal.ABCDEF"));
  const auto outsideFiles = [&] {
    Files now;
    for (const QString& name : victims.keys()) now.insert(name, test::readFile(outside + name));
    return now;
  };

  EXPECT_FALSE(recoverSwap(data()).found);  // a start
  EXPECT_EQ(outsideFiles(), victims);
  for (const char* name :
       {"~Jahreswechsel", ".einlesen-x", ".swap-jahr-AAAAAA", ".swap-jahr-AAAAAA.lck", ".swap-journal.ABCDEF"})
    EXPECT_FALSE(QFileInfo(data() + name).isSymLink()) << name;

  const SwapOutcome out = swapFiles(data(), plan);  // a restore, keeping the old set as Vor_Einlesen
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
  EXPECT_FALSE(QFileInfo(data() + "Vor_Einlesen").isSymLink());
  EXPECT_FALSE(recoverSwap(data()).found);
  EXPECT_EQ(outsideFiles(), victims);
}

// A safety folder left where its removal failed (on NFS an old table still open keeps it as
// ".nfsXXXX") goes at a later start once empty; one holding files stays.
TEST_F(Swap, ASafetyFolderLeftEmptyGoesAtTheNextStart) {
  QDir().mkpath(data() + ".swap-jahr-AAAAAA.alt");
  QDir().mkpath(data() + ".swap-jahr-BBBBBB.alt");
  test::writeFile(data() + ".swap-jahr-BBBBBB.alt/ETAT1.DBF", "alt");
  EXPECT_FALSE(recoverSwap(data()).found);
  EXPECT_FALSE(QFileInfo::exists(data() + ".swap-jahr-AAAAAA.alt"));
  EXPECT_EQ(test::readFile(data() + ".swap-jahr-BBBBBB.alt/ETAT1.DBF"), "alt");
}

// A safety copy that cannot take its name stays where it is, is named, and no tidying removes it.
TEST_F(Swap, ASafetyCopyThatCannotTakeItsNameStays) {
  test::writeFile(data() + "Vor_Einlesen", "eine Datei, kein Ordner");
  const SwapOutcome out = swapFiles(data(), plan);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::readFile(data() + "Vor_Einlesen"), "eine Datei, kein Ordner");
  EXPECT_EQ(out.keptIn, QDir::toNativeSeparators(data() + ".swap-t-1.alt/"));
  EXPECT_TRUE(out.error.contains(out.keptIn));
  EXPECT_FALSE(recoverSwap(data()).found);
  EXPECT_EQ(test::liveFiles(data() + ".swap-t-1.alt/"), oldSet());
}

// A journal that cannot be read is moved aside and named when no safety folder holds old files;
// while one does, it stays and the start stops, naming both.
TEST_F(Swap, ADamagedJournalIsMovedAsideWhenNoFileIsInDoubt) {
  test::writeFile(data() + kSwapJournal, "S vuzire swap 1\njob\tX\n");
  SwapRecovery r = recoverSwap(data());
  EXPECT_TRUE(r.found);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.damaged);
  EXPECT_FALSE(QFileInfo::exists(data() + kSwapJournal));
  const QStringList aside = QDir(data()).entryList({QString(kSwapJournalAside) + "*"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(r.text.contains(aside.first())) << r.text.toStdString();
  EXPECT_EQ(live(), oldSet());

  QDir().mkpath(data() + ".swap-t-1.alt");
  test::writeFile(data() + ".swap-t-1.alt/ETAT1.DBF", "alt1");
  test::writeFile(data() + kSwapJournal, "D vuzire swap 1\nkaputt\n");
  r = recoverSwap(data());
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.text.contains(QDir::toNativeSeparators(data() + ".swap-t-1.alt"))) << r.text.toStdString();
  EXPECT_TRUE(QFileInfo::exists(data() + kSwapJournal));
}

// Staging folders whose job was killed go at the next start; a held one stays.
TEST_F(Swap, TheStartRemovesStagingFoldersNoJobHolds) {
  ASSERT_TRUE(test::killedAtStep(0, [&] {
    SwapStaging left(data(), "einlesen");
    test::writeFile(left.path() + "ETAT1.DBF", "neu");
    SwapPlan p;
    p.staging = left.relative();
    p.safety = left.safety();
    p.files = {{"ETAT1.DBF", left.relative() + "ETAT1.DBF"}};
    static_cast<void>(swapFiles(data(), p));  // killed at its first step, before the journal
  }));
  const SwapStaging held(data(), "jahr");
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(test::hiddenEntries(data()).size(), 3);  // ours and the one left, each with its lock file
  EXPECT_FALSE(recoverSwap(data()).found);
  QStringList expected{".swap-t-1", held.relative().chopped(1)};
  expected.sort();
  EXPECT_EQ(test::hiddenEntries(data()), expected);
  EXPECT_EQ(live(), oldSet());
}

// Where the journal's name is claimed by an exclusive create (no hard links, no rename that
// refuses to replace), a start may open the claim before the job locks it and take its lock only
// once the job has renamed its whole journal over the claim and let the claim go. That lock is on
// a file no longer at the name: the start looks again, finds the job's journal held and leaves it.
// The job killed then, the next start finishes or undoes it to one whole set.
TEST_F(Swap, AStartThatOpenedTheClaimLeavesTheJournalPutOverIt) {
  fileSystem().hardLinks = fileSystem().renameNoReplace = false;
  int last = 0;
  {
    const QString probe = copy("probe");
    test::copyTree(data(), probe);
    setSwapStepHook([&](int s) { last = s; });
    ASSERT_TRUE(swapFiles(probe, plan).ok);
    setSwapStepHook({});
  }
  test::copyTree(data(), copy("pristine"));
  for (const int holdAt : {1, last / 2, last}) {
    SCOPED_TRACE(holdAt);
    test::copyTree(copy("pristine"), data());
    int toJob[2], fromJob[2];
    ASSERT_EQ(::pipe(toJob), 0);
    ASSERT_EQ(::pipe(fromJob), 0);
    bool armed = true;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      callHook() = [&](const char* op, const std::string& path) {
        if (!armed || std::string(op) != "lock" || !endsWith(path, "/.swap-journal")) return;
        armed = false;
        char c = 0;  // the claim is made, not yet locked: wait until the start has opened it
        (void)!::write(fromJob[1], "c", 1);
        (void)!::read(toJob[0], &c, 1);
      };
      setSwapStepHook([&](int step) {
        if (step != holdAt) return;
        (void)!::write(fromJob[1], "j", 1);
        for (;;) ::pause();
      });
      static_cast<void>(swapFiles(data(), plan));
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(fromJob[0], &c, 1), 1);
    ASSERT_EQ(c, 'c');
    callHook() = [&](const char* op, const std::string& path) {
      if (!armed || std::string(op) != "lock" || !endsWith(path, "/.swap-journal")) return;
      armed = false;
      // Opened, not locked: the job now locks its claim, puts its journal over it and lets it go.
      (void)!::write(toJob[1], "g", 1);
      EXPECT_EQ(::read(fromJob[0], &c, 1), 1);
      EXPECT_EQ(c, 'j');
    };
    const SwapRecovery r = recoverSwap(data());
    callHook() = {};
    EXPECT_FALSE(armed);
    EXPECT_TRUE(r.busy);
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(QFileInfo::exists(data() + kSwapJournal));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    for (const int fd : {toJob[0], toJob[1], fromJob[0], fromJob[1]}) ::close(fd);

    const SwapRecovery after = recoverSwap(data());
    EXPECT_TRUE(after.found);
    EXPECT_TRUE(after.ok) << after.text.toStdString();
    const Files now = live();
    EXPECT_TRUE(now == oldSet() || now == newSet()) << "a mix of the old and the new files";
    if (holdAt == 1) {
      EXPECT_EQ(now, oldSet());
    }
    if (holdAt == last) {
      EXPECT_EQ(now, newSet());
      EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
    }
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());
  }
  fileSystem() = {};
}

// A mark that did not last (a driver that lost it after it read back): the start finds the
// journal at S though the job was tidied after its done or undone mark. No table moves, and the
// box does not claim the old data back; it says the state is not known.
TEST_F(Swap, AMarkThatDidNotLastMovesNoTable) {
  test::copyTree(data(), copy("pristine"));
  for (const bool done : {true, false}) {
    SCOPED_TRACE(done ? "a lost done mark" : "a lost undone mark");
    test::copyTree(copy("pristine"), data());
    SwapPlan p = plan;
    if (!done) p.beforePlacing = [](const QString& target) { return target != "INV_ART.DBF"; };
    QByteArray journal;  // as the job wrote it, before any mark
    setSwapStepHook([&](int step) {
      if (step == 1) journal = test::readFile(data() + kSwapJournal);
    });
    const SwapOutcome out = swapFiles(data(), p);
    setSwapStepHook({});
    ASSERT_EQ(out.ok, done);
    ASSERT_TRUE(journal.startsWith('S'));
    const Files after = live();
    EXPECT_EQ(after, done ? newSet() : oldSet());
    test::writeFile(data() + kSwapJournal, journal);

    const SwapRecovery r = recoverSwap(data());
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.text.contains("rückgängig")) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains("nicht vermerkt")) << r.text.toStdString();
    EXPECT_EQ(live(), after);
    if (done) {
      EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
    }
    EXPECT_FALSE(recoverSwap(data()).found);
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());
  }
}

// A driver that drops every write into the journal once it is in place: no mark reads back, so
// nothing is removed. The job fails with the old set back at the names, a start that cannot mark
// either leaves every folder, and the next start that can tidies.
TEST_F(Swap, AMarkThatDoesNotReadBackRemovesNothing) {
  fileSystem().dropMarks = true;
  const SwapOutcome out = swapFiles(data(), plan);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(live(), oldSet());
  EXPECT_EQ(test::liveFiles(data() + ".swap-t-1/"), newSet());
  EXPECT_TRUE(QFileInfo::exists(data() + kSwapJournal));

  SwapRecovery r = recoverSwap(data());
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.text.contains("nicht vermerken")) << r.text.toStdString();
  EXPECT_EQ(live(), oldSet());
  EXPECT_EQ(test::liveFiles(data() + ".swap-t-1/"), newSet());
  fileSystem() = {};
  r = recoverSwap(data());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(live(), oldSet());
  EXPECT_FALSE(recoverSwap(data()).found);
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());
}

// The old set is kept as "Vor_Einlesen" file by file, each checked: where a renamed folder loses
// its files every file still arrives; a file lost on its way is named, and the outcome says the
// kept copy is incomplete (the new set is in place all the same).
TEST_F(Swap, TheKeptCopyIsCheckedFileByFile) {
  test::copyTree(data(), copy("pristine"));
  struct Case {
    const char* what;
    FileSystem fs;
    QStringList missing;
  };
  FileSystem losesFolders, losesOne;
  losesFolders.folderRename = FolderRename::FilesLost;
  losesOne.loseRenameTo = "/Vor_Einlesen/ETAT1.DBF";
  for (const Case& c : {Case{"a renamed folder loses its files", losesFolders, {}},
                        Case{"one file is lost on its way", losesOne, {"ETAT1.DBF"}}}) {
    SCOPED_TRACE(c.what);
    test::copyTree(copy("pristine"), data());
    QDir().mkpath(data() + "Vor_Einlesen");
    test::writeFile(data() + "Vor_Einlesen/ALT.DBF", "eine ältere Kopie");
    fileSystem() = c.fs;
    const SwapOutcome out = swapFiles(data(), plan);
    fileSystem() = {};
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(live(), newSet());
    EXPECT_EQ(out.keptMissing, c.missing);
    Files kept = oldSet();
    for (const QString& name : c.missing) kept.remove(name);
    EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), kept);
    EXPECT_EQ(out.error.contains("unvollständig"), !c.missing.isEmpty()) << out.error.toStdString();
    for (const QString& name : c.missing) EXPECT_TRUE(out.error.contains(name)) << out.error.toStdString();
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());
  }
}

// The shared folder again: a folder inside a staging folder swapped for a link while the tidying
// goes down the tree is removed as a link, and a link at the journal's name is never read
// through; the files behind both stay.
TEST_F(Swap, NoLinkSwappedInIsFollowed) {
  const QString outside = m_dir.path() + "/draussen/";
  QDir().mkpath(outside);
  test::writeFile(outside + "Wichtig.txt", "fremd");
  QDir().mkpath(data() + ".swap-t-1/unter");
  test::writeFile(data() + ".swap-t-1/unter/Rest.txt", "rest");
  bool armed = true;
  callHook() = [&](const char* op, const std::string& path) {
    if (!armed || std::string(op) != "openat" || !endsWith(path, "/.swap-t-1/unter")) return;
    armed = false;  // looked at as a folder, now a link before it is opened
    EXPECT_EQ(::rename(QFile::encodeName(data() + ".swap-t-1/unter").constData(),
                       QFile::encodeName(m_dir.path() + "/weg").constData()),
              0);
    EXPECT_EQ(
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(data() + ".swap-t-1/unter").constData()),
        0);
  };
  const SwapOutcome out = swapFiles(data(), plan);
  callHook() = {};
  EXPECT_FALSE(armed);
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::readFile(outside + "Wichtig.txt"), "fremd");
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());

  const QByteArray journal = "S vuzire swap 1\njob\tX\nstaging\t\nsafety\tx.alt/\nkeep\t\nend\n";
  test::writeFile(outside + "Journal", journal);
  ASSERT_TRUE(QFile::link(outside + "Journal", data() + kSwapJournal));
  const SwapRecovery r = recoverSwap(data());
  EXPECT_TRUE(r.damaged) << r.text.toStdString();
  EXPECT_FALSE(QFileInfo(data() + kSwapJournal).isSymLink());
  EXPECT_EQ(test::readFile(outside + "Journal"), journal);
  EXPECT_EQ(test::readFile(outside + "Wichtig.txt"), "fremd");
  EXPECT_EQ(live(), newSet());
}

// ---- the order of writes that makes a power cut safe (src/core/README.md): read back from the
// recorded calls.

qsizetype indexOf(const std::vector<Call>& c, const std::function<bool(const Call&)>& match, qsizetype from = 0) {
  for (qsizetype i = from; i < qsizetype(c.size()); ++i)
    if (match(c[size_t(i)])) return i;
  return -1;
}
qsizetype lastOf(const std::vector<Call>& c, const std::function<bool(const Call&)>& match) {
  for (qsizetype i = qsizetype(c.size()) - 1; i >= 0; --i)
    if (match(c[size_t(i)])) return i;
  return -1;
}

TEST_F(Swap, EveryNewByteIsSyncedBeforeTheDoneMarkAndTheUndoneMarkBeforeAnyRemoval) {
  const std::string dir = QFileInfo(data()).canonicalFilePath().toStdString(), journal = dir + "/" + kSwapJournal;
  const auto removal = [&](const Call& c) {
    return (c.op == "unlink" || c.op == "rmdir") && c.path.rfind(dir, 0) == 0 &&
           c.path.find(".swap-journal.") == std::string::npos;
  };
  const auto synced = [&](const std::vector<Call>& c, const std::string& path, qsizetype before) {
    const qsizetype at = indexOf(c, [&](const Call& x) { return x.op == "fsync" && x.path == path; });
    return at >= 0 && at < before;
  };
  const auto syncedAfter = [&](const std::vector<Call>& c, const std::string& path, qsizetype after, qsizetype before) {
    // The journal's own descriptor still carries the temporary name it was written under.
    const qsizetype at = indexOf(
        c, [&](const Call& x) { return x.op == "fsync" && (x.path == path || x.path.rfind(path + ".", 0) == 0); },
        after);
    return at > after && at < before;
  };
  {
    SCOPED_TRACE("a swap through");
    calls().clear();
    recording() = true;
    ASSERT_TRUE(swapFiles(data(), plan).ok);
    recording() = false;
    const std::vector<Call> c = calls();
    const qsizetype journalMade = indexOf(c, [&](const Call& x) { return x.op == "link" && x.to == journal; });
    const qsizetype firstRename = indexOf(c, [&](const Call& x) { return x.op == "rename"; });
    const qsizetype lastRename =
        lastOf(c, [&](const Call& x) { return x.op == "rename" && x.to.find("Vor_Einlesen") == std::string::npos; });
    const qsizetype done = indexOf(c, [&](const Call& x) { return x.op == "mark" && x.to == "D"; });
    const qsizetype firstRemoval = indexOf(c, removal);
    ASSERT_TRUE(journalMade >= 0 && firstRename > journalMade && done > lastRename && firstRemoval > done);
    for (const char* name : {"ETAT1.DBF", "ETAT2.DBF", "QXuser.INI", "INV_ART.DBF"})
      EXPECT_TRUE(synced(c, dir + "/.swap-t-1/" + name, journalMade)) << name;
    EXPECT_TRUE(synced(c, dir + "/.swap-t-1", journalMade));
    EXPECT_TRUE(syncedAfter(c, dir, journalMade, firstRename)) << "the journal's name lasts before a file moves";
    EXPECT_TRUE(syncedAfter(c, dir, lastRename, done));
    EXPECT_TRUE(syncedAfter(c, dir + "/.swap-t-1.alt", lastRename, done));
    EXPECT_TRUE(syncedAfter(c, journal, done, firstRemoval)) << "the done mark lasts before anything goes";
    EXPECT_EQ(c.back().op, "fsync");  // the journal's removal, synced
  }
  {
    SCOPED_TRACE("a swap that fails and is undone");
    QDir().mkpath(data() + ".swap-t-1");
    for (const auto& [name, bytes] : newSet().toStdMap()) test::writeFile(data() + ".swap-t-1/" + name, bytes);
    plan.beforePlacing = [](const QString& target) { return target != "INV_ART.DBF"; };
    const Files before = live();
    calls().clear();
    recording() = true;
    ASSERT_FALSE(swapFiles(data(), plan).ok);
    recording() = false;
    EXPECT_EQ(live(), before);
    const std::vector<Call> c = calls();
    const qsizetype lastRename = lastOf(c, [&](const Call& x) { return x.op == "rename"; });
    const qsizetype undone = indexOf(c, [&](const Call& x) { return x.op == "mark" && x.to == "U"; });
    const qsizetype firstRemoval = indexOf(c, removal);
    ASSERT_TRUE(undone > lastRename && firstRemoval > undone);
    EXPECT_TRUE(syncedAfter(c, dir, lastRename, undone));
    EXPECT_TRUE(syncedAfter(c, dir + "/.swap-t-1", lastRename, undone));
    EXPECT_TRUE(syncedAfter(c, journal, undone, firstRemoval)) << "the undone mark lasts before anything goes";
  }
}

// When the old files cannot become the kept copy, the box names the true reason (the system's)
// and the folder they stay in, which holds them; the new set is in place all the same.
TEST_F(Swap, TheBoxSaysWhyTheOldFilesStayedAndWhere) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* reason;
  };
  const Case cases[] = {
      {"a file at the kept copy's name", [&] { test::writeFile(data() + "Vor_Einlesen", "eine Datei"); },
       "Vor_Einlesen lässt sich nicht anlegen (an seinem Platz liegt eine Datei)"},
      {"the kept copy's folder refused", [] { fileSystem().refuseMkdirOf = "/Vor_Einlesen"; },
       "Vor_Einlesen lässt sich nicht anlegen (Keine Berechtigung)"},
      {"the journal takes no note", [] { fileSystem().refuseNotes = true; },
       "lässt sich in der Datei .swap-journal nicht vermerken (Ein-/Ausgabefehler)"},
      {"one old file refused on its way", [] { fileSystem().refuseRenameTo = "/Vor_Einlesen/ETAT1.DBF"; },
       "Die Datei ETAT1.DBF lässt sich nicht in den Ordner"},
  };
  test::copyTree(data(), copy("pristine"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::copyTree(copy("pristine"), data());
    QFile::remove(data() + "Vor_Einlesen");
    QDir(data() + "Vor_Einlesen").removeRecursively();
    c.arrange();
    const SwapOutcome out = swapFiles(data(), plan);
    fileSystem() = {};
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(live(), newSet());
    EXPECT_TRUE(out.error.contains(c.reason)) << out.error.toStdString();
    EXPECT_EQ(out.error.contains("nicht anlegen"), QString(c.reason).contains("nicht anlegen"))
        << out.error.toStdString();
    EXPECT_EQ(out.keptIn, QDir::toNativeSeparators(data() + ".swap-t-1.alt/"));
    EXPECT_TRUE(out.error.contains(out.keptIn)) << out.error.toStdString();
    // What the box says is where: each old file in the named folder or in the kept copy.
    Files kept = test::liveFiles(data() + ".swap-t-1.alt/");
    const Files inKeep =
        QFileInfo(data() + "Vor_Einlesen").isDir() ? test::liveFiles(data() + "Vor_Einlesen/") : Files();
    for (const auto& [name, bytes] : inKeep.toStdMap()) kept.insert(name, bytes);
    EXPECT_EQ(kept, oldSet());
    EXPECT_FALSE(recoverSwap(data()).found);
  }
}

// A job on a FAT stick killed between the claim of the journal's name and the rename of its
// journal over it leaves an empty claim. The next start drops it, whatever older safety folders
// hold, names those (they stay as they are), and the next job runs.
TEST_F(Swap, AnEmptyClaimIsDroppedBesideAnOlderSafetyFolder) {
  fileSystem().hardLinks = fileSystem().renameNoReplace = false;
  fileSystem().refuseGrowing = true;
  const QString older = ".swap-einlesen-AAAAAA.alt/";
  QDir().mkpath(data() + older);
  test::writeFile(data() + older + "ETAT1.DBF", "älter");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    callHook() = [](const char* op, const std::string& path) {
      if (std::string(op) == "rename" && endsWith(path, "/.swap-journal")) ::kill(::getpid(), SIGKILL);
    };
    static_cast<void>(swapFiles(data(), plan));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(QFileInfo(data() + kSwapJournal).size(), 0);

  const SwapRecovery r = recoverSwap(data());
  EXPECT_TRUE(r.ok) << r.text.toStdString();
  EXPECT_TRUE(r.text.contains(QDir::toNativeSeparators(data() + older.chopped(1)))) << r.text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(data() + kSwapJournal));
  EXPECT_EQ(test::readFile(data() + older + "ETAT1.DBF"), "älter");
  EXPECT_EQ(live(), oldSet());
  const SwapRecovery again = recoverSwap(data());
  EXPECT_FALSE(again.found);
  EXPECT_TRUE(again.text.isEmpty()) << again.text.toStdString();

  const SwapOutcome out = swapFiles(data(), plan);
  fileSystem() = {};
  EXPECT_TRUE(out.ok && out.error.isEmpty()) << out.error.toStdString();
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
}

// A claim someone holds for a moment (a start that looks at it before dropping it) is waited for:
// the job neither takes it for another job nor reports an I/O error.
TEST_F(Swap, ABusyClaimIsWaitedFor) {
  fileSystem().hardLinks = fileSystem().renameNoReplace = false;
  const QByteArray name = QFile::encodeName(data() + kSwapJournal);
  const int claim = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(claim, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_start = off_t(1) << 48;
  fl.l_len = 1;
  ASSERT_EQ(::fcntl(claim, F_OFD_SETLK, &fl), 0);
  std::thread start([&] {
    QThread::msleep(300);
    ::unlink(name.constData());
    ::close(claim);
  });
  const SwapOutcome out = swapFiles(data(), plan);
  start.join();
  fileSystem() = {};
  EXPECT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());
}

// Jobs racing starts: every job runs through, none is refused for a claim a start looks at.
void racingJobsAndStarts(const QString& dir, int jobs) {
  QDir(dir + ".swap-t-1").removeRecursively();  // the fixture's staging folder, not used here
  std::atomic<bool> stop{false};
  std::thread starts([&] {
    while (!stop) static_cast<void>(recoverSwap(dir));
  });
  for (int n = 0; n < jobs; ++n) {
    SwapStaging stage(dir, "einlesen");
    if (!stage.ok()) {  // no ASSERT: the starts' thread is still to be joined
      ADD_FAILURE() << n << ": no staging folder";
      break;
    }
    test::writeFile(stage.path() + "ETAT1.DBF", QByteArray::number(n));
    SwapPlan p;
    p.job = "Das Einlesen";
    p.staging = stage.relative();
    p.safety = stage.safety();
    p.keepAs = "Vor_Einlesen";
    p.files = {{"ETAT1.DBF", stage.relative() + "ETAT1.DBF"}};
    stage.handOver();
    const SwapOutcome out = swapFiles(dir, p);
    EXPECT_TRUE(out.ok && out.error.isEmpty()) << n << ": " << out.error.toStdString();
    EXPECT_EQ(test::readFile(dir + "ETAT1.DBF"), QByteArray::number(n));
  }
  stop = true;
  starts.join();
  EXPECT_FALSE(recoverSwap(dir).found);
  EXPECT_EQ(test::hiddenEntries(dir), QStringList());
}

TEST_F(Swap, JobsRacingStartsOnAStickRunThrough) {
  fileSystem().hardLinks = fileSystem().renameNoReplace = false;
  fileSystem().refuseGrowing = true;
  racingJobsAndStarts(data(), 40);
  fileSystem() = {};
}

// The same on a real FAT32 stick through the FUSE driver (where this machine can mount one): the
// old files reach the kept copy, and a kill at every step of the job (and at every step of the
// recovery of some of those cuts) ends in one whole set.
class FatSwap : public Swap {
 protected:
  void SetUp() override {
    test::copyTree(data(), copy("start"));
    QDir(data()).removeRecursively();  // the driver mounts on an empty folder only
    stick = std::make_unique<test::StickMount>(test::kFat32Stick, m_dir.path() + "/stick.img", data());
    if (!stick->ok()) GTEST_SKIP() << stick->why();
    test::copyTree(copy("start"), data());
  }
  bool onFuse() const { return stick->mounted(); }
  void TearDown() override {
    setSwapStepHook({});
    if (stick && stick->ok()) {
      EXPECT_TRUE(onFuse()) << "the stick went from under the test";
    }
    stick.reset();
  }
  std::unique_ptr<test::StickMount> stick;
};

TEST_F(FatSwap, TheOldFilesReachTheKeptCopy) {
  const SwapOutcome out = swapFiles(data(), plan);
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
  EXPECT_EQ(live(), newSet());
  EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
  EXPECT_EQ(test::hiddenEntries(data()), QStringList());
  EXPECT_FALSE(recoverSwap(data()).found);
}

TEST_F(FatSwap, EveryCutEndsInOneSet) {
  int steps = 0;
  {  // The job's steps, counted on the local disk.
    test::copyTree(copy("start"), copy("probe"));
    setSwapStepHook([&](int s) { steps = s + 1; });
    ASSERT_TRUE(swapFiles(copy("probe"), plan).ok);
    setSwapStepHook({});
  }
  // Each cut of the job; a spread of them (and the last few: the done mark, the kept copy and the
  // tidying) has its recovery killed at every step as well, so that the FUSE round stays short.
  test::copyTree(data(), copy("pristine"));
  bool finished = false;
  for (int step = 1; step < steps; ++step) {
    SCOPED_TRACE(QString("swap killed at step %1").arg(step).toStdString());
    test::copyTree(copy("pristine"), data());
    ASSERT_TRUE(test::killedAtStep(step, [&] { static_cast<void>(swapFiles(data(), plan)); }));
    if (step % 6 == 1 || step >= steps - 4) {
      test::copyTree(data(), copy("cut"));
      test::killTheRecoveryAtEveryStep(data(), copy("cut"), {oldSet(), newSet()});
    }
    const SwapRecovery r = recoverSwap(data());
    EXPECT_TRUE(r.ok) << r.text.toStdString();
    const Files now = live();
    ASSERT_TRUE(now == oldSet() || now == newSet()) << "a mix of the old and the new files";
    EXPECT_FALSE(finished && now == oldSet()) << "undone after a step that was finished";
    finished = now == newSet();
    if (finished) {
      EXPECT_EQ(test::liveFiles(data() + "Vor_Einlesen/"), oldSet());
    }
    EXPECT_EQ(test::hiddenEntries(data()), QStringList());
    EXPECT_FALSE(recoverSwap(data()).found);
  }
  EXPECT_TRUE(finished);
}

}  // namespace
