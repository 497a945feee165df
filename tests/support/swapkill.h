#pragma once

// A journalled swap (core/fileswap.h) cut off at each of its steps: a child process runs the job,
// stops at the step, says so and is killed (SIGKILL, no clean-up); then the start's recovery runs.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QThread>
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
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + path.mid(from.size());
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
  }
}

// In the child: stops at the step VZ_SWAP_STEP names, says "stopped" and waits to be killed.
inline void stopAtTheStepOfTheEnvironment() {
  const int stopAt = qEnvironmentVariableIntValue("VZ_SWAP_STEP");
  setSwapStepHook([stopAt](int step) {
    if (step != stopAt) return;
    std::fputs("stopped\n", stdout);
    std::fflush(stdout);
    for (;;) QThread::sleep(1);  // until the parent kills us
  });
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
  }
  EXPECT_TRUE(finished);
  QDir(pristine).removeRecursively();
}

}  // namespace vz::test
