/*
 * Builds the subject picker from the defined subject codes, adding each code's name read from
 * INV_FACH.DBF, and keeps the chosen code when the dialog ends with OK.
 */
#include "inventory/dlgfachwahl.h"

#include <QShortcut>

#include "data/records.h"
#include "inventory/definitionen.h"
#include "inventory/numbering.h"
#include "platform/db/dbserver.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/controls.h"

namespace vz::inventory {

namespace {

// Subject code → its name, from the definitions.
QHash<QString, QString> faecherNamen() {
  // Keys are the codes as stored, untrimmed; names are trimmed. A table that cannot be opened
  // gives an empty map.
  QHash<QString, QString> names;
  auto server = openDataTable(QStringLiteral("INV_FACH.DBF"));
  if (!server) return names;
  for (server->goTop(); !server->eof(); server->skip(1))
    names.insert(server->fieldGet(FachRecord::FACH).toString(),
                 server->fieldGet(FachRecord::BEZEICHN).toString().trimmed());
  return names;
}

}  // namespace

DlgFachWahl::DlgFachWahl(QWidget* owner, const QString& preselect)
    : DlgWindow(owner, u"dlgFachWahl_vo"), m_list(control<gui::ListBox>(u"LSTFACH")) {
  // Each line is the code as stored, then the subject's name; the code is the line's value.
  const QHash<QString, QString> names = faecherNamen();
  for (const QString& fach : defFaecher()) {
    const QString name = names.value(fach);
    // A code without a name shows alone, for example a code missing from INV_FACH.DBF.
    m_list->addItem(name.isEmpty() ? fach : fach + QLatin1Char(' ') + name, Value(fach));
  }
  int line = 0;
  if (!preselect.isEmpty())
    for (int i = 0; i < m_list->itemCount(); ++i)
      if (m_list->itemValue(i).toString().startsWith(preselect)) {
        line = i;
        break;
      }
  if (m_list->itemCount() > 0) m_list->selectItem(line);
  auto* help = new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [help] { help->show(QStringLiteral("Fachwahl")); });
}

void DlgFachWahl::pshOk() {
  // With no line selected the choice is empty, yet the dialog still ends with 1.
  m_auswahl = m_list->currentIndex() >= 0 ? m_list->itemValue(m_list->currentIndex()).toString() : QString();
  endDialog(1);
}

void DlgFachWahl::listBoxClick(const gui::ControlEvent& event) {
  // Only events from the subject list end the dialog; events from other controls are ignored.
  if (event.control == m_list) pshOk();
}

}  // namespace vz::inventory
