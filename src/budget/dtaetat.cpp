/*
 * Shows the accounts of the active year in a grid, opened shared from the data path, and runs the
 * budget window's buttons on it. The constructor opens the table and sets up the grid. If the
 * table cannot be opened or is empty, postInit leaves the matching buttons disabled. Bookings
 * windows come from the opener registered with setBookingsOpener and are tracked in m_bookings as
 * guarded pointers. While any of them lives, "Schließen" stays disabled; the destroyed handler and
 * makeNew turn it back on. queryClose closes the bookings windows first. Then closeSteps releases
 * the grid and table, saves the placement and lowers the ETATOPEN counter, and it does this only
 * once.
 */
#include "budget/dtaetat.h"

#include <QPushButton>

#include "budget/budgetyears.h"
#include "budget/dlgbetrag.h"
#include "budget/dlgneukonto.h"
#include "budget/dlgselekt.h"
#include "budget/dlgsuchen.h"
#include "budget/etatkonten.h"
#include "budget/windowparts.h"
#include "core/calltrace.h"
#include "controls/desktop.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "controls/widgetplacement.h"
#include "data/displaynames.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/printprotocol.h"

namespace vz {

namespace {

const QString kEtatSection = QStringLiteral("Etat");
const QString kEtatHinweis = QStringLiteral("Hinweis");

// A function-local static holds the opener, which stays empty until setBookingsOpener assigns one.
// An empty opener disables the bookings button and makes pshBuchen return early.
DtaEtat::BookingsOpener& bookingsOpener() {
  static DtaEtat::BookingsOpener opener;
  return opener;
}

}  // namespace

void DtaEtat::setBookingsOpener(BookingsOpener opener) { bookingsOpener() = std::move(opener); }

DtaEtat::DtaEtat(QWidget* owner)
    : DtaWindow(owner, u"DTAETAT_VO"), m_owner(owner), m_browser(new grid::DataBrowser(this, 100)) {
  VZ_TRACE();
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  auto* help = new gui::HelpDisplay(globalText("CPRGPFAD") + QStringLiteral("vuzire.chm"), this);
  help->setObjectName(QStringLiteral("help"));

  const QString dir = globalText("CDATPFAD");
  m_server =
      new db::DbServer(resolvePath(dir + QStringLiteral("ETAT1.DBF")), db::OpenOptions(db::ShareMode::Shared), this);
  // When the table cannot be opened, the constructor stops before the grid is set up.
  // m_emptyAtStart is set so that postInit also disables the bookings button.
  if (!m_server->used()) {
    utlMessageStop(QStringLiteral("Die Konten (ETAT1.DBF) lassen sich im Moment nicht öffnen."),
                   QStringLiteral("Fehler"));
    m_emptyAtStart = true;
    return;
  }
  m_server->setDeletedHidden(true);
  m_server->setIndex(resolvePath(dir + QStringLiteral("ETAT1.CDX")));
  m_server->goTop();
  // This is read only once here, so accounts created later do not enable the bookings button.
  m_emptyAtStart = m_server->recCount() == 0;

  m_browser->use(m_server, fieldNames({KontoRecord::KONTO, KontoRecord::V_BETR, KontoRecord::B_BETR,
                                       KontoRecord::R_BETR, KontoRecord::L_BUCH}));
  m_browser->setCellMode(true);
  m_browser->setRecordSelector(true);
  m_browser->setCaptionFont(gui::makeFont(u"Arial", 8, true));
  m_browser->setCaptionHeight(30);
  m_browser->setAlternatingBackgrounds({QBrush(QColor(197, 240, 255)), QBrush(Qt::white)});
  const QStringView fields[] = {KontoRecord::KONTO, KontoRecord::V_BETR, KontoRecord::B_BETR, KontoRecord::R_BETR,
                                KontoRecord::L_BUCH};
  const int widths[] = {212, 130, 130, 130, 130};
  // Grid columns count from 1 and the arrays from 0, so column n takes entry n-1. For example,
  // column 1 gets KONTO with width 212.
  for (int n = 1; n <= 5; ++n) {
    m_browser->setCaption(n, fieldCaption(u"ETAT1", fields[n - 1]));
    m_browser->setWidth(n, widths[n - 1]);
  }
  // Column 4 is R_BETR. A negative remainder shows white on red and a positive one black on green;
  // zero matches neither condition and keeps the row colours.
  m_browser->addColorCondition(4, QStringLiteral("R_Betr<0"), Qt::white, QBrush(Qt::red));
  m_browser->addColorCondition(4, QStringLiteral("R_Betr>0"), Qt::black, QBrush(Qt::green));
  m_browser->setAlignment(5, Qt::AlignCenter);
  m_browser->refresh();
}

QWidget* DtaEtat::button(const char* name) const { return control(QString::fromLatin1(name))->asWidget(); }

void DtaEtat::postInit() {
  setSystemMenu(false);
  setMinimumSize(designSize());
  restoreFenster(kEtatSection, this);
  // An empty table gives no bookings for the life of the window.
  button("PSHBUCHEN")->setEnabled(bool(bookingsOpener()) && !m_emptyAtStart);
  // With no table, every table button is disabled. PSHBUCHEN is already off because m_emptyAtStart
  // was set in the constructor.
  if (!m_server->used())
    for (const char* name : {"PSHSUMME", "PSHSUCHEN", "PSHNEUKONTO", "PSHKILLKONTO", "PSHDRUCKEN"})
      button(name)->setEnabled(false);
}

void DtaEtat::pshSumme() {
  VZ_TRACE();
  const etat::Summen s = etat::summen(*m_server);
  utlMessageInfo(etat::summenText(s, getRechnungsJahr().trimmed().toInt()), QStringLiteral("Summen"));
}

void DtaEtat::pshDrucken() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHDRUCKEN"));
  PrintRequest request;
  request.owner = this;
  request.list = m_server;
  printList(PrintList::Budget, request);
}

void DtaEtat::pshKillKonto() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHKILLKONTO"));
  // At eof there is no current account, so there is nothing to check or delete.
  if (m_server->eof()) return;
  // Only LoeschGrund::Frei leads to deletion, and only after the user confirms. Every other result
  // shows a message and leaves the record alone.
  switch (etat::loeschPruefung(*m_server, globalText("CDATPFAD"))) {
    case etat::LoeschGrund::Frei:
      if (!utlMessageYesNo(QStringLiteral("Soll dieses Konto tatsächlich gelöscht werden?"), QStringLiteral("Abfrage"),
                           2))
        return;
      if (!etat::kontoLoeschen(*m_server)) {
        utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kEtatHinweis);
        return;
      }
      // After deletion the cursor moves to the first record, so it rests on an existing account.
      m_server->goTop();
      return;
    case etat::LoeschGrund::Betraege:
    case etat::LoeschGrund::Buchungen:
      utlMessageAlert(QStringLiteral("Löschen ist nur möglich, wenn keine Buchungen\r\nauf dem Konto vorhanden "
                                     "sind\r\nund kein Verfügungsbetrag eingegeben ist!"),
                      kEtatHinweis);
      return;
    case etat::LoeschGrund::NichtLesbar:
      utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kEtatHinweis);
      return;
  }
}

void DtaEtat::pshNeuKonto() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHNEUKONTO"));
  DlgNeuKonto dialog(this);
  if (dialog.exec() != 1) return;
  // The key is built from the dialog's number and name. If creation fails, the grid is not
  // refreshed.
  if (!etat::kontoAnlegen(*m_server, etat::kontoKey(dialog.nummer(), dialog.bezeichner()))) {
    utlMessageInfo(QStringLiteral("Neuanlage im Moment nicht möglich!"), kEtatHinweis);
    return;
  }
  m_browser->refresh();
}

void DtaEtat::cellDoubleClick(const gui::ControlEvent& event) {
  if (m_server->eof()) return;
  // Column 2 is V_BETR and column 1 is KONTO. Double clicks on other columns, or at eof, do
  // nothing.
  if (event.column == 2) editAmount();
  if (event.column == 1) selectByKey();
}

void DtaEtat::editAmount() {
  DlgBetrag dialog(m_owner);
  dialog.setBetrag(m_server->fieldGet(KontoRecord::V_BETR).toNumber());
  // A cancelled dialog only rereads the visible rows and writes nothing.
  if (dialog.exec() != 1) {
    m_browser->rereadRows();
    return;
  }
  // The text amount goes through betragAusText. The grid is refreshed whether or not the write
  // succeeded.
  if (!etat::verfuegungSetzen(*m_server, etat::betragAusText(dialog.neuBetrag())))
    utlMessageInfo(QStringLiteral("Eintrag im Moment nicht möglich!"), kEtatHinweis);
  m_browser->refresh();
}

void DtaEtat::selectByKey() {
  // Padding to kKontoLength makes left(15) and mid(16) cut at fixed positions even when the stored
  // key is shorter. The character at index 15 belongs to neither part.
  const QString key = m_server->fieldGet(KontoRecord::KONTO).toString().leftJustified(etat::kKontoLength, u' ');
  DlgSelekt dialog(m_owner);
  dialog.setWahl1(key.left(15));
  dialog.setWahl2(key.mid(16));
  dialog.setWahl3(key);
  if (dialog.exec() != 1) return;
  // The filter comes from the chosen option and the key. goTop then moves to the first account
  // that still matches.
  m_server->setFilter(etat::kontoSelektion(dialog.wahl(), key));
  m_server->goTop();
  m_browser->refresh();
}

void DtaEtat::pshBuchen() {
  VZ_TRACE();
  const QString key = m_server->fieldGet(KontoRecord::KONTO).toString();
  // A blank key on the current record means no account exists yet.
  if (key.trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Buchen erst möglich, nachdem ein Konto angelegt ist!"), kEtatHinweis);
    return;
  }
  if (!bookingsOpener()) return;
  // "Schließen" is disabled before the window is created. If the opener returns null,
  // updateCloseButton derives the state again from the remaining bookings windows.
  button("PSHCLOSE")->setEnabled(false);
  QWidget* window = bookingsOpener()(this, m_server, etat::buchungsFilter(key), key);
  if (!window) {
    updateCloseButton();
    return;
  }
  m_bookings << window;
  // When a bookings window is destroyed, it is dropped from the list, and "Schließen" comes back
  // once the list is empty.
  connect(window, &QObject::destroyed, this, [this, window] {
    m_bookings.removeAll(window);
    updateCloseButton();
  });
  window->setWindowTitle(QStringLiteral("Buchungen:  ") + key + QStringLiteral("  ") +
                         jahrAngabe(globalText("CRECHNUNGSJAHR")));
  if (auto* form = qobject_cast<gui::FormWindow*>(window))
    form->showWindow(getScreenX() < 1024 ? gui::FormWindow::ShowState::Maximized : gui::FormWindow::ShowState::Normal);
  else
    window->show();
}

void DtaEtat::pshSuchen() {
  VZ_TRACE();
  DlgSuchen dialog(m_owner);
  dialog.setWindowTitle(QStringLiteral("Konto suchen"));
  dialog.center();
  if (dialog.exec() != 1) return;
  const std::uint32_t hit = etat::sucheKonto(*m_server, dialog.suchText());
  // sucheKonto returns a record number, and 0 means no match; otherwise the cursor jumps to that
  // record.
  if (hit == 0) {
    utlMessageInfo(QStringLiteral("Konto nicht gefunden."), kEtatHinweis);
    return;
  }
  m_server->goTo(hit);
}

void DtaEtat::pshHilfe() {
  if (auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"))) help->show(QStringLiteral("Etat"));
}

void DtaEtat::makeNew(QWidget* closing) {
  m_bookings.removeAll(closing);
  // Totals were written through another server: read the record again.
  if (m_server->used() && !m_server->eof()) m_server->goTo(m_server->recNo());
  m_browser->refresh();
  updateCloseButton();
}

// Only windows that still exist are counted, so entries whose window is gone do not count even
// before they are purged.
int DtaEtat::openBookings() const {
  int n = 0;
  for (const QPointer<QWidget>& w : m_bookings)
    if (w) ++n;
  return n;
}

void DtaEtat::updateCloseButton() {
  // Entries whose windows have been destroyed are removed before the list decides the button
  // state.
  m_bookings.removeAll(nullptr);
  button("PSHCLOSE")->setEnabled(m_bookings.isEmpty());
}

void DtaEtat::closeSteps() {
  // A second call returns at once, so the server is closed once and ETATOPEN is lowered only once.
  if (m_closing) return;
  m_closing = true;
  m_browser->use(nullptr);
  if (m_server) m_server->close();
  saveFenster(kEtatSection, this);
  const double open = getGlobal(Symbol(QStringLiteral("ETATOPEN"))).toNumber();
  // The counter never drops below zero: 1 becomes 0, and 0 stays 0.
  setGlobal(Symbol(QStringLiteral("ETATOPEN")), qMax(0.0, open - 1));
}

void DtaEtat::pshClose() {
  VZ_TRACE();
  // The button and the window's own close both go through queryClose, so the bookings windows are
  // checked either way.
  if (!queryClose()) return;
  endWindow();
}

bool DtaEtat::queryClose() {
  // Bookings windows use this window's accounts server: they close first.
  for (const QPointer<QWidget>& w : QList<QPointer<QWidget>>(m_bookings))
    if (w) w->close();
  m_bookings.removeAll(nullptr);
  // A bookings window that is still visible refused to close. The accounts window then stays open
  // and closeSteps does not run.
  for (const QPointer<QWidget>& w : m_bookings)
    if (w->isVisible()) return false;
  closeSteps();
  return true;
}

}  // namespace vz
