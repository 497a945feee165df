/*
 * Takes the number and description of a new budget account. It accepts them only when both hold
 * more than blanks and their combined key is not yet in the accounts table of the data directory.
 * The dialog writes nothing itself; after it ends with 1 the caller reads the fields through
 * nummer and bezeichner.
 */
#include "budget/dlgneukonto.h"

#include "budget/etatkonten.h"
#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"

namespace vz {

DlgNeuKonto::DlgNeuKonto(QWidget* owner)
    : DlgWindow(owner, u"DLGNEUKONTO_VO"),
      m_nummer(new SleStandard(this, 102)),
      m_bezeichnung(new SleStandard(this, 104)) {
  m_nummer->setTextLimit(15);
  m_bezeichnung->setTextLimit(10);
  gui::addHelpKey(this, QStringLiteral("Etat"));
}

QString DlgNeuKonto::nummer() const { return m_nummer->text(); }
QString DlgNeuKonto::bezeichner() const { return m_bezeichnung->text(); }

void DlgNeuKonto::pshOk() {
  if (nummer().trimmed().isEmpty() || bezeichner().trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Leerdefinition nicht möglich!"), QStringLiteral("Hinweis"));
    m_nummer->setFocus();
    return;
  }
  // The key is built from the fields as typed, untrimmed, just as the rename dialog builds its new
  // key.
  const QString key = etat::kontoKey(nummer(), bezeichner());
  if (etat::kontoExists(globalText("CDATPFAD") + QStringLiteral("ETAT1.DBF"), key)) {
    utlMessageInfo(QStringLiteral("Konto bereits vorhanden!"), QStringLiteral("Hinweis"));
    return;
  }
  endDialog(1);
}

}  // namespace vz
