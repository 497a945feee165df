/*
 * Collects what the error reports print: operating system, processor and memory from Qt's system
 * information, /proc and sysconf, and the program's names and paths from the global store;
 * memoryText and splitDataPath shape values for printing.
 */
#include "core/programfacts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <unistd.h>

#include "core/globalstore.h"

namespace vz {
namespace {

// A "Name:   1234 kB" line of /proc/meminfo in bytes; 0 when missing.
quint64 meminfoBytes(const QByteArray& meminfo, const QByteArray& name) {
  // Only a line whose name is followed directly by ":" counts: "MemTotal:  16314372 kB" gives
  // 16314372 × 1024 bytes; a value that is no number gives 0.
  for (const QByteArray& line : meminfo.split('\n')) {
    if (!line.startsWith(name + ':')) continue;
    const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
    return parts.isEmpty() ? 0 : parts.first().toULongLong() * 1024;
  }
  return 0;
}

QString processorText() {
  QString text = QSysInfo::currentCpuArchitecture();
  QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
  if (cpuinfo.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : cpuinfo.readAll().split('\n')) {
      // "model name" on x86, "Model" or "cpu model" elsewhere.
      const QByteArray key = line.left(line.indexOf(':')).trimmed().toLower();
      if (!line.contains(':') || (key != "model name" && key != "cpu model" && key != "model")) continue;
      const QString model = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).simplified();
      // A value starting with a digit is passed over: a line such as "model : 158" also has the
      // key "model", and its number is no model name.
      if (!model.isEmpty() && !model.front().isDigit()) return text + QStringLiteral(", ") + model;
    }
  }
  return text;
}

}  // namespace

SystemFacts currentSystemFacts() {
  SystemFacts f;
  f.osName = QSysInfo::prettyProductName() + QStringLiteral(", Kernel ") + QSysInfo::kernelVersion();
  f.processor = processorText();
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (meminfo.open(QIODevice::ReadOnly)) {
    const QByteArray text = meminfo.readAll();
    f.memoryAvailable = meminfoBytes(text, "MemAvailable");
    f.memoryTotal = meminfoBytes(text, "MemTotal");
  }
  const long page = sysconf(_SC_PAGESIZE);
  // sysconf fills whatever /proc/meminfo did not give, whether the file could not be opened or its
  // line was missing.
  if (f.memoryTotal == 0 && page > 0) f.memoryTotal = quint64(sysconf(_SC_PHYS_PAGES)) * quint64(page);
  if (f.memoryAvailable == 0 && page > 0) f.memoryAvailable = quint64(sysconf(_SC_AVPHYS_PAGES)) * quint64(page);
  return f;
}

QString memoryText(const SystemFacts& facts) {
  constexpr quint64 kMb = 1048576;
  // Integer division to whole megabytes, then one added: 1048575 bytes and 0 bytes both show as 1
  // MB.
  return QString::number(facts.memoryAvailable / kMb + 1) + QStringLiteral(" MB / ") +
         QString::number(facts.memoryTotal / kMb + 1) + QStringLiteral(" MB");
}

ProgramFacts programFacts() {
  // The file that really runs, not the name the store keeps.
  QString exe = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                             : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // The link target is a full path; this keeps its file name alone.
  exe = QFileInfo(exe).fileName();
  if (exe.isEmpty()) exe = globalText("QXEXE").trimmed();
  return {globalText("QXPRGNAME"), globalText("QXVERSION"), globalText("ERSTELLUNGSDATUM"), exe,
          globalText("CPRGPFAD"),  globalText("CDATPFAD")};
}

std::pair<QString, QString> splitDataPath(const QString& path) {
  // The third argument cuts a longer path; a 10-character path gives a first line with 70 blanks
  // after it and a second line of 80 blanks.
  const QString padded = path.leftJustified(160, QLatin1Char(' '), true);
  return {padded.left(80), padded.mid(80)};
}

}  // namespace vz
