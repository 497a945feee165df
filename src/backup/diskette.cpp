/*
 * Checks and writes diskettes, which here are folders. diskOk repeats a read check and, in write
 * mode, a check that writes a probe file, prompting in between. Diskette runs these checks when it
 * is built and then answers room, presence and copy questions for files named relative to the data
 * directory. chooseDiskFolder lets the user pick the folder of a numbered diskette.
 */
#include "backup/diskette.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "backup/drives.h"
#include "core/globalstore.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/gui/textbox.h"
#include "zip/utlzipfile.h"

namespace vz {

namespace {

const QString kCaption = QStringLiteral("Diskettenprüfung");

void plainBox(const QString& text) { gui::TextBox(kCaption, text).show(); }

// There is no drive A here: the prompt names the folder the diskette's data are expected in.
QString insertPrompt(const QString& folder) {
  if (folder.isEmpty()) return QStringLiteral("Bitte die Diskette bzw. den USB-Stick einlegen");
  return QStringLiteral("Bitte die Diskette bzw. den USB-Stick mit dem Ordner\r\n") + folder +
         QStringLiteral("\r\neinlegen");
}

// Writes the copy beside the target first, so a failed copy leaves the older file.
bool copyOver(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(to);
  if (!out.open(QIODevice::WriteOnly)) return false;
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 16);
    if (block.isEmpty() || out.write(block) != block.size()) return false;
  }
  return out.commit();
}

}  // namespace

bool driveOk(const QString& folder) {
  const QFileInfo info(folder);
  return !folder.isEmpty() && info.isDir() && info.isReadable();
}

bool driveWrite(const QString& folder) {
  QFile probe(QDir(folder).filePath(QStringLiteral("1112")));
  // NewOnly fails if "1112" already exists, so a leftover file of that name makes the folder count
  // as not writable.
  if (!probe.open(QIODevice::NewOnly)) return false;
  probe.close();
  probe.remove();
  return true;
}

bool diskOk(const QString& folder, const QString& mode) {
  // The check is repeated after each prompt. An empty folder never passes, so it always ends with
  // the message and false.
  for (int failed = 0; !driveOk(folder);) {
    if (++failed == 3) {
      plainBox(QStringLiteral("Zugriff auf Diskette NICHT möglich !"));
      return false;
    }
    plainBox(insertPrompt(folder));
  }
  // Any mode other than "write", including an empty one, skips the write check.
  if (mode != QLatin1String("write")) return true;
  for (int failed = 0; !driveWrite(folder);) {
    if (++failed == 3) {
      plainBox(QStringLiteral("Schreiben auf Diskette NICHT möglich !"));
      return false;
    }
    plainBox(QStringLiteral("Bitte Schreibschutz entfernen"));
  }
  return true;
}

Diskette::Diskette(const QString& mode, const QString& folder)
    : m_folder(folder.isEmpty() ? driveRoot(QStringLiteral("A")) : folder) {
  // If drive A has no root, m_folder stays empty and diskOk then fails.
  if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) m_folder += QLatin1Char('/');
  m_disketteOk = diskOk(m_folder, mode);
}

void Diskette::platz(const QStringList& files) {
  qint64 sum = 0;
  for (const QString& name : files) sum += QFileInfo(resolvePath(dataDirectory() + name)).size();
  // An empty folder always gives false, whatever the files add up to.
  m_platzOk = !m_folder.isEmpty() && qint64(utlDiskFreeBytes(m_folder)) >= sum;
}

void Diskette::vorhanden(const QStringList& files) {
  m_dateienDa = true;
  for (const QString& name : files)
    if (!QFileInfo(resolvePath(m_folder + name)).isFile()) {
      m_dateienDa = false;
      return;
    }
}

void Diskette::speichern(const QStringList& files) {
  // After the first Yes, every later existing file is overwritten without asking. A No stops the
  // loop and leaves the files already copied.
  bool all = false;
  bool last = false;
  for (const QString& name : files) {
    const QString target = resolvePath(m_folder + name);
    if (QFileInfo::exists(target) && !all) {
      gui::TextBox box(QStringLiteral("Warnung"),
                       QStringLiteral("Die Datei ") + name +
                           QStringLiteral(" ist\r\nbereits auf der Diskette vorhanden!\r\nSoll sie (und die folgenden) "
                                          "überschrieben werden ?"),
                       MsgButtons::YesNo, MsgIcon::Stop);
      if (box.show() != MsgAnswer::Yes) break;
      all = true;
    }
    last = copyOver(resolvePath(dataDirectory() + name), target);
  }
  // m_erfolg reflects only the last copy that was attempted. It is false for an empty list or a No
  // at the first file.
  m_erfolg = last;
}

bool chooseDiskFolder(QString& folder, int disk) {
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  request.caption = QStringLiteral("Ordner der Diskette #%1 wählen").arg(disk);
  request.directory = folder;
  const QStringList chosen = UiService::instance().chooseFiles(request);
  // A blank choice returns false and leaves `folder` unchanged.
  if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) return false;
  folder = chosen.first().trimmed();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return true;
}

}  // namespace vz
