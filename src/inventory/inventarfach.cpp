/*
 * Shows the subject table INV_FACH in a grid and carries out the subject definitions through three
 * modal dialogs: DlgFachNeu collects a new code and name, DlgFachAendern a new code and name for
 * the current subject, and DlgNummerNeu a new archive-number length. Each button handler of
 * InventarFach runs its dialog, hands the result with the window's table server to the shared
 * definition routines, then refreshes the grid. DlgFachNeu opens its own handle to list the
 * existing codes, while DlgNummerNeu reads the window's own server and moves it. Closing refills
 * the defined-subjects list.
 */
#include "inventory/inventarfach.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include "controls/sle_num.h"
#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/records.h"
#include "inventory/definitionen.h"
#include "inventory/defwindow.h"
#include "inventory/numbering.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/printprotocol.h"

namespace vz::inventory {

namespace {

const QString kFachHinweis = QStringLiteral("Hinweis");
const QString kTopic = QStringLiteral("inventar-faecher");

// Looks a control up by its resource name; an unknown name gives an empty string rather than
// failing, and setTextOf then does nothing.
QString textOf(const gui::Window& w, const char* name) {
  const gui::Control* c = w.control(QString::fromLatin1(name));
  return c ? c->text() : QString();
}

void setTextOf(gui::Window& w, const char* name, const QString& text) {
  if (gui::Control* c = w.control(QString::fromLatin1(name))) c->setText(text);
}

}  // namespace

// ---- the window

InventarFach::InventarFach(QWidget* owner)
    : DtaWindow(owner, u"InventarFach_vo"),
      m_owner(owner),
      m_browser(new grid::DataBrowser(this, 100)),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  // Refills the list of subjects found on items, read from INVENTAR.DBF, each time the window
  // opens.
  getExistFaecher();
  // release() hands the server from the unique_ptr to the window; setParent makes Qt delete it
  // with the window, and m_server, being a QPointer, becomes null if the server is deleted first.
  m_server = openDataTable(QStringLiteral("INV_FACH.DBF"), QStringLiteral("INV_FACH.CDX")).release();
  if (m_server) {
    m_server->setParent(this);
    m_server->goTop();
    m_browser->use(m_server,
                   fieldNames({FachRecord::FACH, FachRecord::BEZEICHN, FachRecord::LAST_NUM, FachRecord::NR_LAENGE}));
  }
  styleDefinitionGrid(*m_browser);
  const char* captions[] = {"Fach", "Bezeichnung", "Letzte Nummer", "Nummern-Länge"};
  const int widths[] = {100, 150, 130, 130};
  // Bounded by both the grid's column count and the four entries of captions and widths, so a grid
  // with fewer columns never reads past the arrays; columns count from 1, hence n - 1.
  for (int n = 1; n <= m_browser->columnCount() && n <= 4; ++n) {
    m_browser->setCaption(n, QString::fromUtf8(captions[n - 1]));
    m_browser->setWidth(n, widths[n - 1]);
  }
  m_browser->refresh();
  addDefinitionKeys(
      this, [this] { pshClose(); }, [this] { pshHilfe(); });
  // Without a table, the buttons whose handlers use m_server are switched off, since those
  // handlers do not test it for null; Help and Close stay usable.
  if (!m_server)
    for (const char* name : {"PSHNEU", "PSHAENDERN", "PSHNUMMER", "PSHKILL", "PSHDRUCKEN"})
      if (gui::Control* c = control(QString::fromLatin1(name))) c->asWidget()->setEnabled(false);
}

void InventarFach::columnWidthAuto(const QString& field) {
  if (!m_server) return;
  // others sums the widths of every column but the matched one, with negative widths counted as 0.
  int column = 0, others = 0;
  for (int n = 1; n <= m_browser->columnCount(); ++n) {
    if (m_browser->column(n).name.compare(field, Qt::CaseInsensitive) == 0)
      column = n;
    else
      others += qMax(0, m_browser->column(n).width);
  }
  // A field that is not in the grid (matched case-insensitively) leaves every width as it was.
  if (!column) return;
  // The data area: the grid less its frame, record selector and vertical scroll bar.
  const int area = m_browser->width() - 2 * m_browser->frameWidth() - m_browser->verticalHeader()->width() -
                   m_browser->verticalScrollBar()->sizeHint().width();
  // Example: a grid 600 wide with a frame of 1 (2 for both sides), a record selector of 20 and a
  // scroll bar of 17 gives an area of 561; the other columns take 100 + 130 + 130 = 360, so the
  // name column gets 561 - 360 - 1 = 200. When the other columns already fill the area, it still
  // gets 10.
  m_browser->setWidth(column, qMax(10, area - others - 1));
}

void InventarFach::postInit() {
  DtaWindow::postInit();
  // Once, at the size the window opens with: after the first layout has placed the grid.
  QTimer::singleShot(0, this, [this] { columnWidthAuto(FachRecord::BEZEICHN.toString()); });
}

void InventarFach::pshNeu() {
  DlgFachNeu dlg(m_owner);
  if (dlg.exec() != 1) return;
  // The new subject takes the number length of the record the grid stands on; an empty table gives
  // 0.
  const int laenge = m_server->eof() ? 0 : int(m_server->fieldGet(FachRecord::NR_LAENGE).toNumber());
  // Code and name are padded or cut to 5 and 25 characters, the limits the dialog allows, so the
  // stored keys match the padded keys used by the numbering routines.
  if (!appendDefinition(*m_server,
                        {{FachRecord::FACH.toString(), padded(dlg.fach().trimmed(), 5)},
                         {FachRecord::BEZEICHN.toString(), padded(dlg.bez().trimmed(), 25)}},
                        laenge)) {
    utlMessageAlert(QStringLiteral("Anlegen nicht möglich!"), kFachHinweis);
    return;
  }
  m_browser->refresh();
}

void InventarFach::pshAendern() {
  // There is nothing to change on an empty table, or when the grid stands past its end.
  if (m_server->eof()) return;
  DlgFachAendern dlg(m_owner, m_server->fieldGet(FachRecord::FACH).toString(),
                     m_server->fieldGet(FachRecord::BEZEICHN).toString());
  if (dlg.exec() != 1) return;
  const DefResult r = renameSubject(*m_server, dlg.fachNeu(), dlg.bezNeu());
  // The grid is refreshed before finishRename receives the result, so the table's new state is on
  // screen whatever it reports.
  m_browser->refresh();
  finishRename(r);
}

void InventarFach::pshKill() {
  if (m_server->eof()) return;
  // The stored code, still padded to its width, goes to both the use check and the prompt.
  const QString fach = m_server->fieldGet(FachRecord::FACH).toString();
  // Read now: items may have been filed under the subject since the window opened.
  if (subjectInUse(fach)) {
    utlMessageInfo(QStringLiteral("Löschen nicht möglich, da unter diesem\r\nFach bereits Inventar eingeben ist!"),
                   kFachHinweis);
    return;
  }
  deleteDefinition(*m_server,
                   QStringLiteral("Soll die Fachdefinition ") + fach + QStringLiteral(" tatsächlich gelöscht werden?"));
  m_browser->refresh();
}

void InventarFach::pshNummer() {
  // The dialog's constructor moves this window's server to its first record to show the current
  // length, so the grid is refreshed at once to follow that move.
  DlgNummerNeu dlg(m_owner, m_server);
  m_browser->refresh();
  if (dlg.exec() != 1) return;
  const DefResult r = setNumberLength(*m_server, dlg.laenge());
  m_browser->refresh();
  // Locked is reported as a passing state; any status other than Done or Locked counts as a
  // failure.
  if (r.status == DefStatus::Locked)
    utlMessageInfo(QStringLiteral("Änderung im Moment nicht möglich!"), kFachHinweis);
  else if (r.status != DefStatus::Done)
    utlMessageAlert(QStringLiteral("Die Nummernlänge konnte nicht gespeichert werden!"), kFachHinweis);
}

void InventarFach::pshDrucken() {
  PrintRequest request;
  request.owner = this;
  request.list = m_server;
  printList(PrintList::Subjects, request);
}

void InventarFach::pshHilfe() { m_help->show(kTopic); }

void InventarFach::pshClose() {
  // Refills the defined-subjects list from INV_FACH, so it holds the codes as this window left
  // them.
  getDefFaecher();
  endWindow();
}

// ---- number length

DlgNummerNeu::DlgNummerNeu(QWidget* owner, db::DbServer* subjects)
    : DlgWindow(owner, u"dlgNummerNeu_vo"), m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  // Control 104 takes a whole number of at most two digits; pshOk checks the range.
  auto* neu = new Sle_Num(this, 104);
  neu->setLen(2, 0);
  QString alt;
  if (subjects) {
    subjects->goTop();
    // An empty table leaves the current-length field blank.
    if (!subjects->eof()) alt = QString::number(subjects->fieldGet(FachRecord::NR_LAENGE).toNumber());
  }
  setTextOf(*this, "SLENRALT", alt);
  neu->setFocus();
}

// toInt gives 0 on blank or non-numeric text, which pshOk rejects: "07" gives 7, and "" gives 0.
int DlgNummerNeu::laenge() const { return textOf(*this, "SLENRNEU").trimmed().toInt(); }

void DlgNummerNeu::pshOk() {
  const int n = laenge();
  if (n < 1 || n > kMaxNummerLaenge) {
    utlMessageInfo(QStringLiteral("Die Nummernlänge muss zwischen 1 und %1 Stellen liegen!").arg(kMaxNummerLaenge),
                   kFachHinweis);
    return;
  }
  endDialog(1);
}

void DlgNummerNeu::pshHilfe() { m_help->show(QStringLiteral("inventar-faecher")); }

// ---- rename

DlgFachAendern::DlgFachAendern(QWidget* owner, const QString& fach, const QString& bez)
    : DlgWindow(owner, u"dlgFachAendern_vo"), m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  // Code and name are limited to 5 and 25 characters, the widths pshNeu stores.
  auto* fachNeu = new SleStandard(this, 107);
  fachNeu->setTextLimit(5);
  (new SleStandard(this, 109))->setTextLimit(25);
  setTextOf(*this, "SLEFACHALT", fach);
  setTextOf(*this, "SLEBEZALT", bez);
  fachNeu->setFocus();
}

QString DlgFachAendern::fachNeu() const { return textOf(*this, "SLEFACHNEU"); }
QString DlgFachAendern::fachAlt() const { return textOf(*this, "SLEFACHALT"); }
QString DlgFachAendern::bezNeu() const { return textOf(*this, "SLEBEZNEU"); }

void DlgFachAendern::pshOk() {
  // A blank or whitespace-only new code or name keeps the dialog open; the new code is not checked
  // against existing ones here.
  if (fachNeu().trimmed().isEmpty() || bezNeu().trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Leerdefinition nicht möglich!"), kFachHinweis);
    return;
  }
  endDialog(1);
}

void DlgFachAendern::pshHilfe() { m_help->show(kTopic); }

// ---- new subject

DlgFachNeu::DlgFachNeu(QWidget* owner) : DlgWindow(owner, u"dlgFachNeu_vo") {
  // F1 help comes from a help key; this dialog keeps no HelpDisplay of its own.
  gui::addHelpKey(this, kTopic);
  (new SleStandard(this, 102))->setTextLimit(5);
  (new SleStandard(this, 104))->setTextLimit(25);
  // The codes are read once, through a handle of the dialog's own, so a subject added elsewhere
  // while the dialog is open is not seen by the duplicate check.
  if (auto table = openDataTable(QStringLiteral("INV_FACH.DBF")))
    for (table->goTop(); !table->eof(); table->skip(1)) m_codes << table->fieldGet(FachRecord::FACH).toString();
}

QString DlgFachNeu::fach() const { return textOf(*this, "SLEFACHNEU"); }
QString DlgFachNeu::bez() const { return textOf(*this, "SLEBEZNEU"); }

void DlgFachNeu::pshOk() {
  const QString code = fach().trimmed();
  if (code.isEmpty() || bez().trimmed().isEmpty())
    utlMessageInfo(QStringLiteral("Leerdefinition nicht möglich!"), kFachHinweis);
  else if (std::any_of(m_codes.begin(), m_codes.end(), [&](const QString& c) { return c.trimmed() == code; }))
    utlMessageInfo(QStringLiteral("Definition bereits vorhanden!"), kFachHinweis);
  else
    endDialog(1);
  // Focus returns to the code field after every OK, including the one that ends the dialog.
  if (gui::Control* c = control(u"SLEFACHNEU")) c->asWidget()->setFocus();
}

}  // namespace vz::inventory
