#pragma once

// A journalled swap (core/fileswap.h) cut off at each of its steps: a child process runs the job,
// stops at the step, says so and is killed (SIGKILL, no clean-up); then the start's recovery runs,
// itself killed at each of its steps (in a forked copy of this process) before two more starts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "core/fileswap.h"
#include "core/sidefiles.h"
#include "support/testsupport.h"

namespace vz::test {

// The files of a data directory as the program works with them (folders and the program's side
// files aside).
inline QMap<QString, QByteArray> liveFiles(const QString& dir) {
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
    if (!isSideFile(name)) files.insert(name, readFile(dir + name));
  return files;
}

// Hidden entries of the data directory (a journal, staging or safety folders left behind).
inline QStringList hiddenEntries(const QString& dir) {
  QStringList out;
  for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    if (name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1String(".lck")) &&
        name != QLatin1String(kLogOnLockFile))
      out << name;
  return out;
}

inline void copyTree(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDir().mkpath(to);
  // Empty folders too: a job's folder emptied by its renames is part of the state a cut leaves.
  QDirIterator dirs(from, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (dirs.hasNext()) QDir().mkpath(to + dirs.next().mid(from.size()));
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + path.mid(from.size());
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
  }
}

// In the child: stops at the step VZ_SWAP_STEP names, says "stopped" and waits to be killed, or,
// when VZ_SWAP_RESUME names a file, until that file exists and then goes on.
inline void stopAtTheStepOfTheEnvironment() {
  const int stopAt = qEnvironmentVariableIntValue("VZ_SWAP_STEP");
  const QString resume = qEnvironmentVariable("VZ_SWAP_RESUME");
  setSwapStepHook([stopAt, resume](int step) {
    if (step != stopAt) return;
    std::fputs("stopped\n", stdout);
    std::fflush(stdout);
    while (resume.isEmpty() || !QFileInfo::exists(resume)) QThread::msleep(20);
  });
}

// Runs `work` in a forked copy of this process that kills itself (SIGKILL) at the swap step
// `stopAt`; true when it was killed there, false when the work ran through first.
inline bool killedAtStep(int stopAt, const std::function<void()>& work) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    setSwapStepHook([stopAt](int step) {
      if (step == stopAt) ::kill(::getpid(), SIGKILL);
    });
    work();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The state a cut left (a copy in `cut`) met by a start whose recovery is killed at each of its
// steps, then by two more starts: every time the files end as the uncut recovery leaves them
// (the old or the new set), nothing hidden is left and the last start finds nothing to do.
inline void killTheRecoveryAtEveryStep(const QString& dataDir, const QString& cut,
                                       const QList<QMap<QString, QByteArray>>& sets) {
  copyTree(cut, dataDir);
  static_cast<void>(recoverSwap(dataDir));
  const QMap<QString, QByteArray> expected = liveFiles(dataDir);
  ASSERT_TRUE(sets.contains(expected)) << "a mix of the old and the new files";
  for (int step = 0; step < 1000; ++step) {
    SCOPED_TRACE(QStringLiteral("recovery killed at step %1").arg(step).toStdString());
    copyTree(cut, dataDir);
    const bool killed = killedAtStep(step, [&] { static_cast<void>(recoverSwap(dataDir)); });
    const SwapRecovery again = recoverSwap(dataDir);
    EXPECT_TRUE(again.ok) << again.text.toStdString();
    EXPECT_FALSE(recoverSwap(dataDir).found);
    ASSERT_EQ(liveFiles(dataDir), expected);
    EXPECT_EQ(hiddenEntries(dataDir), QStringList());
    if (!killed) return;
  }
  ADD_FAILURE() << "the recovery does not end";
}

// Whether the cut at `step` of `steps` also has its recovery killed at every step: all of them
// for a short job, else a spread of them and the last few (done mark and tidying), so that the
// count of processes stays small.
inline bool recoveryKilledAfter(int step, int steps) {
  const int stride = steps <= 24 ? 1 : steps / 4;
  return step > 0 && (step % stride == 0 || step >= steps - 3);
}

// `run` once in this process gives the number of steps and the new set of files; then for every
// step the data directory is put back as it was, the child test (which calls `run` after
// stopAtTheStepOfTheEnvironment) is killed at that step and the recovery of the next start runs.
// Afterwards the files are the old set or the new one, never a mix, and nothing hidden is left;
// once a cut-off run has been finished, every later step finishes too. `check` looks at what the
// user sees (true: the new set is expected).
inline void killAtEveryStep(const QString& dataDir, const std::function<bool()>& run, const QString& childTest,
                            QList<QPair<QString, QString>> environment, const std::function<void(bool)>& check) {
  const QString pristine = QDir::cleanPath(dataDir) + QStringLiteral(".pristine/");  // beside, unique
  copyTree(dataDir, pristine);
  const QMap<QString, QByteArray> before = liveFiles(dataDir);
  int steps = 0;
  setSwapStepHook([&steps](int step) { steps = step + 1; });
  const bool ran = run();
  setSwapStepHook({});
  ASSERT_TRUE(ran);
  const QMap<QString, QByteArray> after = liveFiles(dataDir);
  ASSERT_NE(before, after);
  ASSERT_GT(steps, 4);
  const QString cut = QDir::cleanPath(dataDir) + QStringLiteral(".cut/");

  bool finished = false;
  environment << qMakePair(QStringLiteral("VZ_SWAP_STEP"), QString());
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(step);
    copyTree(pristine, dataDir);
    environment.last().second = QString::number(step);
    auto child = startChildTest(childTest, environment);
    ASSERT_TRUE(waitForOutput(*child, "stopped", 60000));
    child->kill();
    child->waitForFinished(30000);
    if (recoveryKilledAfter(step, steps)) {
      copyTree(dataDir, cut);
      killTheRecoveryAtEveryStep(dataDir, cut, {before, after});
      copyTree(cut, dataDir);
    }

    const SwapRecovery r = recoverSwap(dataDir);
    EXPECT_EQ(r.found, step > 0);  // step 0 comes before the journal
    EXPECT_TRUE(r.ok) << r.text.toStdString();
    const QMap<QString, QByteArray> now = liveFiles(dataDir);
    ASSERT_TRUE(now == before || now == after) << "a mix of the old and the new files";
    EXPECT_FALSE(finished && now == before) << "undone after a step that was finished";
    finished = now == after;
    if (step > 0) {
      EXPECT_EQ(hiddenEntries(dataDir), QStringList());
      EXPECT_TRUE(r.text.contains(finished ? QStringLiteral("abgeschlossen") : QStringLiteral("rückgängig")))
          << r.text.toStdString();
    }
    check(finished);
    EXPECT_FALSE(recoverSwap(dataDir).found);
  }
  EXPECT_TRUE(finished);
  QDir(pristine).removeRecursively();
  QDir(cut).removeRecursively();
}

}  // namespace vz::test
