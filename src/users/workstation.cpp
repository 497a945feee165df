#include "users/workstation.h"

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/programconstants.h"
#include "platform/base/privateprofile.h"

namespace vz {
namespace {

const QString kUsers = QStringLiteral("Benutzer");
const QString kCount = QStringLiteral("UserZahl");
const QString kOn = QStringLiteral("ANgemeldet");
const QString kOff = QStringLiteral("ABgemeldet");
constexpr int kMaxWorkstations = 5;

QString qxUserFile() { return globalText("CDATPFAD") + QStringLiteral("QXuser.INI"); }

QString validName(const QString& name) {
  const QString n = name.trimmed().toUpper();
  for (int i = 1; i <= kMaxWorkstations; ++i)
    if (n == QStringLiteral("QX%1").arg(i)) return n;
  return QStringLiteral("QX1");
}

void writeDefaults(ProfileEdit& edit) {
  for (const IniDefault& d : qxUserIniDefaults())
    edit.writeString(QString::fromLatin1(d.section), QString::fromLatin1(d.key), d.value);
}

int count(const ProfileEdit& edit) { return profileInt(edit.readString(kUsers, kCount).value_or(QString())); }

// One locked read-modify-write of QXuser.INI; a failed write is told, never passed over.
void change(const std::function<bool(ProfileEdit&)>& edit) {
  PrivateProfile profile(qxUserFile());
  if (!profile.update(edit)) utlMessageStop(profile.errorString(), QStringLiteral("Benutzerverwaltung"));
}

}  // namespace

QString workstationName() { return validName(globalText("COMP")); }

bool netzBetrieb() { return IniFile(qxUserFile()).getInt(QStringLiteral("Netzbetrieb"), QStringLiteral("Netz")) != 0; }

void writeNetzIni() {
  change([](ProfileEdit& edit) {
    writeDefaults(edit);
    return true;
  });
}

int getUserAnzahl() { return IniFile(qxUserFile()).getInt(kUsers, kCount); }

void zutritt(const QString& user, const std::function<void(const QString&)>& writeLogOn) {
  const QString configured = IniFile(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"))
                                 .getString(QStringLiteral("Setup"), QStringLiteral("Computername"));
  setGlobal(Symbol(QStringLiteral("COMP")), validName(configured));
  if (writeLogOn) writeLogOn(user);
  change([](ProfileEdit& edit) {
    if (profileInt(edit.readString(QStringLiteral("Netzbetrieb"), QStringLiteral("Netz")).value_or(QString())) != 0)
      return false;
    if (!edit.fileExisted()) writeDefaults(edit);
    edit.writeString(kUsers, kCount, QStringLiteral("0"));
    return true;
  });
}

void anmeldung() {
  const QString name = workstationName();
  change([&](ProfileEdit& edit) {
    if (!edit.fileExisted()) writeDefaults(edit);
    const int n = count(edit);
    edit.writeString(kUsers, name, kOn);
    edit.writeString(kUsers, kCount, QString::number(std::min(n + 1, kMaxWorkstations)));
    return true;
  });
}

void logOffWorkstation() {
  const QString name = workstationName();
  change([&](ProfileEdit& edit) {
    edit.writeString(kUsers, name, kOff);
    edit.writeString(kUsers, kCount, QString::number(std::max(count(edit), 1) - 1));
    return true;
  });
}

void abmeldung(const std::function<void()>& backup) {
  const QString name = workstationName();
  const bool offerBackup = IniFile(globalText("CINIPFAD") + QStringLiteral("VUZIRE.INI"))
                               .getString(QStringLiteral("Setup"), QStringLiteral("Backup")) == QLatin1String("1");
  int left = 0;
  change([&](ProfileEdit& edit) {
    left = std::max(count(edit), 1) - 1;
    edit.writeString(kUsers, name, kOff);
    edit.writeString(kUsers, kCount, QString::number(left));
    return true;
  });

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
    edit.writeString(kUsers, kCount, QStringLiteral("0"));
    for (int i = 1; i <= kMaxWorkstations; ++i) edit.writeString(kUsers, QStringLiteral("QX%1").arg(i), kOff);
    return true;
  });
}

}  // namespace vz
