#include "users/workstation.h"

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/programconstants.h"
#include "core/sidefiles.h"
#include "core/qxuserini.h"
#include "platform/base/filesync.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/base/privateprofile.h"
#include "platform/db/filelocks.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

// A workstation holds a read lock on its byte (1 for QX1 … 5 for QX5) of this side file in the
// data directory from the moment it takes its name at the start for as long as its process
// lives; the kernel drops the lock however the process ends. A mark "ANgemeldet" whose byte
// nobody holds was left by a workstation that ended without logging off. The file carries a
// token written once by the start that made it; [Benutzer] Sperrdatei<name> keeps the token of
// the file each mark was made under, so a mark is judged only in that file: one deleted and made
// anew while workstations run tells nothing about them, and every PC on a share reads the same.
QString logOnLockFile() { return resolvePath(globalText("CDATPFAD")) + QLatin1String(kLogOnLockFile); }
QString lockIdKey(const QString& name) { return QStringLiteral("Sperrdatei") + name; }

int slotOf(const QString& name) { return name.mid(2).toInt(); }

bool writeToken(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return flushFile(fd);
}

// A read lock needs read access only: a user who may not write the file still holds one. Only
// the process that creates the file writes its token; a probe (`create` false) makes no file.
int openLockFile(const QString& file, bool create = true) {
  const QByteArray path = QFile::encodeName(file);
  if (create) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      QRandomGenerator* random = QRandomGenerator::system();
      const QByteArray token = QByteArray::number(random->generate64(), 16).rightJustified(16, '0') +
                               QByteArray::number(random->generate64(), 16).rightJustified(16, '0') + '\n';
      // Without its token the file reads as unknown on other PCs: its marks are never cleared.
      static_cast<void>(writeToken(fd, token));
      return fd;
    }
  }
  return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

// The file's token; a file without one (its writer failed) is known by its device and inode,
// which hold on this PC only.
QString lockFileId(int fd) {
  char buffer[64];
  ssize_t n;
  do {
    n = ::pread(fd, buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  const QByteArray token = n > 0 ? QByteArray(buffer, n).trimmed() : QByteArray();
  if (token.size() == 32) return QString::fromLatin1(token);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

// The name locks this process holds; `loggedOn` once its mark is written.
struct HeldLogOn {
  QString file;
  int slot;
  int fd;
  bool loggedOn;
};
std::vector<HeldLogOn>& heldLogOns() {
  static std::vector<HeldLogOn> held;
  return held;
}

HeldLogOn* heldHere(const QString& file, int slot) {
  for (HeldLogOn& h : heldLogOns())
    if (h.file == file && h.slot == slot) return &h;
  return nullptr;
}

// True when another process holds the name's byte (a file system without locks tells nothing).
bool heldElsewhere(const QString& file, int slot) {
  if (heldHere(file, slot)) return false;
  const int fd = openLockFile(file, false);
  if (fd < 0) return false;
  const bool busy = db::locks::probe(fd, db::locks::Kind::Write, slot, 1) == db::locks::Result::Busy;
  ::close(fd);
  return busy;
}

// False when another process holds the byte.
bool holdLogOn(const QString& file, int slot) {
  if (heldHere(file, slot)) return true;
  const int fd = openLockFile(file);
  if (fd < 0) return true;
  // Read locks share: whether another holds the byte is asked first (callers hold the INI's
  // lock, so no other start comes between the question and the lock).
  if (db::locks::probe(fd, db::locks::Kind::Write, slot, 1) == db::locks::Result::Busy ||
      db::locks::set(fd, db::locks::Kind::Read, slot, 1) != db::locks::Result::Ok) {
    const bool busy = db::locks::probe(fd, db::locks::Kind::Write, slot, 1) == db::locks::Result::Busy;
    ::close(fd);
    return !busy;  // a file system without locks tells nothing
  }
  heldLogOns().push_back({file, slot, fd, false});
  return true;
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

bool markedOn(const ProfileEdit& edit, const QString& name) {
  return edit.readString(kBenutzer, name).value_or(QString()).compare(kOn, Qt::CaseInsensitive) == 0;
}

int marksOn(const ProfileEdit& edit) {
  int n = 0;
  for (int i = 1; i <= kMaxWorkstations; ++i) n += markedOn(edit, QStringLiteral("QX%1").arg(i)) ? 1 : 0;
  return n;
}

// Marks "ANgemeldet" whose workstation is gone become "ABgemeldet", each lowering the count by
// one; returns their names. This workstation's own mark, when this process has not logged on
// yet, was left by its last run (this process took the name, so no other holds it). Another
// mark counts as held when its byte cannot be probed (no locks on the file system) or when the
// lock file is not the one the mark was made under. Only the log-on makes a missing lock file.
QStringList clearStaleMarks(ProfileEdit& edit, int& n, const QString& own, bool createLockFile) {
  QStringList stale;
  const QString file = logOnLockFile();
  const int fd = openLockFile(file, createLockFile);
  const QString current = fd >= 0 ? lockFileId(fd) : QString();
  for (int i = 1; i <= kMaxWorkstations; ++i) {
    const QString name = QStringLiteral("QX%1").arg(i);
    if (!markedOn(edit, name)) continue;
    if (name == own) {
      const HeldLogOn* h = heldHere(file, i);
      if (!h || h->loggedOn) continue;
    } else {
      const QString recorded = edit.readString(kBenutzer, lockIdKey(name)).value_or(QString()).trimmed();
      if (fd < 0 || !(recorded.isEmpty() || recorded == current) ||
          db::locks::probe(fd, db::locks::Kind::Write, i, 1) != db::locks::Result::Ok)
        continue;
    }
    edit.writeString(kBenutzer, name, kOff);
    edit.deleteEntry(kBenutzer, lockIdKey(name));
    n = std::max(n - 1, 0);
    stale << name;
  }
  if (fd >= 0) ::close(fd);
  return stale;
}

// A mark "ANgemeldet" written for `name`, with the token of the file this process holds the
// name's byte in; without a held byte, with one that no file has, so that no start clears it.
void markOn(ProfileEdit& edit, const QString& name) {
  edit.writeString(kBenutzer, name, kOn);
  const HeldLogOn* h = heldHere(logOnLockFile(), slotOf(name));
  const QString id = h ? lockFileId(h->fd) : QString();
  edit.writeString(kBenutzer, lockIdKey(name), id.isEmpty() ? QStringLiteral("-") : id);
}

// The count after this workstation's mark was set or cleared: never below the marks that say
// "ANgemeldet", never above five.
void writeCount(ProfileEdit& edit, int n) {
  edit.writeString(kBenutzer, kUserZahl, QString::number(std::min(std::max(n, marksOn(edit)), kMaxWorkstations)));
}

// This workstation's mark "ABgemeldet"; the count is lowered only when the mark was still
// "ANgemeldet" (another start may have cleared it). Returns the count left.
int logOffIn(ProfileEdit& edit, const QString& name) {
  int n = count(edit);
  if (markedOn(edit, name)) n = std::max(n - 1, 0);
  edit.writeString(kBenutzer, name, kOff);
  writeCount(edit, n);
  return count(edit);
}

}  // namespace

QString nameInUseText(const QString& name) {
  return QStringLiteral("Der Name ") + name +
         QStringLiteral(
             " wird schon von einem laufenden Arbeitsplatz benutzt – bitte im Setup einen anderen "
             "Namen wählen.");
}

namespace {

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

bool& uncleanEnd() {
  static bool met = false;
  return met;
}

}  // namespace

bool uncleanEndMet() { return uncleanEnd(); }
void noteUncleanEnd() { uncleanEnd() = true; }

QString workstationName() { return validName(globalText("COMP")); }

bool netzBetrieb() { return IniFile(qxuser::dataFile()).getInt(qxuser::kNetzbetrieb, qxuser::kNetz) != 0; }

void writeNetzIni() {
  change([](ProfileEdit& edit) {
    writeDefaults(edit);
    return true;
  });
}

int getUserAnzahl() { return IniFile(qxuser::dataFile()).getInt(kBenutzer, kUserZahl); }

int activeWorkstationCount() {
  QStringList stale;
  change([&](ProfileEdit& edit) {
    if (!edit.fileExisted()) return false;
    int n = count(edit);
    stale = clearStaleMarks(edit, n, workstationName(), false);
    if (stale.isEmpty()) return false;
    writeCount(edit, n);
    return true;
  });
  if (!stale.isEmpty()) utlMessageInfo(staleText(stale), QStringLiteral("Hinweis"));
  return getUserAnzahl();
}

bool workstationNameInUse(const QString& name, const QString& dataDir) {
  const QString file =
      dataDir.isEmpty() ? logOnLockFile() : resolvePath(checkPath(dataDir)) + QLatin1String(kLogOnLockFile);
  return heldElsewhere(file, slotOf(validName(name)));
}

bool ownMarkLeftOn() {
  const QString name = workstationName();
  const HeldLogOn* h = heldHere(logOnLockFile(), slotOf(name));
  return h && !h->loggedOn &&
         IniFile(qxuser::dataFile()).getString(kBenutzer, name).compare(kOn, Qt::CaseInsensitive) == 0;
}

bool claimWorkstationName() {
  const QString name = workstationName();
  const QString file = logOnLockFile();
  bool taken = false;
  // Under the INI's lock: two starts under one name meet here one after the other.
  PrivateProfile profile(qxuser::dataFile());
  const bool locked = profile.update([&](ProfileEdit&) {
    taken = holdLogOn(file, slotOf(name));
    return false;
  });
  if (!locked) taken = holdLogOn(file, slotOf(name));
  return taken;
}

bool zutritt(const QString& user, const std::function<void(const QString&)>& writeLogOn,
             const std::function<void()>& openSetup) {
  uncleanEnd() = false;
  const QString vuzireIni = globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI");
  for (;;) {
    const QString configured = IniFile(vuzireIni).getString(QStringLiteral("Setup"), QStringLiteral("Computername"));
    setGlobal(Symbol(QStringLiteral("COMP")), validName(configured));
    if (claimWorkstationName()) break;
    // Nothing is written under a name that a running workstation uses.
    const QString text = nameInUseText(workstationName());
    if (!openSetup) {
      utlMessageStop(text, QStringLiteral("Anmeldung"));
      return false;
    }
    if (!utlMessageYesNo(text + QStringLiteral("\r\n\r\nSetup jetzt öffnen?"), QStringLiteral("Anmeldung"), 1))
      return false;
    openSetup();
  }
  if (writeLogOn) writeLogOn(user);
  change([](ProfileEdit& edit) {
    if (profileInt(edit.readString(qxuser::kNetzbetrieb, qxuser::kNetz).value_or(QString())) != 0) return false;
    if (!edit.fileExisted()) writeDefaults(edit);
    edit.writeString(kBenutzer, kUserZahl, QStringLiteral("0"));
    return true;
  });
  return true;
}

bool anmeldung() {
  const QString name = workstationName();
  const QString lockFile = logOnLockFile();
  QStringList stale;
  bool taken = false;
  change([&](ProfileEdit& edit) {
    // Held before the mark is written: under the file's lock no other start sees the mark alone.
    taken = holdLogOn(lockFile, slotOf(name));
    if (!taken) return false;
    if (!edit.fileExisted()) writeDefaults(edit);
    int n = count(edit);
    stale = clearStaleMarks(edit, n, name, true);
    if (!markedOn(edit, name)) ++n;  // logging on again under the same name counts once
    markOn(edit, name);
    writeCount(edit, n);
    return true;
  });
  if (!taken) {
    utlMessageStop(nameInUseText(name), QStringLiteral("Anmeldung"));
    return false;
  }
  if (HeldLogOn* h = heldHere(lockFile, slotOf(name))) h->loggedOn = true;
  if (!stale.isEmpty()) {
    noteUncleanEnd();
    utlMessageInfo(staleText(stale), QStringLiteral("Hinweis"));
  }
  return true;
}

void logOffWorkstation() {
  const QString name = workstationName();
  change([&](ProfileEdit& edit) {
    logOffIn(edit, name);
    return true;
  });
  releaseLogOn(logOnLockFile(), slotOf(name));
}

bool renameWorkstation(const QString& from, const QString& to, QString* error) {
  const QString oldName = validName(from);
  const QString newName = validName(to);
  const QString file = logOnLockFile();
  const HeldLogOn* held = heldHere(file, slotOf(oldName));
  if (oldName == newName && held) return true;
  // A running workstation's name is not this process's to move.
  if (!held && heldElsewhere(file, slotOf(oldName))) return true;
  const bool wasLoggedOn = !held || held->loggedOn;
  bool taken = false;
  PrivateProfile marks(qxuser::dataFile());
  const bool written = marks.update([&](ProfileEdit& edit) {
    taken = holdLogOn(file, slotOf(newName));
    if (!taken || !wasLoggedOn) return false;
    edit.writeString(kBenutzer, oldName, kOff);
    edit.deleteEntry(kBenutzer, lockIdKey(oldName));
    markOn(edit, newName);
    return true;
  });
  if (!taken) {
    if (error) *error = nameInUseText(newName);
    return false;
  }
  if (HeldLogOn* h = heldHere(file, slotOf(newName))) h->loggedOn = wasLoggedOn;
  if (!written) {
    if (error) *error = qxuser::dataFile() + QStringLiteral(": ") + marks.errorString();
    releaseLogOn(file, slotOf(newName));
    return false;
  }
  if (oldName != newName) releaseLogOn(file, slotOf(oldName));
  return true;
}

void abmeldung(const std::function<void()>& backup) {
  const QString name = workstationName();
  const bool offerBackup = IniFile(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"))
                               .getString(QStringLiteral("Setup"), QStringLiteral("Backup")) == QLatin1String("1");
  int left = 0;
  change([&](ProfileEdit& edit) {
    left = logOffIn(edit, name);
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
