/*
 * One window class serves both the room and the kind definitions. Kind chooses its table, single
 * name column, captions, help topics, print list and the item field that a rename carries over
 * (ORT or ART); InventarRaum and InventarArt only fix the Kind. DlgRaumNeu and DlgRaumAendern
 * collect a new name or a changed one for either kind, told apart by mode or by caption.
 * openDefinitionen asks through DlgDefWahl which of the three definition windows to open, the
 * subjects window included. Only the rooms side refills the defined-rooms list, at opening and at
 * closing.
 */
#include "inventory/inventarraum.h"

#include "controls/slestandard.h"
#include "core/messageboxes.h"
#include "data/records.h"
#include "inventory/definitionen.h"
#include "inventory/defwindow.h"
#include "inventory/inventarfach.h"
#include "inventory/numbering.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/fonts.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/printprotocol.h"

namespace vz::inventory {

namespace {

const QString kRaumHinweis = QStringLiteral("Hinweis");

// An unknown control name gives empty text.
QString raumText(const gui::Window& w, const char* name) {
  const gui::Control* c = w.control(QString::fromLatin1(name));
  return c ? c->text() : QString();
}

}  // namespace

// ---- rooms and kinds

InventarNamen::InventarNamen(QWidget* owner, Kind kind)
    : DtaWindow(owner, kind == Kind::Raum ? u"InventarRaum_vo" : u"InventarArt_vo"),
      m_owner(owner),
      m_kind(kind),
      m_browser(new grid::DataBrowser(this, 100)),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  // Only rooms keep a defined list, refilled here before the table opens.
  if (kind == Kind::Raum) getDefRaum();
  m_server = (kind == Kind::Raum ? openDataTable(QStringLiteral("INV_RAUM.DBF"), QStringLiteral("INV_RAUM.CDX"))
                                 : openDataTable(QStringLiteral("INV_ART.DBF"), QStringLiteral("INV_ART.CDX")))
                 .release();
  if (m_server) {
    m_server->setParent(this);
    m_server->goTop();
    // The grid shows only the name field, RAUM or ART.
    m_browser->use(m_server, {field()});
    m_browser->setCaption(1, kind == Kind::Raum ? QStringLiteral("Raum") : QStringLiteral("ART"));
    m_browser->setWidth(1, 200);
  }
  styleDefinitionGrid(*m_browser);
  m_browser->refresh();
  addDefinitionKeys(
      this, [this] { pshClose(); }, [this] { pshHilfe(); });
  // As in the subjects window, these buttons are switched off because their handlers do not test
  // m_server for null.
  if (!m_server)
    for (const char* name : {"PSHNEU", "PSHAENDERN", "PSHKILL", "PSHDRUCKEN"})
      if (gui::Control* c = control(QString::fromLatin1(name))) c->asWidget()->setEnabled(false);
}

QString InventarNamen::field() const { return (m_kind == Kind::Raum ? RaumRecord::RAUM : ArtRecord::ART).toString(); }

void InventarNamen::pshNeu() {
  // Mode 1 stands for rooms and 2 for kinds; it picks the table the dialog reads for duplicates
  // and its help topic.
  DlgRaumNeu dlg(m_owner, m_kind == Kind::Raum ? 1 : 2);
  if (m_kind == Kind::Art) dlg.setCaption(QStringLiteral("Inventar:  Neue Artdefinition"));
  if (dlg.exec() != 1) return;
  // The name is padded or cut to 20 characters, the dialog's limit.
  if (!appendDefinition(*m_server, {{field(), padded(dlg.neuerRaum().trimmed(), 20)}})) {
    utlMessageAlert(QStringLiteral("Anlegen nicht möglich!"), kRaumHinweis);
    return;
  }
  m_browser->refresh();
}

void InventarNamen::pshAendern() {
  if (m_server->eof()) return;
  DlgRaumAendern dlg(m_owner, m_server->fieldGet(field()).toString());
  if (m_kind == Kind::Art) dlg.setCaption(QStringLiteral("Inventar: Artdefinition ändern"));
  if (dlg.exec() != 1) return;
  // The rename receives the definition field and the item field to update with it: ORT for rooms,
  // ART for kinds.
  const DefResult r = renameName(
      *m_server, field(), (m_kind == Kind::Raum ? InventarRecord::ORT : InventarRecord::ART).toString(), dlg.raum());
  m_browser->refresh();
  finishRename(r);
}

void InventarNamen::pshKill() {
  if (m_server->eof()) return;
  const QString name = m_server->fieldGet(field()).toString();
  const QString what = m_kind == Kind::Raum ? QStringLiteral("Standortdefinition ") : QStringLiteral("Artdefinition ");
  // The name is trimmed and uppercased only for the prompt.
  deleteDefinition(*m_server, QStringLiteral("Soll die ") + what + name.trimmed().toUpper() +
                                  QStringLiteral(" tatsächlich gelöscht werden?"));
  m_browser->refresh();
}

void InventarNamen::pshDrucken() {
  PrintRequest request;
  request.owner = this;
  request.list = m_server;
  printList(m_kind == Kind::Raum ? PrintList::Rooms : PrintList::Kinds, request);
}

void InventarNamen::pshHilfe() {
  m_help->show(m_kind == Kind::Raum ? QStringLiteral("inventar-standorte") : QStringLiteral("inventar-arten"));
}

void InventarNamen::pshClose() {
  // Refilled on closing, so the defined-rooms list matches the table as left.
  if (m_kind == Kind::Raum) getDefRaum();
  endWindow();
}

// ---- name dialogs

DlgRaumNeu::DlgRaumNeu(QWidget* owner, int mode) : DlgWindow(owner, u"dlgRaumNeu_vo") {
  gui::addHelpKey(this, mode == 2 ? QStringLiteral("inventar-arten") : QStringLiteral("inventar-standorte"));
  (new SleStandard(this, 102))->setTextLimit(20);
  // A mode other than 1 or 2 opens no table, so no names are listed and no duplicate is found.
  std::unique_ptr<db::DbServer> table;
  if (mode == 1) table = openDataTable(QStringLiteral("INV_RAUM.DBF"));
  if (mode == 2) table = openDataTable(QStringLiteral("INV_ART.DBF"));
  const QStringView name = mode == 1 ? RaumRecord::RAUM : ArtRecord::ART;
  if (table)
    for (table->goTop(); !table->eof(); table->skip(1)) m_names << table->fieldGet(name).toString();
}

QString DlgRaumNeu::neuerRaum() const { return raumText(*this, "SLEBEZNEU"); }

void DlgRaumNeu::pshOk() {
  const QString name = neuerRaum().trimmed();
  if (name.isEmpty())
    utlMessageInfo(QStringLiteral("Leerdefinition nicht möglich!"), kRaumHinweis);
  else if (std::any_of(m_names.begin(), m_names.end(), [&](const QString& n) { return n.trimmed() == name; }))
    utlMessageInfo(QStringLiteral("Definition bereits vorhanden!"), kRaumHinweis);
  else
    endDialog(1);
  // Focus returns to the name field after every OK.
  if (gui::Control* c = control(u"SLEBEZNEU")) c->asWidget()->setFocus();
}

DlgRaumAendern::DlgRaumAendern(QWidget* owner, const QString& name)
    : DlgWindow(owner, u"dlgRaumAendern_vo"), m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  auto* neu = new SleStandard(this, 105);
  // The names are 20 characters wide: a longer one would be cut without a word.
  neu->setTextLimit(20);
  // The old name is shown as stored, padding included.
  if (gui::Control* c = control(u"SLEBEZALT")) c->setText(name);
  neu->setFocus();
}

QString DlgRaumAendern::raum() const { return raumText(*this, "SLEBEZNEU"); }

void DlgRaumAendern::pshOk() {
  // Only a blank name is refused; an unchanged or already existing name passes here.
  if (raum().trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Leerdefinition nicht möglich!"), kRaumHinweis);
    return;
  }
  endDialog(1);
}

void DlgRaumAendern::pshHilfe() {
  // The topic follows the caption: pshAendern sets a kinds caption containing "Art", and a caption
  // without it gets the rooms topic.
  m_help->show(caption().contains(QStringLiteral("Art")) ? QStringLiteral("inventar-arten")
                                                         : QStringLiteral("inventar-standorte"));
}

// ---- definition choice

DlgDefWahl::DlgDefWahl(QWidget* owner)
    : DlgWindow(owner, u"dlgDefWahl_vo"), m_group(control<gui::RadioButtonGroup>(u"RBG1")) {
  // Buttons RBD1 to RBD3 give the values "1" to "3"; with "1" preset, OK without a choice opens
  // the subjects.
  m_group->fillUsing({{QStringLiteral("RBD1"), QStringLiteral("1")},
                      {QStringLiteral("RBD2"), QStringLiteral("2")},
                      {QStringLiteral("RBD3"), QStringLiteral("3")}});
  m_group->setValue(QStringLiteral("1"));
  gui::addHelpKey(this, QStringLiteral("inventar-definitionen"));
}

QString DlgDefWahl::auswahl() const { return m_group->value().toString(); }

QWidget* openDefinitionen(QWidget* owner) {
  DlgDefWahl wahl(owner);
  // Any result other than 1 opens nothing.
  if (wahl.exec() != 1) return nullptr;
  gui::FormWindow* w = nullptr;
  const QString a = wahl.auswahl();
  // "1" opens the subjects, "2" the rooms and "3" the kinds; any other value leaves w null, so
  // nothing is shown.
  if (a == QLatin1String("1"))
    w = new InventarFach(owner);
  else if (a == QLatin1String("2"))
    w = new InventarRaum(owner);
  else if (a == QLatin1String("3"))
    w = new InventarArt(owner);
  if (w) w->showWindow();
  return w;
}

}  // namespace vz::inventory
