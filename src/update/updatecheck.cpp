/*
 * Asks the update server whether a newer version exists and reports the result; at the start it
 * speaks only when a newer version is found. The check downloads version.inf into the update
 * directory with MyHttp2, reads its ThisVersion entry and compares it with the program's version.
 * A yes to the offer runs the given wizard callback.
 */
#include "update/updatecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/programconstants.h"
#include "platform/base/paths.h"
#include "platform/base/pathresolver.h"
#include "update/myhttp.h"
#include "update/updatesettings.h"

namespace vz {

void checkUpdate(bool atStart, const std::function<void()>& startWizard) {
  const UpdateSettings settings = UpdateSettings::current();
  // An insecure address stops the check before any request is made; only the menu check says so.
  if (!UpdateSettings::isSecureUrl(settings.baseUrl)) {
    if (!atStart)
      utlMessageAlert(
          QStringLiteral("Die eingestellte Update-Adresse ist keine sichere https-Adresse:\r\n") + settings.baseUrl,
          QStringLiteral("Hinweis"));
    return;
  }
  const QString updateDir = resolvePath(checkPath(globalText("CUPDATEPFAD")));
  QDir().mkpath(updateDir);
  const QString local = updateDir + QStringLiteral("CheckUpdate.inf");
  // Removing the previous copy ensures that the file read below came from this check and not from
  // an earlier one.
  QFile::remove(local);
  const net::HttpResult r = MyHttp2(settings).getFile(QStringLiteral("version.inf"), local);
  if (r.noAnswer()) {
    // At the start a missing connection is no news; asked from the menu it is the answer.
    if (!atStart) alertUpdateServerUnreachable(settings);
    return;
  }
  // The server answered but left no file, for example when version.inf is missing on it.
  if (!QFileInfo(local).isFile()) {
    if (!atStart) utlMessageInfo(QStringLiteral("Es wurden keine Versionsangaben gefunden!"), QStringLiteral("Info"));
    return;
  }
  const QString offered = IniFile(local).getString(QStringLiteral("VersionInfo"), QStringLiteral("ThisVersion"));
  if (checkVersion(offered, globalText("QXVERSION"))) {
    // The question is asked even when `startWizard` is empty; in that case a yes just does
    // nothing.
    if (utlMessageYesNo(QStringLiteral("Es wurde eine neuere Version ") + offered +
                            QStringLiteral(" im Internet gefunden!\r\n\r\nWollen Sie jetzt gleich das Update starten?"),
                        QStringLiteral("Abfrage"), 1) &&
        startWizard)
      startWizard();
  } else if (!atStart) {
    utlMessageInfo(QStringLiteral("Ihr Programm ist aktuell."));
  }
}

void alertUpdateServerUnreachable(const UpdateSettings& settings) {
  utlMessageAlert(QStringLiteral("Problem beim Zugriff auf das Internet:\r\n\r\nDer Update-Server ") +
                      settings.serverPart() +
                      QStringLiteral(" antwortet nicht.\r\n\r\nInternet-Zugang überprüfen!\r\nEventuell im SETUP "
                                     "Einstellung zu ZEBO-PC überprüfen!"),
                  QStringLiteral("Update"));
}

}  // namespace vz
