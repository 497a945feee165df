#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vz::test {

// Path of a file in tests/fixtures.
QString fixture(const QString& name);
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Copies a fixture into dir (under its own file name or another name) and returns the new path.
QString copyFixture(const QString& name, const QTemporaryDir& dir, const QString& as = {});

// The numbers a table file's header holds: records (bytes 4-7), header and record length.
struct DbfHeader {
  quint32 recordCount = 0;
  int headerLength = 0;
  int recordLength = 0;
};
DbfHeader dbfHeader(const QByteArray& file);
// Writes a record count into a table file's header bytes.
void setDbfRecordCount(QByteArray& file, quint32 count);

// Runs this test program again as a child that runs only the test `test` ("Suite.Name"), with
// the variables of `environment` added to this process's; its output and errors come merged.
std::unique_ptr<QProcess> startChildTest(const QString& test, const QList<QPair<QString, QString>>& environment);
// Reads the child's output until it holds `text`; false, with a test failure that shows what the
// child said, when the child ends or timeoutMs passes first. The deadline is generous: a busy
// machine and the sanitizer build start children slowly, and a passing test never waits it out.
bool waitForOutput(QProcess& child, const QByteArray& text, int timeoutMs = 120000);
// In a child: returns when the parent closes the child's input, kills it or ends itself.
void waitForParent();

// An outside program's run: ok when it started, ended within its time and exited with 0 (a
// failure's error output is also logged as a warning).
struct ProgramRun {
  bool ok = false;
  QByteArray output;
  QByteArray errors;
};
ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                      const QByteArray& input = {});
// The Debian python with openpyxl (empty when there is none), and a spreadsheet read with it:
// "sheets" (names), "freeze" (cell), "bold" (header row), "widths" (per column) and "rows" (every
// cell as [type, value, number format]).
QString pythonWithOpenpyxl();
QJsonObject readSpreadsheet(const QString& path);

// While it lives, the C library of this process writes and reads numbers and times as Qt leaves
// it on a German desktop (de_DE.UTF-8: "25,17"); active() is false when the system lacks the
// locale. The previous setting comes back at the end.
class GermanCLocale {
 public:
  GermanCLocale();
  ~GermanCLocale();
  GermanCLocale(const GermanCLocale&) = delete;
  GermanCLocale& operator=(const GermanCLocale&) = delete;
  bool active() const { return m_active; }

 private:
  QByteArray m_numeric;
  QByteArray m_time;
  bool m_active = false;
};

// Whether perl runs with the module (e.g. "XBase", "XBase::Index") installed.
bool havePerlModule(const QString& module);

}  // namespace vz::test

namespace vz::test {

// A small directory whose disk can be made full. Where the test may mount (root), it is a tmpfs of
// a few pages that fill() packs to the last byte; elsewhere it is an ordinary temporary directory
// and fill() sets this process's file size limit to zero, so every write to a file fails as on a
// full disk (EFBIG instead of ENOSPC). release() gives the space back; the destructor unmounts.
class FullDisk {
 public:
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool valid() const { return m_dir.isValid(); }
  QString path() const { return m_dir.path(); }
  QString filePath(const QString& name) const { return m_dir.filePath(name); }
  bool mounted() const { return m_mounted; }
  void fill();
  void release();

 private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
  bool m_limited = false;
};

// While it lives every write of this process to a file fails (EFBIG, as on a full disk), also
// a write over bytes a file already has: the file size limit is 0. Locks still work.
class WritesRefused {
 public:
  WritesRefused();
  ~WritesRefused();
  WritesRefused(const WritesRefused&) = delete;
  WritesRefused& operator=(const WritesRefused&) = delete;
};

// A folder in which nothing can be created or changed. As root, whom file rights do not stop, it
// is a read-only file system of its own (EROFS); elsewhere its rights allow no writing (EACCES).
// refuses() is false when neither could be had.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder();
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // The folder's path, ending with "/".
  QString path() const { return m_dir.path() + QStringLiteral("/"); }
  bool refuses() const;

 private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
};

}  // namespace vz::test
