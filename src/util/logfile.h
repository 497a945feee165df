#pragma once

#include <QString>

#include "platform/base/error.h"

namespace vz {

// A text log for debug messages and error dumps (Windows-1252, CRLF). Nothing in the program
// creates one; it is there for diagnosis.
class LogFile {
 public:
  // fileName: a name without "/" lies in the program directory; none gives the program's own
  // path. The log is that name with the extension "log". inLogDirectory puts it into the
  // configured log directory instead. append false copies an existing log to the backup name
  // (extension "bak") and starts it anew.
  explicit LogFile(const QString& fileName = QString(), bool inLogDirectory = false, bool append = true);

  // Appends the message and a line end; false when nothing was written. Without a file the
  // message goes to the debug output (true for a non-empty message).
  bool debugMsg(const QString& message);
  // Appends the dump of an error record; the stack text (lines) is listed up to its first empty
  // line. Nothing is written when the log cannot be opened.
  LogFile& dumpError(const ErrorInfo& error, const QString& stackText = QString());

  const QString& fName() const { return m_fileName; }
  void setFName(const QString& name) { m_fileName = name; }
  const QString& backupName() const { return m_backupName; }
  void setBackupName(const QString& name) { m_backupName = name; }
  bool append() const { return m_append; }
  void setAppend(bool on) { m_append = on; }
  bool log2File() const { return m_log2File; }
  void setLog2File(bool on) { m_log2File = on; }
  // The program directory, with its trailing "/".
  const QString& serverPath() const { return m_serverPath; }
  // The log's directory without its trailing "/" (the whole name when it has none).
  QString logPath() const;

  // The log directory is a program setting; empty means the program directory.
  static QString logDirectory();
  static void setLogDirectory(const QString& directory);

 private:
  bool write(const QByteArray& bytes);

  QString m_fileName;
  QString m_backupName;
  QString m_serverPath;
  bool m_log2File = false;
  bool m_append = true;
};

}  // namespace vz
