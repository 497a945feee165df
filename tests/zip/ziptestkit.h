/*
 * Shared helpers for the zip tests: running the external zip and unzip programs, listing the files
 * below a directory, and an owner that records every event UtlZipFile sends it. haveInfoZip lets a
 * test check both tools run before relying on them.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

#include "zip/utlzipfile.h"

namespace vz::test {

// Runs Info-ZIP's zip or unzip in `dir`; false when it is missing or fails.
inline bool infoZip(const QString& program, const QString& dir, const QStringList& args, QByteArray* out = nullptr,
                    const QByteArray& input = {}) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(program, args);
  // Gives up if the program has not started within 10 seconds.
  if (!p.waitForStarted(10000)) return false;
  if (!input.isEmpty()) p.write(input);
  // Closing the write channel, with or without input, lets a program reading standard input see
  // its end instead of waiting.
  p.closeWriteChannel();
  // Success needs a finish within 60 seconds, a normal exit and exit code 0.
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  // Output is all standard output followed by all standard error, not interleaved.
  if (out) *out = p.readAllStandardOutput() + p.readAllStandardError();
  return ok;
}

inline bool haveInfoZip() {
  return infoZip(QStringLiteral("zip"), QDir::tempPath(), {QStringLiteral("-v")}) &&
         infoZip(QStringLiteral("unzip"), QDir::tempPath(), {QStringLiteral("-v")});
}

inline QStringList filesBelow(const QString& dir) {
  QStringList out;
  // Hidden files count too, and paths come back relative to dir and sorted so lists compare
  // regardless of traversal order.
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

// An owner that records what it hears.
struct RecordingOwner : UtlZipEvents {
  struct Progress {
    ZipAction action;
    QString text;
    int64_t number;
  };
  std::vector<Progress> progress;
  QStringList messages;
  std::vector<int> codes;
  int dirUpdates = 0;
  // Returned unchanged for every progress event, so a test sets it to choose the answer.
  Value progressAnswer;
  Value onUtlZipProgress(ZipAction a, const QString& t, int64_t n) override {
    progress.push_back({a, t, n});
    return progressAnswer;
  }
  Value onUtlZipMessage(int code, const QString& text) override {
    codes.push_back(code);
    messages << text;
    // Messages always get an empty answer.
    return {};
  }
  void onUtlZipDirUpdate() override { ++dirUpdates; }
};

}  // namespace vz::test
