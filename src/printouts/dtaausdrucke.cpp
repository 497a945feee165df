/*
 * Lists the own printout definitions and adds, deletes and prints them, together with the dialog
 * that collects a new definition. The window never opens the table itself: use() binds a server to
 * the grid, and postInit switches it to the description order and restores the saved placement.
 * Adding and deleting each take the table's file lock around the change and refresh the grid
 * afterwards. Printing hands the current record's file name and description to printList; closing,
 * by button or Escape, saves the placement first.
 */
#include "printouts/dtaausdrucke.h"

#include <QFileInfo>
#include <QKeyEvent>

#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "controls/widgetplacement.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/printprotocol.h"

namespace vz {

namespace {
// One help topic is shared by the dialog and the window; the placement key is used both for
// restoring and for saving.
const QString kHelpTopic = QStringLiteral("Eigene_Listen_erstellen");
const QString kPlacement = QStringLiteral("Ausdrucke");
}  // namespace

DlgNeuAusdruck::DlgNeuAusdruck(QWidget* owner)
    : DialogWindow(owner, u"DLGNEUAUSDRUCK_VO"),
      m_beschreib(new SleStandard(this, 101)),
      m_datei(new SleStandard(this, 103)),
      m_group(control<gui::RadioButtonGroup>(u"RBGDATEN")),
      m_help(gui::addHelpKey(this, kHelpTopic)) {
  m_datei->setMaxLength(255);
  // The values are the source names stored in DATEN, the same texts DlgAusdruckWahl filters on.
  m_group->fillUsing({{QStringLiteral("RBD3"), QStringLiteral("Etat1")},
                      {QStringLiteral("RBD4"), QStringLiteral("Etat2")},
                      {QStringLiteral("RBD5"), QStringLiteral("Etat3")},
                      {QStringLiteral("RBD6"), QStringLiteral("Inventar")}});
  m_group->setValue(QStringLiteral("Etat1"));
  m_beschreib->setFocus();
}

QString DlgNeuAusdruck::beschreibung() const { return m_beschreib->text(); }
QString DlgNeuAusdruck::datei() const { return m_datei->text(); }
QString DlgNeuAusdruck::daten() const { return m_group->value().toString().trimmed(); }
void DlgNeuAusdruck::pshHilfe() { m_help->show(kHelpTopic); }

void DlgNeuAusdruck::pshPfad() {
  FileRequest request;
  request.kind = FileDialogKind::Open;
  request.caption = QStringLiteral("Zuständige Report-Datei auswählen...");
  request.directory = globalText("CREPPFAD");
  request.filters = {QStringLiteral("Reports (*.RPT *.rpt)")};
  // A missing report directory only triggers a warning; the file chooser still opens.
  if (!QFileInfo(resolvePath(request.directory)).isDir())
    utlMessageInfo(QStringLiteral("Report-Verzeichnis nicht gefunden!"));
  const QStringList files = UiService::instance().chooseFiles(request);
  // Only the base name is kept. Example: ".../LISTE.RPT" gives "LISTE", so a file picked in
  // another folder is later looked up in the report directory.
  if (!files.isEmpty() && !files.first().isEmpty()) m_datei->setText(QFileInfo(files.first()).completeBaseName());
  m_datei->setFocus();
}

DtaAusdrucke::DtaAusdrucke(QWidget* owner)
    : FormWindow(owner, u"DTAAUSDRUCKE_VO"),
      m_browser(new grid::DataBrowser(this, 100)),
      m_help(gui::addHelpKey(this, kHelpTopic)) {
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  m_browser->setReadOnly(true);
  m_browser->setCellMode(false);
  setCaption(QStringLiteral("Eigene Ausdrucke (Reports)"));
}

db::DbServer* DtaAusdrucke::server() const { return m_browser->server(); }

void DtaAusdrucke::use(db::DbServer* server, const QStringList& fields) {
  // A server without a parent is adopted and deleted with the window; one that already has a
  // parent keeps its owner.
  if (server && !server->parent()) server->setParent(this);
  m_browser->use(server, fields);
}

void DtaAusdrucke::goTop() {
  if (server()) server()->goTop();
}
void DtaAusdrucke::goBottom() {
  if (server()) server()->goBottom();
}
void DtaAusdrucke::skipPrevious() {
  if (server()) server()->skip(-1);
}
void DtaAusdrucke::skipNext() {
  if (!server()) return;
  server()->skip(1);
  // Stepping back after running past the end keeps the cursor on the last record.
  if (server()->eof()) server()->skip(-1);
}

void DtaAusdrucke::postInit() {
  setMinimumSize(designSize());
  // The list is sorted by description (the table's order AUSDRUCK).
  if (db::DbServer* s = server(); s && s->indexOrd() == 0 && s->setOrder(QStringLiteral("AUSDRUCK"))) {
    s->goTop();
    m_browser->refresh();
  }
  restoreFenster(kPlacement, this);
}

bool DtaAusdrucke::dispatch(QEvent* event) {
  // Escape goes through pshClose so the placement is saved before the window ends.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    pshClose();
    return true;
  }
  return FormWindow::dispatch(event);
}

void DtaAusdrucke::pshNeu() {
  const QString reportDir = globalText("CREPPFAD");
  DlgNeuAusdruck dialog(this);
  // Only result 2 aborts; any other result goes on.
  if (dialog.exec() == 2) return;
  const QString description = dialog.beschreibung();
  const QString file = dialog.datei().trimmed();
  const QString source = dialog.daten();

  // An empty name skips the name check, but the file test still needs a file. Example: "Liste"
  // gives the report directory + "Liste.RPT"; "sub\Liste" becomes "sub/Liste.RPT".
  const bool inside = file.isEmpty() || isSafeReportName(file);
  const QString path =
      resolvePath(reportDir + QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral(".RPT"));
  if (!inside || !QFileInfo(path).isFile()) {
    MessageRequest r;
    r.icon = MsgIcon::Exclamation;
    r.caption = QStringLiteral("Hinweis");
    r.text = QStringLiteral("Die Datei ") + (file + QStringLiteral(".rpt")).toUpper() +
             QStringLiteral(" sollte sich im") + QStringLiteral("\r\n") + QStringLiteral("Verzeichnis ") +
             reportDir.toUpper() + QStringLiteral(" befinden.") + QStringLiteral("\r\n") +
             QStringLiteral("Dies ist jedoch nicht der Fall!");
    UiService::instance().message(r);
    return;
  }
  db::DbServer* s = server();
  // No bound table and a failed lock both give the same hint.
  if (!s || !s->fLock()) {
    utlMessageInfo(QStringLiteral("Eintrag im Moment nicht möglich!"), QStringLiteral("Hinweis"));
    return;
  }
  // The file lock stays until the new record is whole.
  const bool ok = s->appendRecord({{s->fieldPos(u"DATEN"), source},
                                   {s->fieldPos(u"BESCHREIB"), description},
                                   {s->fieldPos(u"DATEINAME"), file},
                                   {s->fieldPos(u"QUELLE"), QStringLiteral("R")}});
  // The lock is released whether or not the append succeeded.
  s->unlock();
  m_browser->refresh();
  if (!ok) utlMessageInfo(QStringLiteral("Eintrag im Moment nicht möglich!"), QStringLiteral("Hinweis"));
}

void DtaAusdrucke::pshKill() {
  // The question comes first, so the answer is asked even when there is no record to delete.
  if (!utlMessageYesNo(QStringLiteral("Eintrag tatsächlich löschen?"), QStringLiteral("Abfrage"), 2)) return;
  db::DbServer* s = server();
  if (!s || s->eof()) return;
  if (!s->fLock()) {
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), QStringLiteral("Hinweis"));
    return;
  }
  // Marked only: other workstations may have the table open; the reorganisation packs it.
  const bool ok = s->deleteRecord() && s->commit();
  // Moving to the top takes the cursor off the deleted record before the grid is redrawn.
  s->goTop();
  s->unlock();
  m_browser->refresh();
  if (!ok) utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), QStringLiteral("Hinweis"));
}

void DtaAusdrucke::pshDrucken() {
  PrintRequest request;
  request.owner = this;
  // At end of table the request carries no own file or description.
  if (db::DbServer* s = server(); s && !s->eof()) {
    request.ownFile = s->fieldGet(u"DATEINAME").toString();
    request.ownDescription = s->fieldGet(u"BESCHREIB").toString();
  }
  printList(PrintList::OwnPrintouts, request);
}

void DtaAusdrucke::pshClose() {
  saveFenster(kPlacement, this);
  endWindow();
}

void DtaAusdrucke::pshHilfe() { m_help->show(kHelpTopic); }

}  // namespace vz
