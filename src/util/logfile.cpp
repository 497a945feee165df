/*
 * Writes a text log beside the program or in a shared log directory. The constructor fixes the
 * file name, keeps or backs up an existing file, and records whether the file could be opened.
 * Each write opens the file anew in append mode. debugMsg falls back to the debug output when the
 * file could not be opened, and dumpError appends a labelled block of error fields with CRLF line
 * ends.
 */
#include "util/logfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTime>
#include <QtDebug>

#include "platform/base/codepage.h"
#include "platform/base/date.h"
#include "platform/base/paths.h"
#include "util/hexdump.h"

namespace vz {
namespace {

// Guards the log directory, which setLogDirectory may change while constructors read it. An empty
// value means the program's own directory.
QMutex g_settingMutex;
QString g_logDirectory;

QString programFile() {
  // Without an application object, the path of the running executable is read from /proc/self/exe.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Replaces the extension of the file name (the last component only) or appends one.
QString withExtension(const QString& path, const QString& ext) {
  const qsizetype nameStart = fileDirectory(path).size();
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only from the start of the last component. Both '/x/run' and '/x/run.txt' with
  // 'log' give '/x/run.log', and a dot in a directory name is ignored.
  return dot >= nameStart ? path.left(dot + 1) + ext : path + QLatin1Char('.') + ext;
}

QString logic(bool b) { return b ? QStringLiteral(".T.") : QStringLiteral(".F."); }

}  // namespace

QString LogFile::logDirectory() {
  QMutexLocker lock(&g_settingMutex);
  return g_logDirectory;
}

void LogFile::setLogDirectory(const QString& directory) {
  QMutexLocker lock(&g_settingMutex);
  g_logDirectory = directory;
}

LogFile::LogFile(const QString& fileName, bool inLogDirectory, bool append) : m_append(append) {
  const QString program = programFile();
  m_serverPath = fileDirectory(program);
  QString base = program;
  // A name containing a slash is used as given; a bare name is taken relative to the program's
  // directory.
  if (!fileName.isEmpty()) base = fileName.contains(QLatin1Char('/')) ? fileName : m_serverPath + fileName;

  if (inLogDirectory) {
    // Here only the base name of the chosen file is kept. It gets '.log' and goes into the log
    // directory, or into the program's directory when none is set.
    const QString dir = logDirectory().isEmpty() ? m_serverPath : checkPath(logDirectory());
    m_fileName = dir + fileBaseName(base) + QStringLiteral(".log");
  } else {
    m_fileName = withExtension(base, QStringLiteral("log"));
  }

  QFile log(m_fileName);
  bool ok = false;
  // Appending to an existing file only checks that it opens, and nothing is truncated.
  if (log.exists() && m_append) {
    ok = log.open(QIODevice::ReadWrite);
  } else {
    if (log.exists()) {
      if (m_backupName.isEmpty()) m_backupName = withExtension(m_fileName, QStringLiteral("bak"));
      // The old backup is removed first because QFile::copy does not overwrite an existing target.
      // The current log then becomes the backup before it is truncated.
      QFile::remove(m_backupName);
      QFile::copy(m_fileName, m_backupName);
    }
    ok = log.open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
  // This flag decides once, for every later debugMsg, whether messages go to the file or to the
  // debug output.
  m_log2File = ok;
}

QString LogFile::logPath() const {
  const qsizetype slash = m_fileName.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? m_fileName : m_fileName.left(slash);
}

bool LogFile::write(const QByteArray& bytes) {
  QFile f(m_fileName);
  // Because the file is opened on each call, a failed open or a short write affects only this
  // call, which returns false.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  return f.write(bytes) == bytes.size();
}

bool LogFile::debugMsg(const QString& message) {
  if (m_log2File) return write(encode(CodePage::Ansi, message) + "\r\n");
  qDebug().noquote() << message;
  // On the debug output, success means only that the message was not empty.
  return !message.isEmpty();
}

LogFile& LogFile::dumpError(const ErrorInfo& e, const QString& stackText) {
  QStringList lines;
  lines << QStringLiteral("***********************ERROR********************************")
        << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))
        << dtoc(Date::today()) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))
        << QStringLiteral(" ") << QStringLiteral("Error Object created:") << QStringLiteral("--------------------")
        << QStringLiteral("SubSystem       :") + e.subSystem
        << QStringLiteral("SubCode         :") + QString::number(e.subCode)
        << QStringLiteral("GenCode         :") + genCodeText(e.genCode);
  // Stack lines are copied until the first empty one, with a trailing carriage return cut off.
  const QStringList stack = stackText.split(QLatin1Char('\n'));
  if (!stackText.isEmpty()) {
    for (qsizetype i = 0; i < stack.size(); ++i) {
      QString entry = stack[i];
      if (entry.endsWith(QLatin1Char('\r'))) entry.chop(1);
      if (entry.isEmpty()) break;
      lines << (i == 0 ? QStringLiteral("Stack           :") : QStringLiteral("                :")) +
                   QLatin1Char('\'') + entry + QLatin1Char('\'');
    }
  }
  // For sub-code 5333, the codes, flags and info are shown in hexadecimal through hexDumpValue,
  // and the address is always 00000000. Otherwise they are shown as plain numbers and text.
  if (e.subCode == 5333) {
    lines << QStringLiteral("ExceptionCode   :") + hexDumpValue(e.osCode)
          << QStringLiteral("ExceptionFlags  :") + hexDumpValue(e.argType)
          << QStringLiteral("ExceptionAddress:") + hexDumpValue(0)
          << QStringLiteral("ParamNumber     :") + QString::number(e.argNum)
          << QStringLiteral("ExceptionInfo   :") + hexDumpValue(e.funcSym);
  } else {
    lines << QStringLiteral("OsCode          :") + QString::number(e.osCode)
          << QStringLiteral("ArgType         :") + QString::number(e.argType)
          << QStringLiteral("FuncPtr         :") + QStringLiteral("0")
          << QStringLiteral("ArgNum          :") + QString::number(e.argNum)
          << QStringLiteral("FuncSym         :") + e.funcSym;
  }
  lines << QStringLiteral("Severity        :") + QString::number(e.severity)
        << QStringLiteral("CanDefault      :") + logic(e.canDefault)
        << QStringLiteral("CanRetry        :") + logic(e.canRetry)
        << QStringLiteral("CanSubstitute   :") + logic(e.canSubstitute)
        << QStringLiteral("Operation       :") + e.operation << QStringLiteral("Description     :") + e.description
        << QStringLiteral("FileName        :") + e.fileName << QStringLiteral("Tries           :0")
        << QStringLiteral("FileHandle      :0") << QStringLiteral("SubCodeText     :") + e.subCodeText
        << QStringLiteral("Arg             :") + e.arg
        << QStringLiteral("ArgTypeReq      :") + QString::number(e.argTypeReq) << QStringLiteral("MaxSize         :0")
        << QStringLiteral("SubstituteType  :") + QString::number(e.substituteType)
        << QStringLiteral("CallFuncSym     :") << QStringLiteral("--------------------");
  // The whole block is encoded to the Ansi code page and appended in one write. *this is returned
  // so calls can be chained.
  write(encode(CodePage::Ansi, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  return *this;
}

}  // namespace vz
