#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// The early diskette checks: a diskette is the folder of drive A (or a folder given); the data
// files are named relative to the data directory.
class Diskette {
 public:
  // `mode` "write" also waits for a writable diskette. An empty folder takes drive A's.
  explicit Diskette(const QString& mode = {}, const QString& folder = {});

  bool disketteOk() const { return m_disketteOk; }
  bool platzOk() const { return m_platzOk; }
  bool erfolg() const { return m_erfolg; }
  bool dateienDa() const { return m_dateienDa; }
  const QString& folder() const { return m_folder; }

  // True when the diskette has room for the files; a name without a file counts 0 bytes.
  void platz(const QStringList& files);
  // True when every file is on the diskette (an empty list: true).
  void vorhanden(const QStringList& files);
  // Copies the files onto the diskette; asks before the first existing one is replaced.
  void speichern(const QStringList& files);

 private:
  QString m_folder;
  bool m_disketteOk = false, m_platzOk = false, m_erfolg = false, m_dateienDa = false;
};

// Waits for a readable (with `mode` "write" also writable) diskette in the folder: two requests
// to insert it (or to remove the write protection), then a last word and false.
bool diskOk(const QString& folder, const QString& mode);
// True when the folder can be read.
bool driveOk(const QString& folder);
// True when the test file "1112" can be created in the folder (it is removed again).
bool driveWrite(const QString& folder);
// Asks for the folder of diskette number `disk`, starting in `folder`; on a choice `folder` becomes
// it (ending with "/") and the answer is true.
bool chooseDiskFolder(QString& folder, int disk);

}  // namespace vz
