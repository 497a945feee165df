/*
 * Shows the count of logged-on workstations from QXuser.INI and lets the user lower or raise it by
 * one. Both buttons go through changeCount, which reads and writes the count inside one locked
 * update of the file. changeCount reports a write failure itself, and the buttons then leave the
 * display alone.
 */
#include "users/benutzerinfo.h"

#include <optional>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/qxuserini.h"
#include "platform/base/privateprofile.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"

namespace vz {
namespace {

using qxuser::kBenutzer;
using qxuser::kUserZahl;

// Reads the count and writes what `next` makes of it in one locked step; the count written, or
// nothing after the box that says the file could not be written.
std::optional<int> changeCount(const std::function<int(int)>& next) {
  int written = 0;
  PrivateProfile file(qxuser::dataFile());
  const bool ok = file.update([&](ProfileEdit& edit) {
    const int n = profileInt(edit.readString(kBenutzer, kUserZahl).value_or(QString()));
    written = next(n);
    // An unchanged count is not written: the edit returns false and leaves the file as it is.
    if (written == n) return false;
    edit.writeString(kBenutzer, kUserZahl, QString::number(written));
    return true;
  });
  if (ok) return written;
  utlMessageStop(QStringLiteral("Die Anzahl der Benutzer konnte nicht in QXuser.INI gespeichert werden und bleibt, "
                                "wie sie war.\r\n") +
                     file.errorString(),
                 QStringLiteral("Fehler"));
  return std::nullopt;
}

}  // namespace

BenutzerInfo::BenutzerInfo(QWidget* owner)
    : DlgWindow(owner, u"BenutzerInfo_vo"),
      m_anzahl(control<gui::FixedText>(u"TXTANZAHL")),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this)) {
  // Colour 2 of the program's list behind the count, the count in red (colour 4).
  m_anzahl->setBackground(QBrush(QColor(255, 255, 192)));
  m_anzahl->setTextColor(QColor(255, 0, 0));
  const IniFile ini(qxuser::dataFile());
  showCount(ini.getInt(kBenutzer, kUserZahl));
  // The five workstation states QX1 to QX5 fill TXTQX1 to TXTQX5. An empty state shows as a single
  // blank.
  for (int i = 1; i <= 5; ++i) {
    const QString state = ini.getString(kBenutzer, QStringLiteral("QX%1").arg(i));
    control<gui::FixedText>(QStringLiteral("TXTQX%1").arg(i))->setText(state.isEmpty() ? QStringLiteral(" ") : state);
  }
}

// Only the last digit is shown: a count of 12 appears as 2.
void BenutzerInfo::showCount(int n) { m_anzahl->setText(QString::number(n).right(1)); }

void BenutzerInfo::pshMinus() {
  bool refused = false;
  const std::optional<int> n = changeCount([&](int current) {
    // A count of 1 or less stays as it is and only the hint appears. From a count of 3, the file
    // gets 2.
    refused = current <= 1;
    return refused ? current : current - 1;
  });
  if (!n) return;
  if (refused) {
    utlMessageInfo(QStringLiteral("Benutzerzahl kann nicht auf Null gesetzt werden!"), QStringLiteral("Hinweis"));
    return;
  }
  showCount(*n);
}

void BenutzerInfo::pshPlus() {
  bool capped = false;
  const std::optional<int> n = changeCount([&](int current) {
    // Any count of 5 or more is set to 5 and the hint appears. From a count of 4, the file gets 5
    // and no hint appears.
    capped = current + 1 > 5;
    return capped ? 5 : current + 1;
  });
  if (!n) return;
  if (capped) utlMessageInfo(QStringLiteral("Mehr als 5 Benutzer sind nicht möglich!"), QStringLiteral("Info"));
  showCount(*n);
}

void BenutzerInfo::pshHelp() { m_help->show(QStringLiteral("Benutzerinfo")); }

}  // namespace vz
