/*
 * Three list dialogs for picking an inventory kind or a room. CmbArt fills its list by scanning
 * INV_ART itself, while CmbRaum and DlgRaumWahl copy the program-wide defined-rooms list, so
 * getDefRaum() must have run first or their lists stay empty. Each dialog's choice is read
 * afterwards through its accessor, which gives the current line's text. CmbArt and CmbRaum end
 * with 1 on a click in their list; DlgRaumWahl only preselects a line and waits for a button.
 */
#include "inventory/pickers.h"

#include "data/records.h"
#include "inventory/definitionen.h"
#include "inventory/numbering.h"
#include "platform/db/dbserver.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"

namespace vz::inventory {

namespace {

// A list with no current line (index below 0) gives an empty choice instead of reading a line that
// does not exist.
QString current(const gui::ListBox* list) { return list->currentIndex() >= 0 ? list->currentItemText() : QString(); }

// The line of the first list element that begins with `value`, else the first line.
void preselect(gui::ListBox* list, const QStringList& elements, const QString& value) {
  int line = 0;
  if (!value.isEmpty())
    for (const QString& e : elements)
      if (e.startsWith(value)) {
        line = qMax(0, list->findItem(e));
        break;
      }
  // An empty list gets no selection at all.
  if (list->itemCount() > 0) list->selectItem(line);
}

}  // namespace

CmbArt::CmbArt(QWidget* owner, const QString&)
    : DlgWindow(owner, u"cmbArt_vo"), m_list(control<gui::ListBox>(u"LST1")) {
  for (const QString& art : getArt()) m_list->addItem(art);
  m_list->setStyleSheet(QStringLiteral("QListWidget { background: cyan; }"));
  gui::addHelpKey(this, QStringLiteral("inventar-arten"));
}

QStringList CmbArt::getArt() {
  QStringList kinds;
  // A table that cannot be opened gives an empty list, not an error.
  if (auto table = openDataTable(QStringLiteral("INV_ART.DBF"), QStringLiteral("INV_ART.CDX")))
    for (table->goTop(); !table->eof(); table->skip(1)) kinds << table->fieldGet(ArtRecord::ART).toString();
  return kinds;
}

QString CmbArt::art() const { return current(m_list); }

void CmbArt::listBoxSelect(const gui::ControlEvent& event) {
  if (event.control == m_list) endDialog(1);
}

CmbRaum::CmbRaum(QWidget* owner, const QString&)
    : DlgWindow(owner, u"cmbRaum_vo"), m_list(control<gui::ListBox>(u"LST1")) {
  for (const QString& raum : defRaum()) m_list->addItem(raum);
  m_list->setStyleSheet(QStringLiteral("QListWidget { background: cyan; }"));
  gui::addHelpKey(this, QStringLiteral("inventar-standorte"));
}

QString CmbRaum::raum() const { return current(m_list); }

void CmbRaum::listBoxSelect(const gui::ControlEvent& event) {
  if (event.control == m_list) endDialog(1);
}

DlgRaumWahl::DlgRaumWahl(QWidget* owner, const QString& value)
    : DlgWindow(owner, u"dlgRaumWahl_vo"), m_list(control<gui::ListBox>(u"LSTRAUM")) {
  for (const QString& raum : defRaum()) m_list->addItem(raum);
  preselect(m_list, defRaum(), value);
  gui::addHelpKey(this, QStringLiteral("inventar-druck"));
}

QString DlgRaumWahl::auswahl() const { return current(m_list); }

}  // namespace vz::inventory
