/*
 * Shows the own report definitions of one data source from AUSDRUCK_S.DBF in a read-only grid with
 * two columns and turns the current row into a report file name. The constructor opens the table,
 * sets its index and a filter on the source, and binds the grid; pshDrucken reads the record under
 * the cursor.
 */
#include "printouts/dlgausdruckwahl.h"

#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

namespace {
QColor rowColour() { return QColor(224, 248, 248); }
}  // namespace

DlgAusdruckWahl::DlgAusdruckWahl(QWidget* owner, const QString& source, const QString& dataDirectory)
    : DialogWindow(owner, u"DLGAUSDRUCKWAHL_VO"), m_browser(new grid::DataBrowser(this, 100)) {
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  m_browser->setReadOnly(true);
  gui::addHelpKey(this, QStringLiteral("Eigene_Ausdrucke_Wahl"));
  m_server = new db::DbServer(resolvePath(dataDirectory + QStringLiteral("AUSDRUCK_S.DBF")), {}, this);
  if (!m_server->used()) return;  // an empty list; "&Drucken" gives ".rpt"
  m_server->setIndex(resolvePath(dataDirectory + QStringLiteral("AUSDRUCK_S.CDX")));
  // The source as a bound value: "Daten='Etat1'" with the table layer's comparison of texts.
  m_server->setFilter(db::Predicate::matches(QStringLiteral("Daten"), source));
  m_server->goTop();
  m_browser->setCellMode(false);
  m_browser->use(m_server, {QStringLiteral("BESCHREIB"), QStringLiteral("DATEINAME")});
  m_browser->setCaption(1, QStringLiteral("Report-Beschreibung"));
  m_browser->setCaption(2, QStringLiteral("Dateiname"));
  // The condition ".T.=.T." is always true, so every row gets the light background.
  m_browser->addColorCondition(0, QStringLiteral(".T.=.T."), QColor(), QBrush(rowColour()));
  m_browser->refresh();
}

DlgAusdruckWahl::~DlgAusdruckWahl() = default;

void DlgAusdruckWahl::pshDrucken() {
  QString name;
  // No server, an unopened table or a cursor past the end leaves the name empty. Example:
  // DATEINAME "LISTE1   " gives "LISTE1.rpt"; an empty list gives ".rpt".
  if (m_server && m_server->used() && !m_server->eof()) name = m_server->fieldGet(u"DATEINAME").toString();
  m_report = name.trimmed() + QStringLiteral(".rpt");
  endDialog(1);
}

}  // namespace vz
