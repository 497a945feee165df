/*
 * Shows the supplier table ETAT3.DBF read-only in a grid and handles its buttons: new, edit,
 * delete, search, print, help and close. The constructor opens the table shared and binds the
 * browser to it. postInit then enables the action buttons only when that open succeeded, so the
 * handlers behind them work on an open server. Edit and delete take the record lock first and
 * release it on every path, and each action ends by refreshing the browser so the grid follows the
 * server's current record.
 */
#include "budget/dtalieferant.h"

#include "budget/dlgsuchen.h"
#include "budget/lieferantdialog.h"
#include "core/calltrace.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/displaynames.h"
#include "data/records.h"
#include "controls/widgetplacement.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/printprotocol.h"

namespace vz {

namespace {

// The section under which postInit restores and pshClose saves the window placement.
const QString kLieferantSection = QStringLiteral("Lieferant");
// The caption of every info message the handlers show.
const QString kLieferantHinweis = QStringLiteral("Hinweis");

}  // namespace

DtaLieferant::DtaLieferant(QWidget* owner)
    : DtaWindow(owner, u"dtaLieferant_vo"), m_owner(owner), m_browser(new grid::DataBrowser(this, 100)) {
  VZ_TRACE();
  setWindowTitle(QStringLiteral("Lieferanten"));
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  auto* help = new gui::HelpDisplay(globalText("CPRGPFAD") + QStringLiteral("vuzire.chm"), this);
  help->setObjectName(QStringLiteral("help"));
  const QString dir = globalText("CDATPFAD");
  // The server gets this window as parent, and its files come from the data directory held in the
  // global CDATPFAD.
  m_server =
      new db::DbServer(resolvePath(dir + QStringLiteral("ETAT3.DBF")), db::OpenOptions(db::ShareMode::Shared), this);
  // On failure the browser stays unbound and its columns unset; postInit reads the same used()
  // state and keeps the action buttons off.
  if (!m_server->used()) {
    utlMessageStop(QStringLiteral("Die Lieferanten (ETAT3.DBF) lassen sich im Moment nicht öffnen."),
                   QStringLiteral("Fehler"));
    return;
  }
  // Deleted records are hidden before the index is set and the server moves to the top.
  m_server->setDeletedHidden(true);
  m_server->setIndex(resolvePath(dir + QStringLiteral("ETAT3.CDX")));
  m_server->goTop();
  using L = LieferantRecord;
  m_browser->use(m_server,
                 fieldNames({L::KUERZEL, L::LIEFERER, L::TELEFON, L::PLZ, L::ORT, L::STRASSE, L::FAX, L::KUNDEN_NR}));
  m_browser->setReadOnly(true);
  m_browser->setRecordSelector(true);
  m_browser->setCaptionFont(gui::makeFont(u"Arial", 8, true));
  m_browser->setCaptionHeight(30);
  m_browser->setAlternatingBackgrounds({QBrush(QColor(197, 240, 255)), QBrush(Qt::white)});
  // fields and widths must keep the order and count of the use() list above: the loop sets the
  // 1-based column n from index n - 1, e.g. column 2 gets LIEFERER at width 200.
  const QStringView fields[] = {L::KUERZEL, L::LIEFERER, L::TELEFON, L::PLZ, L::ORT, L::STRASSE, L::FAX, L::KUNDEN_NR};
  const int widths[] = {60, 200, 130, 60, 130, 130, 130, 100};
  for (int n = 1; n <= 8; ++n) {
    m_browser->setCaption(n, fieldCaption(u"ETAT3", fields[n - 1]));
    m_browser->setWidth(n, widths[n - 1]);
  }
  m_browser->refresh();
}

DtaLieferant::~DtaLieferant() {
  // The browser lets go of the server before the server is closed.
  m_browser->use(nullptr);
  if (m_server) m_server->close();
}

void DtaLieferant::postInit() {
  setMinimumSize(designSize());
  restoreFenster(kLieferantSection, this);
  // One open flag drives all five action buttons; the other controls keep the state the template
  // gives them.
  const bool open = m_server && m_server->used();
  control(u"PSHDRUCKEN")->asWidget()->setEnabled(open);
  for (const char16_t* name : {u"PSHNEU", u"PSHEDIT", u"PSHKILL", u"PSHSUCHEN"})
    control(QStringView(name))->asWidget()->setEnabled(open);
}

std::uint32_t DtaLieferant::sucheLieferant(db::DbServer& server, const QString& text) {
  const QString wanted = text.trimmed().toUpper();
  const std::uint32_t before = server.recNo();
  std::uint32_t hit = 0;
  // Notifications stay held during the scan, and goTo(before) runs before resetNotification, so
  // listeners only see the record the server started on.
  server.suspendNotification();
  // Walks from the top in the server's current order, which is the ETAT3.CDX index in this window,
  // and stops at the first name whose leading characters, uppercased, equal the text, e.g. " ab "
  // becomes "AB" and matches "Abel" but not "Bach".
  for (server.goTop(); !server.eof(); server.skip())
    if (server.fieldGet(LieferantRecord::LIEFERER).toString().toUpper().left(wanted.size()) == wanted &&
        server.fieldGet(LieferantRecord::LIEFERER).toString().size() >= wanted.size()) {
      hit = server.recNo();
      break;
    }
  server.goTo(before);
  server.resetNotification();
  return hit;
}

void DtaLieferant::pshNeu() {
  VZ_TRACE();
  DlgNeuLieferant dialog(m_owner);
  // Any result but 2 goes on; the dialog's pshOk ends with 1 only when Kürzel and name are filled.
  if (dialog.exec() == 2) return;
  const QStringList werte = dialog.werte();
  LieferantRecord neu;
  neu.setDialogTexts(werte);
  const bool ok = m_server->appendRecord(neu.values(*m_server));
  // The browser is refreshed whether or not the append succeeded; the message follows.
  m_browser->refresh();
  if (!ok) utlMessageInfo(QStringLiteral("Neueintrag im Moment nicht möglich!"), kLieferantHinweis);
}

void DtaLieferant::pshEdit() {
  VZ_TRACE();
  // At end of file there is no current record to edit.
  if (m_server->eof()) return;
  // The lock is taken before the dialog opens and held for as long as it is shown.
  if (!m_server->rLock()) {
    utlMessageInfo(QStringLiteral("Änderung im Moment nicht möglich!"), kLieferantHinweis);
    return;
  }
  // The record is read under the lock, so the dialog starts from its stored values.
  LieferantRecord lieferant = LieferantRecord::read(*m_server);
  DlgEditLieferant dialog(m_owner, lieferant.dialogTexts());
  if (dialog.exec() == 2) {
    m_server->unlock();
    m_browser->rereadRows();  // the dialog showed the record as it is now
    return;
  }
  lieferant.setDialogTexts(dialog.werte());
  // commit runs only when putFields succeeded; the lock is released in either case.
  const bool ok = m_server->putFields(lieferant.values(*m_server)) && m_server->commit();
  m_server->unlock();
  m_browser->refresh();
  if (!ok) utlMessageInfo(QStringLiteral("Änderung im Moment nicht möglich!"), kLieferantHinweis);
}

void DtaLieferant::pshKill() {
  VZ_TRACE();
  if (m_server->eof()) return;
  if (!utlMessageYesNo(QStringLiteral("Soll der Lieferant ") +
                           m_server->fieldGet(LieferantRecord::LIEFERER).toString().trimmed() +
                           QStringLiteral(" wirklich gelöscht werden?"),
                       QStringLiteral("Abfrage"), 2))
    return;
  // Each step runs only if the one before it succeeded, and unlock follows in every case.
  const bool ok = m_server->rLock() && m_server->deleteRecord() && m_server->commit();
  m_server->unlock();
  if (ok) {
    // After a delete the server moves to the next shown record; when the deleted one was the last,
    // skip reaches end of file and skip(-1) steps back to the new last record.
    m_server->skip();
    if (m_server->eof()) m_server->skip(-1);
  } else {
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kLieferantHinweis);
  }
  m_browser->refresh();
}

void DtaLieferant::pshSuchen() {
  VZ_TRACE();
  DlgSuchen dialog(m_owner);
  dialog.setWindowTitle(QStringLiteral("Lieferant suchen"));
  if (dialog.exec() == 2) return;
  // The search leaves the server where it was, so only a hit moves it.
  const std::uint32_t hit = sucheLieferant(*m_server, dialog.suchText());
  if (hit == 0)
    utlMessageInfo(QStringLiteral("Eintrag nicht gefunden."), kLieferantHinweis);
  else
    m_server->goTo(hit);
  m_browser->refresh();
}

void DtaLieferant::pshDrucken() {
  VZ_TRACE();
  // A server that failed to open gives no printout.
  if (!m_server->used()) return;
  PrintRequest request;
  request.owner = this;
  // The print procedure gets the server itself, with its index and current position, as the list.
  request.list = m_server;
  printList(PrintList::Suppliers, request);
}

void DtaLieferant::pshHilfe() {
  // Finds the display the constructor created by its object name; nothing happens when there is
  // none.
  if (auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"))) help->show(QStringLiteral("Lieferanten"));
}

void DtaLieferant::pshClose() {
  VZ_TRACE();
  // The placement is saved before endWindow closes the window.
  saveFenster(kLieferantSection, this);
  endWindow();
}

}  // namespace vz
