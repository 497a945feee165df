/*
 * Runs the inventory window: a table page and a form page over one shared server on INVENTAR.DBF,
 * with printing, export, search, sorting, column filters and deletes. Editing is a mode:
 * beginEdit() takes the record lock and shows the item in the form, and save() checks the entries,
 * checks the number again under the number lock and writes the item. endEdit() then releases the
 * lock and restores the buttons. A new item is appended deleted and locked and enters the same
 * edit, and escape2() deletes it again. While m_bearbeitung is set, moves, filters, list
 * operations and closing are refused, so the server stays on m_editRecno.
 */
#include "inventory/dtainventar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QShortcut>

#include "controls/controlmethods.h"
#include "controls/dateentry.h"
#include "controls/datesle.h"
#include "controls/dlgprogress.h"
#include "controls/rightsle.h"
#include "controls/sle_num.h"
#include "controls/slestandard.h"
#include "core/datefunctions.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "data/displaynames.h"
#include "data/records.h"
#include "controls/widgetplacement.h"
#include "budget/cmblieferant.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/inventardruck.h"
#include "inventory/inventarraum.h"
#include "inventory/pickers.h"
#include "inventory/suchen.h"
#include "inventory/inventarliste.h"
#include "inventory/mendata2.h"
#include "inventory/numbering.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/tabcontrol.h"
#include "printouts/spreadsheetexport.h"

namespace vz::inventory {

namespace {

const QString kPlacement = QStringLiteral("Inventar");
const QString kInventarHinweis = QStringLiteral("Hinweis");
const QString kAbfrage = QStringLiteral("Abfrage");
const QString kTabelle = QStringLiteral("TABCONTROL1_TABELLE");
const QString kFormular = QStringLiteral("TABCONTROL1_FORMULAR");

// The thirteen fields of the form page, in the order they are enabled (focus ends in "Autor").
using I = InventarRecord;
const QStringView kEditFields[] = {I::FACH,   I::ART,  I::KL_ST,    I::ORT, I::MENGE, I::TITEL, I::ARCH_NR,
                                   I::LP_BER, I::WANN, I::PREIS_EU, I::WO,  I::RAUS,  I::AUTOR};

struct Column {
  QStringView field;
  int width;
  bool date;
};
// The list columns in grid order. The constructor numbers them from 1, so doubleClick()'s column 1
// is FACH, 2 ART, 4 ORT and 10 WANN.
const Column kColumns[] = {
    {I::FACH, 100, false},  {I::ART, 130, false},   {I::KL_ST, 130, false},    {I::ORT, 130, false},
    {I::MENGE, 60, false},  {I::AUTOR, 130, false}, {I::ARCH_NR, 130, false},  {I::LP_BER, 150, false},
    {I::TITEL, 200, false}, {I::WANN, 100, true},   {I::PREIS_EU, 100, false}, {I::WO, 150, false},
    {I::RAUS, 100, true},
};

QColor brNormal() { return QColor(197, 240, 255); }

// An empty date field ("  .  .    ") is kept as blanks, as a new item from a booking keeps it.
QString storedDate(const QString& text) {
  // An empty text or one of only blanks gives an empty string; any other text is stored as typed.
  return text.trimmed().isEmpty() || text == QLatin1String(kEmptyDateText) ? QString() : text;
}

}  // namespace

// ---- list page

TabControl1_Tabelle::TabControl1_Tabelle(QWidget* owner)
    : FormWindow(owner, u"TabControl1_Tabelle"), m_browser(new grid::DataBrowser(this, 100)) {}

void TabControl1_Tabelle::use(db::DbServer* server, const QStringList& fields) { m_browser->use(server, fields); }

void TabControl1_Tabelle::cellDoubleClick(const gui::ControlEvent& event) {
  // A double click in the list goes to the window, which may filter on the clicked column.
  if (auto* w = qobject_cast<DtaInventar*>(owner())) w->doubleClick(event.column);
}

// ---- form page

TabControl1_Formular::TabControl1_Formular(QWidget* owner) : DataWindow(owner, u"TabControl1_Formular") {
  // Plain edits are created by dialog id; the quantity, the two dates and the price get their own
  // control types.
  for (int id : {102, 106, 109, 111, 116, 118, 120, 122, 129}) new SleStandard(this, id);
  new RightSle(this, 114);
  new DateSle(this, 125);
  new DateSle(this, 132);
  new Sle_Num(this, 127);
  // The subject field is bound as a 5-character field, like the stored FACH.
  if (auto* fach = control<SleStandard>(I::FACH)) fach->setFieldSpec(db::FieldSpec(I::FACH.toString(), u'C', 5, 0));
}

DtaInventar* TabControl1_Formular::inventar() const { return qobject_cast<DtaInventar*>(owner()); }

void TabControl1_Formular::editModus(bool on) {
  for (QStringView name : kEditFields)
    if (gui::Control* c = control(name)) {
      c->asWidget()->setEnabled(on);
      if (on) c->asWidget()->setFocus();
    }
}

void TabControl1_Formular::numerisch() {
  if (auto* menge = control<RightSle>(I::MENGE)) {
    // Quantity takes at most 5 characters, and the price 8 places with 2 decimals.
    menge->setFieldSpec(NumMenge());
    menge->setMaxLength(5);
    menge->setFocusSelect(0);  // the whole quantity is selected on entry
  }
  if (auto* preis = control<Sle_Num>(I::PREIS_EU)) preis->setLen(8, 2);
}

void TabControl1_Formular::setCEscape(bool visible) {
  if (gui::Control* c = control(u"PSHESCAPE")) c->asWidget()->setVisible(visible);
}

QString TabControl1_Formular::textOf(QStringView name) const {
  const gui::Control* c = control(name);
  return c ? c->text() : QString();
}

QString TabControl1_Formular::archNr() const { return textOf(I::ARCH_NR); }
QString TabControl1_Formular::fach() const { return textOf(I::FACH); }
QString TabControl1_Formular::preis() const { return textOf(I::PREIS_EU); }
QString TabControl1_Formular::datum1() const { return textOf(I::WANN); }
QString TabControl1_Formular::datum2() const { return textOf(I::RAUS); }
QString TabControl1_Formular::menge() const { return textOf(I::MENGE); }

void TabControl1_Formular::pshEscape() {
  if (DtaInventar* w = inventar()) w->escape2();
}

void TabControl1_Formular::pshRaum() {
  if (DtaInventar* w = inventar()) w->pshRaum();
}
void TabControl1_Formular::pshArt() {
  if (DtaInventar* w = inventar()) w->pshArt();
}
void TabControl1_Formular::pshLieferant() {
  if (DtaInventar* w = inventar()) w->pshLieferant();
}

void TabControl1_Formular::editChange(const gui::ControlEvent& event) {
  DataWindow::editChange(event);
  preisGeaendert(event);
}

void TabControl1_Formular::editFocusChange(const gui::ControlEvent& event) {
  DataWindow::editFocusChange(event);
  preisGeaendert(event);
}

// The DM price follows the Euro price while an item is edited.
void TabControl1_Formular::preisGeaendert(const gui::ControlEvent& event) {
  DtaInventar* w = inventar();
  // Only changes in the Euro price field count, and only during an edit; the name comparison
  // ignores case.
  if (!w || !w->bearbeitung() || event.name().compare(I::PREIS_EU, Qt::CaseInsensitive) != 0) return;
  // An unreadable price writes nothing, and the DM price stays as it was until saving.
  const std::optional<double> euro = readPreis(preis());
  // Only into the item being edited.
  if (!euro || !server() || server()->eof() || server()->recNo() != w->editRecno()) return;
  // Quietly: the fields show what is typed, not the record, until the item is saved. A refused
  // write costs nothing: saving writes the DM price again, checked.
  server()->suspendNotification();
  // The Euro price is converted to DM and rounded to 2 decimals before it is put.
  const bool written = server()->fieldPut(I::PREIS, roundHalfAway(euro2Dm(*euro), 2));
  server()->resetNotification();
  if (!written) return;
}

// ---- the window

DtaInventar::DtaInventar(QWidget* owner) : DataWindow(owner, u"dtaInventar_vo") {
  const QString dir = globalText("CDATPFAD");
  if (!dir.isEmpty()) {
    // The server is opened only when a data directory is set. The window's controls come up either
    // way, and the operations below test m_server first.
    m_server = new db::DbServer(resolvePath(dir + QStringLiteral("Inventar.DBF")),
                                db::OpenOptions(db::ShareMode::Shared), this);
    if (m_server->used()) {
      m_server->setDeletedHidden(true);
      m_server->setIndex(resolvePath(dir + QStringLiteral("Inventar.CDX")));
      // Order 1 of the index sets the first sort order; pshSortier() changes it later.
      m_server->setOrder(Value(1));
    } else {
      delete m_server;
    }
  }

  auto* help = new gui::HelpDisplay(QStringLiteral("VUZire.hlp"), this);
  help->setObjectName(QStringLiteral("help"));
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f1, &QShortcut::activated, this, &DtaInventar::pshHilfe);
  m_menu = new MenData2(this);
  setMenu(m_menu);

  m_tabs = control<gui::TabControl>(u"TABCONTROL1");
  m_tabelle = new TabControl1_Tabelle(this);
  m_formular = new TabControl1_Formular(this);
  if (m_server) {
    use(m_server);
    m_formular->use(m_server);
    // The form writes the record only through gather() in save(), not whenever the focus leaves a
    // field.
    m_formular->binding().setWriteOnFocusChange(false);
  }
  m_tabs->appendTab(kTabelle, QStringLiteral("Tabelle"), m_tabelle);
  m_tabs->appendTab(kFormular, QStringLiteral("Formular"), m_formular);
  m_tabs->setCurrentIndex(0);

  // The list page is shown first, where editing and new items are off; tabSelect() turns them on
  // for the form page.
  enableButton("PSHEDIT", false);
  enableButton("PSHNEU", false);
  if (m_server) m_server->goTop();
  m_formular->setCEscape(false);

  QStringList fields;
  for (const Column& c : kColumns) fields << c.field.toString();
  grid::DataBrowser* grid = m_tabelle->invBrowser();
  if (m_server) m_tabelle->use(m_server, fields);
  grid->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  grid->setRecordSelector(true);
  grid->setCellMode(false);
  QFont bold = gui::makeFont(u"Arial", 8);
  bold.setBold(true);
  grid->setCaptionFont(bold);
  grid->setCaptionHeight(30);
  grid->setAlternatingBackgrounds({QBrush(brNormal()), QBrush(Qt::white)});
  if (m_server)
    for (int n = 1; n <= int(std::size(kColumns)); ++n) {
      grid->setCaption(n, fieldCaption(u"INVENTAR", kColumns[n - 1].field));
      grid->setWidth(n, kColumns[n - 1].width);
      if (kColumns[n - 1].date) {
        grid->setAlignment(n, Qt::AlignHCenter | Qt::AlignVCenter);
        grid->column(n).dateText = true;  // older items may hold "  .  .    " for no date
      }
    }
  grid->refresh();

  // Starts outside an edit: the form fields are disabled and the edit button reads Bearbeiten.
  arbeitsModus();
  setHighlight(*m_tabs, kTabelle, true);
  m_formular->numerisch();
}

grid::DataBrowser* DtaInventar::allgBrowser() const { return m_tabelle->invBrowser(); }

void DtaInventar::postInit() {
  setMinimumSize(designSize());
  restoreFenster(kPlacement, this);
}

void DtaInventar::enableButton(const char* name, bool on) {
  if (gui::Control* c = control(QString::fromLatin1(name))) c->asWidget()->setEnabled(on);
}

void DtaInventar::setButtonCaption(const char* name, const QString& caption) {
  if (gui::Control* c = control(QString::fromLatin1(name))) c->setText(caption);
}

void DtaInventar::arbeitsModus() {
  // One button serves both steps: it reads Speichern during an edit and Bearbeiten otherwise, and
  // pshEdit() saves or begins accordingly.
  const bool edit = m_bearbeitung;
  m_formular->editModus(edit);
  setButtonCaption("PSHEDIT", edit ? QStringLiteral("S&peichern") : QStringLiteral("&Bearbeiten"));
  for (const char* name : {"PSHCLOSE", "PSHDRUCKEN", "PSHSUCHEN"}) enableButton(name, !edit);
}

void DtaInventar::refreshGrid() { allgBrowser()->refresh(); }

void DtaInventar::reread() {
  if (!m_server) return;
  // An item in edit keeps what the form holds; the list is read again around it.
  if (!m_bearbeitung && !m_server->eof()) m_server->goTo(m_server->recNo());
  refreshGrid();
}

void rereadInventoryWindows() {
  // Every live widget of the application is tested, so each open inventory window rereads, however
  // it was opened.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* inventar = qobject_cast<DtaInventar*>(w)) inventar->reread();
}

// ---- tabs

void DtaInventar::tabSelectionChanging(const gui::ControlEvent& event) {
  // m_reselecting skips the highlight change caused by the forced return to the form below.
  if (!m_reselecting) setHighlight(*m_tabs, event.item, false);
}

void DtaInventar::tabSelect(const gui::ControlEvent& event) {
  if (m_reselecting) return;
  setHighlight(*m_tabs, event.item, true);
  // index counts from 1: 1 is the table page, 2 the form.
  const int index = m_tabs->tabIndex(event.item) + 1;
  if (index == 1) {
    enableButton("PSHEDIT", false);
    enableButton("PSHNEU", false);
  } else {
    enableButton("PSHEDIT", true);
    enableButton("PSHNEU", true);
    m_formular->editModus(true);
    m_formular->editModus(false);
  }
  if (m_bearbeitung && index == 1) {
    utlMessageInfo(QStringLiteral("Im Bearbeitungsmodus ist die Tabelle nicht anwählbar!"), QStringLiteral("Info"));
    // Selecting the form from inside tabSelect() starts the tab handlers again; the flag makes
    // those nested calls skip their work.
    m_reselecting = true;
    m_tabs->selectTab(kFormular);
    m_reselecting = false;
    enableButton("PSHEDIT", true);
  }
}

// ---- closing, help, moves

bool DtaInventar::queryClose() {
  // Closing is refused during an edit; the user must save first.
  if (!m_bearbeitung) return true;
  utlMessageAlert(QStringLiteral("Bitte zuerst den Bearbeitungsmodus\r\nüber die Schaltfläche SPEICHERN beenden!"),
                  kInventarHinweis);
  return false;
}

void DtaInventar::pshClose() {
  // The window placement is stored under "Inventar" before closing and restored from there in
  // postInit().
  saveFenster(kPlacement, this);
  endWindow();
}

void DtaInventar::pshDrucken() {
  if (!m_server || m_bearbeitung) return;
  inventarDrucken(this, *m_server, m_filterAnzeige);
  refreshGrid();
}

// The export walks the whole view, so it waits while an item is edited; it leaves the server on
// the view's first item.
void DtaInventar::pshExcel() {
  if (!m_server || m_bearbeitung) return;
  const WaitCursor wait;  // the grid is read anew after the walk, which takes a moment too
  exportList(this, allgBrowser());
  refreshGrid();
}

void DtaInventar::pshSuchen() {
  if (!m_server || m_bearbeitung) return;
  // A hit shows with the column that matched in view.
  inventarSuchen(this, *m_server, [this](const QString& field) {
    grid::DataBrowser* grid = allgBrowser();
    grid::ServerModel* model = grid->serverModel();
    const int column = model->columnIndex(field);
    // The hit is shown only when the matched field is a grid column and the current record has a
    // row in the view.
    const int row = m_server->eof() ? -1 : model->rowOf(m_server->recNo());
    if (column < 0 || row < 0) return;
    grid->setCurrentIndex(model->index(row, column));
    static_cast<QAbstractItemView*>(grid)->scrollTo(model->index(row, column));
  });
  refreshGrid();
}

void DtaInventar::pshDefinition() { openDefinitionen(owner()); }

// A picked text goes into the form's field of the item being edited; outside an edit it is
// dropped.
void DtaInventar::pick(QStringView field, const QString& text) {
  if (!m_bearbeitung) return;
  // As if typed: the choice is the user's entry, saved with the item.
  if (auto* c = dynamic_cast<gui::SingleLineEdit*>(m_formular->control(field))) {
    c->enterText(text);
    c->setFocus();
  }
}

void DtaInventar::pshRaum() {
  getDefRaum();
  // The picker opens on the room the form currently holds.
  CmbRaum picker(this, m_formular->control(I::ORT) ? m_formular->control(I::ORT)->text() : QString());
  if (picker.exec() == 1) pick(I::ORT, picker.raum());
}

void DtaInventar::pshArt() {
  CmbArt picker(this);
  if (picker.exec() == 1) pick(I::ART, picker.art());
}

void DtaInventar::pshLieferant() {
  CmbLieferant picker(this);
  if (picker.exec() == 1) pick(I::WO, picker.lieferant());
}

void DtaInventar::pshHilfe() {
  if (auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"))) help->show(QStringLiteral("Inventar"));
}

// Moves are refused and return false during an edit, so the server stays on m_editRecno.
bool DtaInventar::goTop() { return !m_bearbeitung && DataWindow::goTop(); }
bool DtaInventar::skipPrevious() { return !m_bearbeitung && DataWindow::skipPrevious(); }
bool DtaInventar::skipNext() { return !m_bearbeitung && DataWindow::skipNext(); }
bool DtaInventar::goBottom() { return !m_bearbeitung && DataWindow::goBottom(); }

// ---- new item, edit, save, cancel

void DtaInventar::pshNeu() {
  if (!m_server || m_bearbeitung) return;
  // The current subject and record are noted before the picker: the subject preselects a line, and
  // the record is returned to after the filter is dropped.
  const QString fach = m_server->fieldGet(I::FACH).toString();
  const std::uint32_t recno = m_server->eof() ? 0 : m_server->recNo();
  getDefFaecher();
  DlgFachWahl picker(this, fach);
  // Only a choice goes on: "&Abbruch", the frame and Escape cancel.
  if (picker.exec() != 1) return;
  const QString chosen = picker.auswahl();
  // The chosen subject's last used number becomes the new item's starting number and, through
  // CLASTNR, the number save() compares with before asking to store a last number.
  const QString last = getLast(chosen);
  // Without a number length the item could not be saved; nothing is appended then.
  if (nummerLaenge() == 0) {
    utlMessageAlert(QStringLiteral("Nummernlänge im SETUP bitte noch eintragen!"), kInventarHinweis);
    return;
  }
  // The column filter gives way to one that compares FACH with itself, and the filter text that
  // pshFilter() shows is cleared.
  m_server->setFilter(db::Predicate::expression(QStringLiteral("fach=fach")));
  m_filterAnzeige.clear();
  if (recno) m_server->goTo(recno);
  // The new item stays locked for the edit that follows, and deleted until it is saved: a
  // program that dies meanwhile leaves no half-made item in lists, printouts or exports.
  if (!m_server->appendRecord({{m_server->fieldPos(I::FACH), chosen}, {m_server->fieldPos(I::ARCH_NR), last}},
                              {.keepLock = true, .commit = true, .deleted = true})) {
    // A refused append leaves no new item; the list is shown from its top again.
    m_server->goTop();
    refreshGrid();
    utlMessageInfo(QStringLiteral("Neuanlage im Moment nicht möglich!"), kInventarHinweis);
    return;
  }
  m_neu = true;
  m_formular->setCEscape(true);
  utlMessageInfo(QStringLiteral("Es wird die zuletzt benutzte Archivierungs-Nummer angezeigt!"), kInventarHinweis);
  setGlobal(Symbol(QStringLiteral("CLASTNR")), last);
  // The edit starts at once on the appended record.
  pshEdit();
}

void DtaInventar::pshEdit() {
  if (!m_server || m_server->eof()) return;
  const int length = nummerLaenge();
  // Without a number length, no save runs and no edit begins.
  if (length == 0) {
    utlMessageAlert(QStringLiteral("Nummernlänge im SETUP bitte noch eintragen!"), kInventarHinweis);
    return;
  }
  if (m_bearbeitung)
    save(length);
  else
    beginEdit();
}

void DtaInventar::beginEdit() {
  const bool onForm = m_tabs->currentIndex() == 1;
  // A record lock held elsewhere means the item is already being edited, and the edit does not
  // begin.
  if (!m_server->rLock()) {
    utlMessageInfo(QStringLiteral("Datensatz bereits in Bearbeitung!"), kInventarHinweis);
    return;
  }
  // m_editRecno is the record that every later step of the edit returns to.
  m_editRecno = m_server->recNo();
  m_formular->scatter();
  m_bearbeitung = true;
  m_savedCaption = caption();
  arbeitsModus();
  setCaption(QStringLiteral("Datensatz in Bearbeitung..."));
  // CLASTNR holds the subject's last used number, so save() asks to store the number only when it
  // differs from this one.
  setGlobal(Symbol(QStringLiteral("CLASTNR")), getLast(m_server->fieldGet(I::FACH).toString()));
  m_menu->enableAll(false);
  // Nothing may move the server away from the item while it is edited.
  for (const char* name :
       {"PSHCLOSE", "PSHDRUCKEN", "PSHNEU", "PSHSUCHEN", "PSHKILL", "PSHSORTIER", "PSHDEFINITION", "PSHEXCEL"})
    enableButton(name, false);
  if (onForm) m_tabs->selectTab(kFormular);
}

void DtaInventar::save(int length) {
  // The server is brought back to the edited item in case something moved it.
  if (m_server->recNo() != m_editRecno) m_server->goTo(m_editRecno);
  // Every text is taken from the form before the first write: a write shows the record again in
  // the fields, and what the user entered must not be replaced by what was stored.
  const QString fach = padded(m_formular->fach(), 5);
  const QString archNr = padded(m_formular->archNr(), 20);
  const QString wann = m_formular->datum1();
  const QString raus = m_formular->datum2();
  auto taken = [&] {
    utlMessageInfo(QStringLiteral("Archivnummer ") + archNr.trimmed() + QStringLiteral(" im Fach ") +
                       fach.trimmed().toUpper() + QStringLiteral(" bereits vergeben!"),
                   kInventarHinweis);
  };
  // A first number check, made before the questions, so a taken number is refused before any
  // dialog.
  if (!check_Nr(archNr, fach, m_editRecno)) return taken();
  // The length is tested on the trimmed text: "0042 " passes a length of 4.
  if (m_formular->archNr().trimmed().size() != length) {
    utlMessageInfo(QStringLiteral("Die Länge der Archivnummer MUSS ") + QString::number(length) +
                       QStringLiteral(" Stellen betragen!"),
                   kInventarHinweis);
    return;
  }
  const std::optional<double> preis = readPreis(m_formular->preis());
  if (!preis || *preis < 0 || *preis > kMaxPreisEu) {
    utlMessageInfo(QStringLiteral("Bitte einen gültigen Einzelpreis eingeben (höchstens 99.999,99)!"),
                   kInventarHinweis);
    return;
  }
  const std::optional<double> menge =
      readNumber(m_formular->menge().trimmed().isEmpty() ? QStringLiteral("0") : m_formular->menge());
  if (!menge || *menge < 0 || *menge > kMaxMenge || *menge != std::floor(*menge)) {
    utlMessageInfo(QStringLiteral("Bitte eine Menge von 0 bis 999 eingeben!"), kInventarHinweis);
    return;
  }
  // Quantity times the rounded unit price, rounded again: 2 × 10.004 gives 2 × 10.00 = 20.00.
  const double wert = roundHalfAway(*menge * roundHalfAway(*preis, 2), 2);
  if (wert > kMaxWertEu) {
    utlMessageInfo(QStringLiteral("Der Wert (Menge × Einzelpreis) ist zu groß:\r\nhöchstens 999.999,99 Euro!"),
                   kInventarHinweis);
    return;
  }
  if (!checkDateEntries(*m_formular)) return;
  // The question comes before the lock is taken, so the number lock is not held while the dialog
  // waits. It is asked only when the number differs from CLASTNR.
  const bool putLast =
      archNr != padded(globalText("CLASTNR"), 20) &&
      utlMessageYesNo(QStringLiteral("Soll die Nummer ") + archNr.trimmed() + QStringLiteral(" für das Fach ") + fach +
                          QStringLiteral("\r\nals letzte Nummer eingetragen werden?"),
                      kAbfrage, 1);

  // The check and the write of the number under one lock: another workstation may have saved
  // the same number since the check above.
  NumberLock lock;
  if (!lock.acquire()) {
    utlMessageInfo(QStringLiteral("Speichern im Moment nicht möglich!"), kInventarHinweis);
    return;
  }
  if (!check_Nr(archNr, fach, m_editRecno)) return taken();
  // gather() first writes the form's fields into the record. The values set below then replace
  // those that need padding, rounding or a DM price.
  if (!m_formular->gather()) {
    utlMessageInfo(QStringLiteral("Speichern im Moment nicht möglich!"), kInventarHinweis);
    return;
  }
  // Refused or failed (also when the error box was answered with "Ignorieren"): the item stays
  // in the edit, so nothing is shown as saved that is not on disk.
  InventarRecord item = InventarRecord::read(*m_server);
  item.fach = fach;
  item.archNr = archNr;
  item.preisEu = roundHalfAway(*preis, 2);
  item.preis = roundHalfAway(euro2Dm(*preis), 2);
  item.wann = storedDate(wann);
  item.raus = storedDate(raus);
  item.menge = *menge;
  item.wertEu = wert;
  // A new item comes to light last, with all its fields written.
  const bool saved =
      m_server->putFields(item.values(*m_server)) && (!m_neu || m_server->recall()) && m_server->commit();
  if (!saved) {
    // The number lock is released before the message, so it is not held while the box waits.
    lock.release();
    utlMessageInfo(QStringLiteral("Speichern im Moment nicht möglich!"), kInventarHinweis);
    return;
  }
  // The last number is stored while the number lock is still held. A failure is reported only
  // after the edit has ended, since the item itself is saved.
  const bool lastWritten = !putLast || lock.putLastNum(fach, archNr);
  lock.release();
  endEdit();
  if (!lastWritten)
    utlMessageInfo(QStringLiteral("Die Nummer ") + archNr.trimmed() +
                       QStringLiteral(" ließ sich nicht als letzte Nummer eintragen!"),
                   kInventarHinweis);
}

void DtaInventar::endEdit() {
  m_bearbeitung = false;
  m_neu = false;
  // Releases the record lock from beginEdit(), or the one kept by the append in pshNeu().
  m_server->unlock();
  m_editRecno = 0;
  arbeitsModus();
  m_formular->setCEscape(false);
  // When no caption was saved, the current one is remembered instead.
  if (!m_savedCaption.isEmpty())
    setCaption(m_savedCaption);
  else
    m_savedCaption = caption();
  setButtonCaption("PSHEDIT", QStringLiteral("&Bearbeiten"));
  for (const char* name :
       {"PSHCLOSE", "PSHDRUCKEN", "PSHNEU", "PSHSUCHEN", "PSHKILL", "PSHSORTIER", "PSHDEFINITION", "PSHEXCEL"})
    enableButton(name, true);
  m_menu->enableAll(true);
  // The form shows the record as it is stored now.
  m_formular->scatter();
  refreshGrid();
}

void DtaInventar::escape2() {
  // Only a new item is abandoned here; for an existing item in an edit this does nothing.
  if (!m_server || !m_bearbeitung || !m_neu) return;
  m_formular->binding().discard();
  if (m_server->recNo() != m_editRecno) m_server->goTo(m_editRecno);
  // The new item was appended deleted, so usually it is still deleted and only the commit runs.
  const bool deleted = (m_server->deleted() || m_server->deleteRecord()) && m_server->commit();
  endEdit();
  // The server goes to the top after the edit has ended.
  m_server->goTop();
  if (!deleted) utlMessageInfo(QStringLiteral("Der neue Datensatz ließ sich nicht wieder löschen!"), kInventarHinweis);
}

// ---- list operations

void DtaInventar::pshSortier() {
  if (!m_server || m_bearbeitung) return;
  const QString tag = m_server->orderInfo(db::OrderInfoKind::Name).toString().toUpper();
  const QString next = nextOrder(tag);
  // An empty next order leaves the order as it was; the list still goes to its top.
  if (!next.isEmpty()) {
    m_server->setOrder(Value(next));
    setButtonCaption("PSHSORTIER", orderText(next));
  }
  m_server->goTop();
  refreshGrid();
  if (gui::Control* c = control(u"PSHSORTIER")) {
    c->asWidget()->setEnabled(false);
    removeStyle(c->asWidget(), 1);
    c->asWidget()->setEnabled(true);
  }
}

void DtaInventar::doubleClick(int column) {
  // While an item is edited the filter stays: the server must not leave it.
  if (!m_server || m_bearbeitung) return;
  struct Filter {
    int column;
    const char* field;
  };
  // Only these grid columns filter; a double click on any other column only moves to the top and
  // refreshes.
  static const Filter filters[] = {{1, "Fach"}, {2, "Art"}, {4, "Ort"}, {10, "wann"}};
  for (const Filter& f : filters)
    if (f.column == column) {
      const QString value = m_server->fieldGet(QString::fromLatin1(f.field)).toString();
      if (utlMessageYesNo(
              QStringLiteral("Soll nur ") + value.trimmed().toUpper() + QStringLiteral(" angezeigt werden?"), kAbfrage,
              1)) {
        // Yes filters on the field's value as stored, blanks included; no drops any column filter.
        m_server->setFilter(db::Predicate::equals(QLatin1String(f.field), value));
        m_filterAnzeige = QStringLiteral("nur ") + fieldCaption(u"INVENTAR", QString::fromLatin1(f.field)) +
                          QLatin1Char(' ') + value.trimmed();
      } else {
        m_server->setFilter(db::Predicate::expression(QStringLiteral("fach=fach")));
        m_filterAnzeige.clear();
      }
    }
  m_server->goTop();
  refreshGrid();
}

void DtaInventar::pshFilter() {
  gui::Control* button = control(u"PSHFILTER");
  if (button) {
    button->asWidget()->setEnabled(false);
    removeStyle(button->asWidget(), 1);
    button->asWidget()->setEnabled(true);
  }
  if (m_filterAnzeige.isEmpty())
    utlMessageInfo(QStringLiteral("Es ist kein Filter aktiv!"), kInventarHinweis);
  else
    utlMessageInfo(m_filterAnzeige, QStringLiteral("Aktiver Filter"));
}

void DtaInventar::pshKill() {
  if (!m_server || m_bearbeitung || m_server->eof()) return;
  // When isRetired() holds for the item's RAUS date, deleting all retired items is offered instead
  // of deleting this one.
  if (isRetired(m_server->fieldGet(I::RAUS).toString())) return killRetired();
  if (!utlMessageYesNo(QStringLiteral("Aktuellen Datensatz wirklich löschen?"), kAbfrage, 2)) return;
  // The record lock is tried only after the question; a lock held elsewhere refuses the delete.
  if (!m_server->rLock()) {
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kInventarHinweis);
    return;
  }
  const bool deleted = (m_server->deleted() || m_server->deleteRecord()) && m_server->commit();
  m_server->unlock();
  if (deleted) {
    // After a delete the server steps to the next item, or back to the last one when the deleted
    // item stood at the end.
    m_server->skip(1);
    if (m_server->eof()) m_server->skip(-1);
  }
  refreshGrid();
  if (!deleted) utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kInventarHinweis);
}

void DtaInventar::killRetired() {
  if (!utlMessageYesNo(QStringLiteral("Sollen ALLE als ausgeschieden markierten\r\nDatensätze gelöscht werden?\r\n\r\n"
                                      "Zuvor wäre ein Ausdruck sinnvoll!"),
                       kAbfrage, 2))
    return;
  DlgProgress progress(this);
  // The count is first set from all records, then corrected by each progress callback with the
  // total of the walk.
  progress.setCount(m_server->recCount());
  progress.setCaption(QStringLiteral("Ausgeschiedenes Inventar löschen"));
  progress.show();
  const std::optional<int> deleted = bulkDeleteRetired(*m_server, [&progress](int visited, int total) {
    progress.setCount(total);
    return progress.update(visited, QString());
  });
  progress.endDialog();
  refreshGrid();
  // No count means the bulk delete failed; the grid was refreshed either way.
  if (!deleted) {
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kInventarHinweis);
    return;
  }
  utlMessageInfo(QStringLiteral("Es wurden ") + QString::number(*deleted) + QStringLiteral(" Datensätze gelöscht!"),
                 kInventarHinweis);
}

}  // namespace vz::inventory
