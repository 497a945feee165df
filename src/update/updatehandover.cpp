/*
 * Decides at start-up whether a downloaded update is installed. It checks in turn for version.inf,
 * a newer offered version, a configured installer command and a passing verifyPublishedUpdate.
 * Each unmet condition returns false so that the program starts normally; only an installer that
 * was started returns true.
 */
#include "update/updatehandover.h"

#include <QFileInfo>
#include <QProcess>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/programconstants.h"
#include "platform/base/paths.h"
#include "platform/base/pathresolver.h"
#include "platform/desk/shellopen.h"
#include "update/updatedownload.h"
#include "update/updatesettings.h"

namespace vz {

bool updateHandOver() {
  const QString updateDir = resolvePath(checkPath(globalText("CUPDATEPFAD")));
  const QString versionInf = updateDir + QStringLiteral("version.inf");
  if (!QFileInfo(versionInf).isFile()) return false;
  const QString offered = IniFile(versionInf).getString(QStringLiteral("VersionInfo"), QStringLiteral("ThisVersion"));
  const QString installed = globalText("QXVERSION");
  // An equal or older offered version leaves the update directory untouched and starts the program
  // normally.
  if (!checkVersion(offered, installed)) return false;
  const QStringList command = QProcess::splitCommand(UpdateSettings::current().installer);
  // Without an installer the update waits where the wizard said it lies.
  if (command.isEmpty()) return false;
  QString reason;
  // A failed check is reported with its reason and the update stays uninstalled; nothing after
  // this runs.
  if (!verifyPublishedUpdate(updateDir, &reason)) {
    utlMessageAlert(
        QStringLiteral("Das Update ") + offered + QStringLiteral(" im Verzeichnis\r\n") + updateDir +
            QStringLiteral("\r\nkonnte nicht als echt bestätigt werden und wird nicht installiert.\r\n\r\n") + reason,
        QStringLiteral("Hinweis"));
    return false;
  }
  utlMessageInfo(
      QStringLiteral("Ihr VU-ZIRE hat die Version ") + installed + QStringLiteral(".\r\nEs wurde die Updateversion ") +
          offered +
          QStringLiteral(" gefunden.\r\n\r\nUm diese Aktualisierung zu installieren, muss das\r\n"
                         "Programm jetzt beendet werden.\r\n\r\nDas Update wird dann automatisch gestartet."),
      QStringLiteral("Hinweis"));
  // The first word is the program and the rest are its arguments, followed by the directory: an
  // installer setting of "setup /q" starts setup with "/q" and the update directory.
  if (desk::startProgram(command.first(), command.mid(1) << updateDir)) return true;
  utlMessageAlert(QStringLiteral("Der Installationsbefehl\r\n") + command.join(QLatin1Char(' ')) +
                      QStringLiteral("\r\nkonnte nicht gestartet werden. VU-ZIRE startet ohne Update."),
                  QStringLiteral("Hinweis"));
  return false;
}

}  // namespace vz
