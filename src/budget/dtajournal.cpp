/*
 * Shows every booking of the active year, read-only, in a grid over the bookings table returned by
 * openBookingsTable, and runs the journal's buttons on it. The constructor registers the journal
 * functions and binds the grid only if the table opened. postInit enables the table buttons on the
 * same condition; export also needs an exporter registered with setExporter. A double click goes
 * to filterByColumn, which builds a journal::Selektion from the current booking, applies its
 * filter and writes its label to TXTSELEKTION. The destructor detaches the grid before closing the
 * table.
 */
#include "budget/dtajournal.h"
#include "budget/windowparts.h"

#include <QPushButton>

#include "budget/budgetyears.h"
#include "budget/dlgselekt.h"
#include "budget/journal.h"
#include "core/calltrace.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "controls/widgetplacement.h"
#include "data/displaynames.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/printprotocol.h"

namespace vz {

namespace {

const QString kJournalSection = QStringLiteral("Journal");

// A function-local static holds the exporter, which stays empty until setExporter assigns one.
// While it is empty, the export button is disabled and pshExcel does nothing.
DtaJournal::Exporter& exporter() {
  static DtaJournal::Exporter e;
  return e;
}

}  // namespace

void DtaJournal::setExporter(Exporter e) { exporter() = std::move(e); }

DtaJournal::DtaJournal(QWidget* owner)
    : DtaWindow(owner, u"dtaJournal_vo"), m_owner(owner), m_browser(new grid::DataBrowser(this, 104)) {
  VZ_TRACE();
  journal::registerFunctions();
  setWindowTitle(QStringLiteral("Buchungsjournal"));
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  auto* help = new gui::HelpDisplay(globalText("CPRGPFAD") + QStringLiteral("vuzire.chm"), this);
  help->setObjectName(QStringLiteral("help"));

  m_server = openBookingsTable(this);
  // With no open table, the grid stays unbound. Each button handler checks used() again before
  // touching the table.
  if (!m_server->used()) return;
  m_server->goTop();

  m_browser->use(m_server, fieldNames({BuchungRecord::KONTO, BuchungRecord::EMPF, BuchungRecord::LEISTUNG,
                                       BuchungRecord::BETRAG, BuchungRecord::B_DATUM, BuchungRecord::R_DATUM,
                                       BuchungRecord::RECHN_NR, BuchungRecord::KAEUFER}));
  m_browser->setReadOnly(true);
  m_browser->setCellMode(true);
  m_browser->setRecordSelector(true);
  // The first column, the account key, stays in view while the other columns scroll sideways.
  m_browser->setFrozenColumns(1);
  m_browser->setCaptionFont(gui::makeFont(u"Arial", 8, true));
  m_browser->setCaptionHeight(30);
  m_browser->setAlternatingBackgrounds({QBrush(QColor(197, 240, 255)), QBrush(Qt::white)});
  const QStringView fields[] = {BuchungRecord::KONTO,    BuchungRecord::EMPF,    BuchungRecord::LEISTUNG,
                                BuchungRecord::BETRAG,   BuchungRecord::B_DATUM, BuchungRecord::R_DATUM,
                                BuchungRecord::RECHN_NR, BuchungRecord::KAEUFER};
  for (int n = 1; n <= 8; ++n) m_browser->setCaption(n, fieldCaption(u"ETAT2", fields[n - 1]));
  // Columns 5 and 6 are the booking and invoice dates.
  m_browser->setAlignment(5, Qt::AlignCenter);
  m_browser->setAlignment(6, Qt::AlignCenter);
  m_browser->refresh();
}

DtaJournal::~DtaJournal() {
  // The grid lets go of the table before the table is closed.
  m_browser->use(nullptr);
  if (m_server) m_server->close();
}

QWidget* DtaJournal::button(const char* name) const { return control(QString::fromLatin1(name))->asWidget(); }

QString DtaJournal::selektion() const { return control(u"TXTSELEKTION")->asWidget()->property("text").toString(); }
QString DtaJournal::sortierung() const {
  // If the control is not a QPushButton, the result is an empty string.
  return qobject_cast<QPushButton*>(button("PSHSORTIER")) ? qobject_cast<QPushButton*>(button("PSHSORTIER"))->text()
                                                          : QString();
}

void DtaJournal::postInit() {
  setMinimumSize(designSize());
  restoreFenster(kJournalSection, this);
  const bool open = m_server && m_server->used();
  button("PSHDRUCKEN")->setEnabled(open);
  button("PSHEXCEL")->setEnabled(open && bool(exporter()));
  for (const char* name : {"PSHSORTIER", "PSHSUMME"}) button(name)->setEnabled(open);
}

void DtaJournal::textAnzeige(const QString& text) { control(u"TXTSELEKTION")->setText(text); }

void DtaJournal::pshSortier() {
  VZ_TRACE();
  if (!m_server->used()) return;
  const QString tag = m_server->orderInfo(db::OrderInfoKind::Name).toString();
  // The next order follows from the current tag's name. An empty caption leaves the order and
  // caption unchanged, but the cursor still goes to the top and the grid is refreshed.
  const journal::Sortierung next = journal::naechsteSortierung(tag);
  if (!next.caption.isEmpty()) {
    m_server->setOrder(Value(next.tag));
    control(u"PSHSORTIER")->setText(next.caption);
  }
  m_server->goTop();
  auto* b = qobject_cast<QPushButton*>(button("PSHSORTIER"));
  b->setEnabled(false);
  b->setDefault(false);
  b->setEnabled(true);
  m_browser->refresh();
}

void DtaJournal::pshSumme() {
  VZ_TRACE();
  if (!m_server->used()) return;
  const double sum = journal::summe(*m_server);
  utlMessageInfo(journal::summenText(sum, getRechnungsJahr().trimmed().toInt()), QStringLiteral("Gebuchte Summe:"));
}

void DtaJournal::pshDrucken() {
  VZ_TRACE();
  if (!m_server->used()) return;
  PrintRequest request;
  request.owner = this;
  request.list = m_server;
  printList(PrintList::Journal, request);
}

void DtaJournal::pshExcel() {
  VZ_TRACE();
  // Both conditions are checked again here, independently of the button state set in postInit.
  if (exporter() && m_server->used()) exporter()(this, m_browser);
}

void DtaJournal::pshHilfe() {
  if (auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"))) help->show(QStringLiteral("Buchungsjournal"));
}

void DtaJournal::pshClose() {
  VZ_TRACE();
  // Only this path saves the window placement; the destructor does not.
  saveFenster(kJournalSection, this);
  endWindow();
}

void DtaJournal::cellDoubleClick(const gui::ControlEvent& event) { filterByColumn(event.column); }

void DtaJournal::filterByColumn(int column) {
  if (!m_server->used()) return;
  std::optional<journal::Selektion> sel;
  // At eof there is no current booking, so no selection is made. The old filter stays, and the
  // view is still reset to the top.
  if (!m_server->eof()) {
    const auto text = [this](QStringView field) { return m_server->fieldGet(field).toString(); };
    if (column == 1) {
      // The key is padded to 27 characters, so the parts split at fixed positions: the first 15
      // characters, then from index 16 on.
      const QString key = text(BuchungRecord::KONTO).leftJustified(27, u' ');
      DlgSelekt dialog(m_owner);
      dialog.setWahl1(key.left(15));
      dialog.setWahl2(key.mid(16));
      dialog.setWahl3(key);
      if (dialog.exec() == 1) sel = journal::kontoSelektion(dialog.wahl(), key);
    } else if (column == 2 || column == 3 || column == 8) {
      // Column 2 maps to EMPF, column 3 to LEISTUNG and column 8 to KAEUFER.
      const QStringView field = column == 2   ? BuchungRecord::EMPF
                                : column == 3 ? BuchungRecord::LEISTUNG
                                              : BuchungRecord::KAEUFER;
      const QString value = text(field);
      const bool ja = utlMessageYesNo(
          QStringLiteral("Soll nur ") + value.toUpper().trimmed() + QStringLiteral(" angezeigt werden?"),
          QStringLiteral("Abfrage"), 1);
      // Both answers produce a selection. The answer is passed to feldSelektion as ja.
      sel = journal::feldSelektion(column, value, ja);
    } else if (column == 5) {
      const QString datum = text(BuchungRecord::B_DATUM);
      DlgSelekt dialog(m_owner);
      dialog.setWahl1(QStringLiteral("Tag: ") + datum);
      dialog.setWahl2(QStringLiteral("Woche"));
      dialog.setWahl3(QStringLiteral("Monat"));
      // The day option carries the booking date. Week and month are resolved by datumSelektion
      // using the accounting year.
      if (dialog.exec() == 1) sel = journal::datumSelektion(dialog.wahl(), datum, getRechnungsJahr().toInt());
    }
  }
  // Only a selection that was made replaces the filter and the label. A cancelled dialog or an
  // unhandled column keeps both.
  if (sel) {
    m_server->setFilter(sel->filter);
    textAnzeige(sel->text);
  }
  m_server->goTop();
  m_browser->refresh();
}

}  // namespace vz
