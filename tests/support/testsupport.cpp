/*
 * Helpers that tests share: reading and writing files and fixtures, reading and patching the
 * header numbers of a table file, running this test program again as a child limited to one test,
 * and running outside programs such as python and perl. Spreadsheets are read by handing an
 * embedded python script to the first python that can import openpyxl, and its JSON output is
 * parsed. The classes at the end change process-wide state while they live (C locale, file size
 * limit, mounts, folder rights) and put it back in their destructors, so each must end before a
 * later test relies on the normal state.
 */
#include "support/testsupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <clocale>
#include <csignal>
#include <stdexcept>

namespace vz::test {

// VZ_FIXTURES must be a string literal macro, since it is pasted into QStringLiteral. The name is
// appended as given, with no check that the file exists.
QString fixture(const QString& name) { return QStringLiteral(VZ_FIXTURES "/") + name; }

QByteArray readFile(const QString& path) {
  QFile f(path);
  // Throws rather than returning an empty array, so a missing file cannot pass for an empty one.
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A short write counts as a failure, just as a failed open does.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

QString copyFixture(const QString& name, const QTemporaryDir& dir, const QString& as) {
  const QString target = dir.filePath(as.isEmpty() ? QFileInfo(name).fileName() : as);
  // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
  QFile::remove(target);
  if (!QFile::copy(fixture(name), target)) throw std::runtime_error("cannot copy fixture " + name.toStdString());
  // The copy gets owner read and write plus group read, whatever rights the fixture had, so a test
  // can change it.
  QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  return target;
}

DbfHeader dbfHeader(const QByteArray& file) {
  // Fewer than 32 bytes is refused, although only bytes 4 to 11 are read.
  if (file.size() < 32) throw std::runtime_error("short table file");
  const auto* p = reinterpret_cast<const unsigned char*>(file.constData());
  DbfHeader h;
  // Little-endian. For example, bytes 10 27 00 00 give 0x2710 = 10000. The top byte is widened to
  // quint32 before the shift by 24, so a value of 0x80 or more does not land in an int's sign bit.
  h.recordCount = p[4] | (p[5] << 8) | (p[6] << 16) | (quint32(p[7]) << 24);
  h.headerLength = p[8] | (p[9] << 8);
  h.recordLength = p[10] | (p[11] << 8);
  return h;
}

void setDbfRecordCount(QByteArray& file, quint32 count) {
  // Writes the low byte first, so 10000 becomes 10 27 00 00 at bytes 4 to 7. The array must
  // already hold at least 8 bytes.
  for (int i = 0; i < 4; ++i) file[4 + i] = char((count >> (8 * i)) & 0xFF);
}

std::unique_ptr<QProcess> startChildTest(const QString& test, const QList<QPair<QString, QString>>& environment) {
  auto p = std::make_unique<QProcess>();
  // Starts from this process's whole environment. Listed variables replace any of the same name.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) env.insert(name, value);
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::MergedChannels);
  // The child is this same executable, and the gtest filter makes it run only the named test.
  p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
  // A failed start is only a nonfatal failure, and the process object is returned anyway.
  EXPECT_TRUE(p->waitForStarted(60000));
  return p;
}

bool waitForOutput(QProcess& child, const QByteArray& text, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  QByteArray seen;
  while (t.elapsed() < timeoutMs) {
    // Output is collected across reads, so a marker split over two chunks is still found.
    seen += child.readAll();
    if (seen.contains(text)) return true;
    // This is checked after reading, so text the child wrote just before it ended is still
    // searched before giving up.
    if (child.state() == QProcess::NotRunning) break;
    // Each wait is at most 50 ms, so the deadline is rechecked often.
    child.waitForReadyRead(50);
  }
  ADD_FAILURE() << "child did not say " << text.toStdString() << ": " << seen.toStdString();
  return false;
}

void waitForParent() {
  char c;
  // The read blocks until it returns 0 (end of input) or an error. Any bytes the parent sends are
  // discarded.
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
}

ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs, const QByteArray& input) {
  ProgramRun run;
  QProcess p;
  p.start(program, args);
  // On a failed start, ok stays false and both outputs stay empty.
  if (!p.waitForStarted(60000)) return run;
  if (!input.isEmpty()) p.write(input);
  // Closing the input gives the program end of input even when nothing was written, so it cannot
  // wait on stdin.
  p.closeWriteChannel();
  run.ok = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  run.output = p.readAllStandardOutput();
  run.errors = p.readAllStandardError();
  if (!run.ok) qWarning("%s failed: %s", qPrintable(program), run.errors.constData());
  return run;
}

namespace {
// The script reads only the first worksheet. Widths cover columns 1 to max_column, and `default`
// turns values that JSON lacks, such as dates, into isoformat strings.
const char* const kSpreadsheetReader = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows():
    rows.append([[c.data_type, c.value, c.number_format] for c in row])
print(json.dumps({"sheets": wb.sheetnames, "freeze": ws.freeze_panes,
                  "bold": [c.font.bold for c in ws[1]],
                  "widths": [ws.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width
                             for i in range(ws.max_column)],
                  "rows": rows}, default=lambda o: o.isoformat()))
)";
}  // namespace

// The static is filled once per process, so python is probed at most once however often this is
// called.
QString pythonWithOpenpyxl() {
  // The Debian python first: the one on the path may lack the distribution's modules.
  static const QString found = [] {
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty()) candidates << onPath;
    for (const QString& py : candidates)
      if (QFile::exists(py) && runProgram(py, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}).ok) return py;
    // An empty result means neither candidate could import openpyxl.
    return QString();
  }();
  return found;
}

QJsonObject readSpreadsheet(const QString& path) {
  const ProgramRun run =
      runProgram(pythonWithOpenpyxl(), {QStringLiteral("-c"), QString::fromLatin1(kSpreadsheetReader), path});
  EXPECT_TRUE(run.ok) << run.errors.toStdString();
  return QJsonDocument::fromJson(run.output).object();
}

GermanCLocale::GermanCLocale()
    : m_numeric(std::setlocale(LC_NUMERIC, nullptr)), m_time(std::setlocale(LC_TIME, nullptr)) {
  // Active only when both categories switched. If only LC_NUMERIC switched, it stays German until
  // the destructor restores it.
  m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && std::setlocale(LC_TIME, "de_DE.UTF-8");
}

GermanCLocale::~GermanCLocale() {
  std::setlocale(LC_NUMERIC, m_numeric.constData());
  std::setlocale(LC_TIME, m_time.constData());
}

bool havePerlModule(const QString& module) {
  // -M loads the module and -e1 runs an empty program, so the exit code is 0 only when the module
  // loads.
  return runProgram(QStringLiteral("perl"), {QStringLiteral("-M") + module, QStringLiteral("-e1")}, 20000).ok;
}

}  // namespace vz::test

namespace vz::test {

FullDisk::FullDisk() {
  if (!m_dir.isValid()) return;
  // Mounting needs privileges. On failure m_mounted stays false and fill() falls back to the file
  // size limit.
  m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      "size=64k,mode=0700") == 0;
}

FullDisk::~FullDisk() {
  release();
  // MNT_DETACH unmounts lazily, so it succeeds even while a file there is still open.
  if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void FullDisk::fill() {
  if (m_mounted) {
    const int fd = ::open(QFile::encodeName(m_dir.filePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    // 4 KiB blocks first, then single bytes to use up the remainder smaller than a block. Each
    // loop ends on the first write that returns 0 or fails.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
    return;
  }
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit drops. The hard limit stays, so release() can raise the soft limit again.
  limit.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  m_limited = true;
}

void FullDisk::release() {
  if (m_mounted) QFile::remove(m_dir.filePath(QStringLiteral(".filler")));
  if (m_limited) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The soft limit goes back to the hard limit, not to whatever value it had before fill().
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    m_limited = false;
  }
}

WritesRefused::WritesRefused() {
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = 0;
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

WritesRefused::~WritesRefused() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

ReadOnlyFolder::ReadOnlyFolder() {
  if (!m_dir.isValid()) return;
  const QByteArray dir = QFile::encodeName(m_dir.path());
  // Root ignores permission bits, so only a read-only mount stops it. Others get a folder the
  // owner may only read and enter.
  if (::geteuid() == 0)
    m_mounted = ::mount("tmpfs", dir.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=16k") == 0;
  else
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
}

ReadOnlyFolder::~ReadOnlyFolder() {
  // Write rights are restored so that QTemporaryDir, destroyed after this body, can remove the
  // folder.
  if (m_mounted)
    ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
  else
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool ReadOnlyFolder::refuses() const {
  const QByteArray probe = QFile::encodeName(m_dir.filePath(QStringLiteral(".probe")));
  // O_EXCL makes a leftover .probe count as refusal rather than success. Any failed open counts as
  // refusal.
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.constData());
  return false;
}

}  // namespace vz::test
