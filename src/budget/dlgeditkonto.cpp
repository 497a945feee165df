/*
 * Renames a budget account. A grid of the accounts table lets the user pick one, and two fields
 * take the new number and description. The button stays enabled only while both fields hold more
 * than blanks. pshDoIt checks, in order, that no bookings window is open for the chosen account,
 * that no account has the new key, and that the user confirms. Only then does doIt call the rename
 * and put the grid back on the renamed account.
 */
#include "budget/dlgeditkonto.h"

#include "budget/buchungen.h"
#include "budget/dlgkontowahl.h"
#include "budget/dtabuchung.h"
#include "budget/etatkonten.h"
#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"
#include "core/calltrace.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/records.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"

namespace vz {

DlgEditKonto::DlgEditKonto(QWidget* owner)
    : DlgWindow(owner, u"DLGEDITKONTO_VO"),
      m_server(openKonten(this)),
      m_browser(kontenBrowser(this, 100, m_server, 30)),
      m_neu1(new SleStandard(this, 103)),
      m_neu2(new SleStandard(this, 105)) {
  m_neu1->setTextLimit(15);
  m_neu2->setTextLimit(10);
  gui::addHelpKey(this, QStringLiteral("Etat-Konten"));
}

void DlgEditKonto::postInit() { updateButton(); }

void DlgEditKonto::updateButton() {
  control(u"PSHDOIT")
      ->asWidget()
      ->setEnabled(!m_neu1->text().trimmed().isEmpty() && !m_neu2->text().trimmed().isEmpty());
}

void DlgEditKonto::editChange(const gui::ControlEvent& event) {
  DlgWindow::editChange(event);
  updateButton();
}

void DlgEditKonto::pshDoIt() {
  VZ_TRACE();
  // Nothing is renamed when the table did not open or no account is current.
  if (!m_server->used() || m_server->eof()) return;
  const QString oldKey = m_server->fieldGet(KontoRecord::KONTO).toString();
  const QString newKey = etat::kontoKey(m_neu1->text(), m_neu2->text());
  // A bookings window of the old key writes that key's totals when it closes, so the rename waits
  // until the window is closed.
  if (DtaBuchung::isOpenFor(oldKey)) {
    utlMessageInfo(QStringLiteral("Die Buchungen dieses Kontos sind geöffnet.\r\n"
                                  "Bitte schließen Sie zuerst das Buchungsfenster!"),
                   QStringLiteral("Hinweis"));
    return;
  }
  if (etat::kontoExists(globalText("CDATPFAD") + QStringLiteral("ETAT1.DBF"), newKey)) {
    utlMessageInfo(QStringLiteral("Konto bereits vorhanden!"), QStringLiteral("Hinweis"));
    return;
  }
  if (!utlMessageYesNo(QStringLiteral("Konto '") + oldKey + QStringLiteral("' wirklich in\r\n'") + newKey +
                           QStringLiteral("' umbenennen?"),
                       QStringLiteral("Abfrage"), 2)) {
    utlMessageInfo(QStringLiteral("Es wurde nichts umbenannt!"), QStringLiteral("Hinweis"));
    return;
  }
  doIt(oldKey);
}

void DlgEditKonto::doIt(const QString& oldKey) {
  const buchung::Rename r = buchung::kontoUmbenennen(globalText("CDATPFAD"), oldKey, m_neu1->text(), m_neu2->text());
  // The table and grid are reread whatever the outcome, so the grid shows the table as the rename
  // left it.
  m_server->goTop();
  m_browser->refresh();
  if (r.status != buchung::Rename::Done) {
    utlMessageInfo(buchung::renameText(r), QStringLiteral("Hinweis"));
    return;
  }
  // Keys are compared after buchung::fullKey on both sides. If no record matches, the cursor goes
  // back to the first account.
  const QString newKey = buchung::fullKey(etat::kontoKey(m_neu1->text(), m_neu2->text()));
  for (m_server->goTop(); !m_server->eof(); m_server->skip())
    if (buchung::fullKey(m_server->fieldGet(KontoRecord::KONTO).toString()) == newKey) break;
  if (m_server->eof()) m_server->goTop();
  // Emptying both fields disables the button again through updateButton, so a second click cannot
  // run the same rename.
  m_neu1->setText(QString());
  m_neu2->setText(QString());
  updateButton();
  utlMessageInfo(buchung::renameText(r), QStringLiteral("Info"));
}

}  // namespace vz
