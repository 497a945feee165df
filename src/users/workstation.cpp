#include "users/workstation.h"

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/programconstants.h"
#include "core/sidefiles.h"
#include "core/qxuserini.h"
#include "platform/base/pathresolver.h"
#include "platform/base/privateprofile.h"
#include "platform/db/filelocks.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vz {
namespace {

using qxuser::kBenutzer;
using qxuser::kUserZahl;
const QString kOn = qxuser::kAngemeldet;
const QString kOff = qxuser::kAbgemeldet;
constexpr int kMaxWorkstations = 5;

QString validName(const QString& name) {
  const QString n = name.trimmed().toUpper();
  for (int i = 1; i <= kMaxWorkstations; ++i)
    if (n == QStringLiteral("QX%1").arg(i)) return n;
  return QStringLiteral("QX1");
}

void writeDefaults(ProfileEdit& edit) {
  for (const IniDefault& d : qxUserIniDefaults()) edit.writeString(d.section, d.key, d.value);
}

int count(const ProfileEdit& edit) { return profileInt(edit.readString(kBenutzer, kUserZahl).value_or(QString())); }

// A logged-on workstation holds a read lock on its byte (1 for QX1 … 5 for QX5) of this side
// file in the data directory for as long as its process lives; the kernel drops the lock however
// the process ends. A mark "ANgemeldet" whose byte nobody holds was left by a workstation that
// ended without logging off.
QString logOnLockFile() { return resolvePath(globalText("CDATPFAD")) + QLatin1String(kLogOnLockFile); }

int slotOf(const QString& name) { return name.mid(2).toInt(); }

int openLockFile(const QString& file) {
  return ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

// The log-on locks this process holds.
struct HeldLogOn {
  QString file;
  int slot;
  int fd;
};
std::vector<HeldLogOn>& heldLogOns() {
  static std::vector<HeldLogOn> held;
  return held;
}

void holdLogOn(const QString& file, int slot) {
  for (const HeldLogOn& h : heldLogOns())
    if (h.file == file && h.slot == slot) return;
  const int fd = openLockFile(file);
  if (fd < 0) return;
  if (db::locks::set(fd, db::locks::Kind::Read, slot, 1) != db::locks::Result::Ok) {
    ::close(fd);  // a file system without locks: the marks stay as the count says
    return;
  }
  heldLogOns().push_back({file, slot, fd});
}

void releaseLogOn(const QString& file, int slot) {
  auto& held = heldLogOns();
  for (auto it = held.begin(); it != held.end(); ++it)
    if (it->file == file && it->slot == slot) {
      ::close(it->fd);  // closing the description drops its lock
      held.erase(it);
      return;
    }
}

// Marks "ANgemeldet" whose workstation is gone become "ABgemeldet", each lowering the count by
// one; returns their names. A byte that cannot be probed (no locks on the file system) counts as
// held.
QStringList clearStaleMarks(ProfileEdit& edit, int& n) {
  QStringList stale;
  const int fd = openLockFile(logOnLockFile());
  if (fd < 0) return stale;
  for (int i = 1; i <= kMaxWorkstations; ++i) {
    const QString name = QStringLiteral("QX%1").arg(i);
    if (edit.readString(kBenutzer, name).value_or(QString()).compare(kOn, Qt::CaseInsensitive) != 0) continue;
    if (db::locks::probe(fd, db::locks::Kind::Write, i, 1) != db::locks::Result::Ok) continue;
    edit.writeString(kBenutzer, name, kOff);
    n = std::max(n - 1, 0);
    stale << name;
  }
  ::close(fd);
  return stale;
}

QString staleText(const QStringList& names) {
  const bool one = names.size() == 1;
  return (one ? QStringLiteral("Der Arbeitsplatz ") : QStringLiteral("Die Arbeitsplätze ")) +
         names.join(QStringLiteral(", ")) +
         (one ? QStringLiteral(" war noch angemeldet, ist aber ohne Abmelden beendet worden")
              : QStringLiteral(" waren noch angemeldet, sind aber ohne Abmelden beendet worden")) +
         QStringLiteral(" (z. B. durch einen Absturz).\r\n\r\n") +
         (one ? QStringLiteral("Diese Anmeldung wurde gelöscht.")
              : QStringLiteral("Diese Anmeldungen wurden gelöscht."));
}

// One locked read-modify-write of QXuser.INI; a failed write is told, never passed over.
void change(const std::function<bool(ProfileEdit&)>& edit) {
  PrivateProfile profile(qxuser::dataFile());
  if (!profile.update(edit)) utlMessageStop(profile.errorString(), QStringLiteral("Benutzerverwaltung"));
}

}  // namespace

QString workstationName() { return validName(globalText("COMP")); }

bool netzBetrieb() { return IniFile(qxuser::dataFile()).getInt(qxuser::kNetzbetrieb, qxuser::kNetz) != 0; }

void writeNetzIni() {
  change([](ProfileEdit& edit) {
    writeDefaults(edit);
    return true;
  });
}

int getUserAnzahl() { return IniFile(qxuser::dataFile()).getInt(kBenutzer, kUserZahl); }

void zutritt(const QString& user, const std::function<void(const QString&)>& writeLogOn) {
  const QString configured = IniFile(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"))
                                 .getString(QStringLiteral("Setup"), QStringLiteral("Computername"));
  setGlobal(Symbol(QStringLiteral("COMP")), validName(configured));
  if (writeLogOn) writeLogOn(user);
  change([](ProfileEdit& edit) {
    if (profileInt(edit.readString(qxuser::kNetzbetrieb, qxuser::kNetz).value_or(QString())) != 0) return false;
    if (!edit.fileExisted()) writeDefaults(edit);
    edit.writeString(kBenutzer, kUserZahl, QStringLiteral("0"));
    return true;
  });
}

void anmeldung() {
  const QString name = workstationName();
  const QString lockFile = logOnLockFile();
  QStringList stale;
  change([&](ProfileEdit& edit) {
    if (!edit.fileExisted()) writeDefaults(edit);
    int n = count(edit);
    stale = clearStaleMarks(edit, n);
    // Held before the mark is written: under the file's lock no other start sees the mark alone.
    holdLogOn(lockFile, slotOf(name));
    edit.writeString(kBenutzer, name, kOn);
    edit.writeString(kBenutzer, kUserZahl, QString::number(std::min(n + 1, kMaxWorkstations)));
    return true;
  });
  if (!stale.isEmpty()) utlMessageInfo(staleText(stale), QStringLiteral("Hinweis"));
}

void logOffWorkstation() {
  const QString name = workstationName();
  change([&](ProfileEdit& edit) {
    edit.writeString(kBenutzer, name, kOff);
    edit.writeString(kBenutzer, kUserZahl, QString::number(std::max(count(edit), 1) - 1));
    return true;
  });
  releaseLogOn(logOnLockFile(), slotOf(name));
}

void abmeldung(const std::function<void()>& backup) {
  const QString name = workstationName();
  const bool offerBackup = IniFile(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"))
                               .getString(QStringLiteral("Setup"), QStringLiteral("Backup")) == QLatin1String("1");
  int left = 0;
  change([&](ProfileEdit& edit) {
    left = std::max(count(edit), 1) - 1;
    edit.writeString(kBenutzer, name, kOff);
    edit.writeString(kBenutzer, kUserZahl, QString::number(left));
    return true;
  });
  releaseLogOn(logOnLockFile(), slotOf(name));

  // Only a program that can back up offers it.
  if (offerBackup && left == 0 && backup &&
      utlMessageYesNo(QStringLiteral("Wollen Sie eine Sicherheitskopie anlegen?\r\nTipp: empfehlenswert!"),
                      QStringLiteral("Abfrage"), 1))
    backup();

  if (getGlobal(Symbol(QStringLiteral("GLUPDATERAUS"))).toLogic() || netzBetrieb() || getUserAnzahl() <= 0) return;
  if (!utlMessageYesNo(QStringLiteral("Sie haben im SETUP angegeben, dass VU-ZIRE\r\nnicht im Netzbetrieb, sondern auf "
                                      "einem Einzelplatz\r\nläuft. Trotzdem sind noch weitere Anwender angemeldet!"
                                      "\r\n\r\nSollen diese zusätzlichen Benutzer gelöscht werden?"),
                       QStringLiteral("Abfrage"), 1))
    return;
  change([](ProfileEdit& edit) {
    edit.writeString(kBenutzer, kUserZahl, QStringLiteral("0"));
    for (int i = 1; i <= kMaxWorkstations; ++i) edit.writeString(kBenutzer, QStringLiteral("QX%1").arg(i), kOff);
    return true;
  });
}

}  // namespace vz
