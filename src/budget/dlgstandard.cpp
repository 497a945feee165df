/*
 * Lists, adds and deletes the standard bookings of one account, and hands one back as a template
 * for a new booking. DlgStandard opens STANDARD.DBF shared, filters it to the account key taken
 * from the filter text, and shows it read-only. pshNeu2 runs DlgStandardNeu and appends its
 * template under the key, and pshKill2 deletes the current record under a record lock. pshOk
 * copies the current record into m_vorlage before ending, so a caller reads ergebnis and vorlage
 * after exec returns.
 */
#include "budget/dlgstandard.h"

#include <QLineEdit>
#include <QPushButton>

#include "budget/etatkonten.h"
#include "controls/sle_num.h"
#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"
#include "core/calltrace.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/dbetat2.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"

namespace vz {

namespace {
// A payee is stored in EMPF.
constexpr int kStandardEmpfLength = 16;

// The key between the apostrophes of the filter text.
QString keyOf(const QString& filterText) {
  // Takes the text between the first and the last apostrophe; for Konto=='4711' that is 4711.
  // Without two apostrophes the full key of an empty text is used.
  const qsizetype from = filterText.indexOf(u'\'');
  const qsizetype to = filterText.lastIndexOf(u'\'');
  if (from < 0 || to <= from) return buchung::fullKey(QString());
  return buchung::fullKey(filterText.mid(from + 1, to - from - 1));
}
}  // namespace

DlgStandard::DlgStandard(QWidget* owner, const QString& filterText)
    : DlgWindow(owner, u"dlgStandard_vo"), m_key(keyOf(filterText)), m_browser(new grid::DataBrowser(this, 103)) {
  VZ_TRACE();
  setWindowTitle(QStringLiteral("Standardbuchungen: Konto ") + filterText.mid(7));
  const QString dir = globalText("CDATPFAD");
  m_server =
      new db::DbServer(resolvePath(dir + QStringLiteral("STANDARD.DBF")), db::OpenOptions(db::ShareMode::Shared), this);
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  gui::addHelpKey(this, QStringLiteral("Standardbuchungen"));
  // No button is the default one: Enter in the list takes nothing by accident.
  for (const char16_t* name : {u"PSHKILL2", u"PSHNEU2", u"PSHOK", u"PSHCANCEL"})
    if (auto* b = qobject_cast<QPushButton*>(control(name)->asWidget())) {
      b->setAutoDefault(false);
      b->setDefault(false);
    }
  // Without the table, adding and deleting are disabled and the grid stays unbound. pshOk then
  // ends with a default template.
  if (!m_server->used()) {
    for (const char16_t* name : {u"PSHNEU2", u"PSHKILL2"}) control(name)->asWidget()->setEnabled(false);
    return;
  }
  m_server->setDeletedHidden(true);
  m_server->setIndex(resolvePath(dir + QStringLiteral("STANDARD.CDX")));
  // The filter keeps the grid to this account's templates, and goTop moves to the first record
  // that passes it.
  m_server->setFilter(etat::buchungsFilter(m_key));
  m_server->goTop();
  m_browser->use(m_server, fieldNames({StandardRecord::EMPF, StandardRecord::LEISTUNG, StandardRecord::BETRAG,
                                       StandardRecord::KAEUFER}));
  m_browser->setRecordSelector(true);
  m_browser->setCaptionFont(gui::makeFont(u"Arial", 8, true));
  m_browser->setCaptionHeight(30);
  m_browser->setReadOnly(true);
  const char* captions[] = {"Empfänger", "Leistung", "Betrag", "Einkäufer"};
  const int widths[] = {130, 130, 100, 100};
  for (int n = 1; n <= 4; ++n) {
    m_browser->setCaption(n, QString::fromUtf8(captions[n - 1]));
    m_browser->setWidth(n, widths[n - 1]);
    m_browser->addColorCondition(n, QStringLiteral(".t.=.t."), QColor(), QBrush(Qt::cyan));
  }
  m_browser->refresh();
}

void DlgStandard::pshOk() {
  m_ergebnis = true;
  // With no current record m_vorlage keeps its default values, while ergebnis still reports true.
  if (m_server->used() && !m_server->eof()) m_vorlage = StandardRecord::read(*m_server);
  endDialog(1);
}

void DlgStandard::pshCancel() {
  m_ergebnis = false;
  endDialog(2);
}

void DlgStandard::pshNeu2() {
  VZ_TRACE();
  DlgStandardNeu dialog(this);
  dialog.exec();
  if (!dialog.ergebnis()) return;
  // The grid hears nothing during the append. It is refreshed once afterwards, after goTop,
  // whether or not the append worked.
  m_server->suspendNotification();
  const bool ok = buchung::standardAnlegen(*m_server, m_key, dialog.vorlage());
  m_server->resetNotification();
  m_server->goTop();
  m_browser->refresh();
  if (!ok) utlMessageInfo(QStringLiteral("Neuanlage im Moment nicht möglich!"), QStringLiteral("Hinweis"));
}

void DlgStandard::pshKill2() {
  VZ_TRACE();
  if (!utlMessageYesNo(QStringLiteral("Standardbuchung tatsächlich löschen?"), QStringLiteral("Abfrage"), 2)) return;
  if (m_server->eof()) return;
  // The record lock is taken before deleting and released whether or not the delete and commit
  // worked. commit runs only if the delete worked.
  if (!m_server->rLock()) {
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), QStringLiteral("Hinweis"));
    return;
  }
  const bool ok = m_server->deleteRecord() && m_server->commit();
  m_server->unlock();
  m_server->goTop();
  m_browser->refresh();
  if (!ok) utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), QStringLiteral("Hinweis"));
}

DlgStandardNeu::DlgStandardNeu(QWidget* owner)
    : DlgWindow(owner, u"dlgStandardNeu_vo"),
      m_lieferant(new CmbStandard(this, 102)),
      m_leistung(new SleStandard(this, 104)),
      m_betrag(new Sle_Num(this, 106)),
      m_kaeufer(new SleStandard(this, 108)) {
  // The payee box takes up to 20 typed characters, but vorlage keeps only the first 16.
  m_lieferant->setEditable(true);
  m_lieferant->lineEdit()->setMaxLength(20);
  for (const QString& name : etat::lieferantenListe(globalText("CDATPFAD"))) m_lieferant->addItem(name);
  if (m_lieferant->count() > 0) m_lieferant->setCurrentIndex(0);
  m_leistung->setFieldSpec(DbEtat2_vo_LEISTUNG());
  m_leistung->setTextLimit(20);
  m_kaeufer->setFieldSpec(DbEtat2_vo_KAEUFER());
  m_kaeufer->setTextLimit(3);
  m_betrag->setFieldSpec(NumFieldSpec());
  m_betrag->setLen(10, 2);
  gui::addHelpKey(this, QStringLiteral("Standardbuchungen"));
}

void DlgStandardNeu::postInit() { m_leistung->setFocus(); }

// Reads the fields as they stand, untrimmed. For example, a typed payee of 20 characters comes
// back as its first 16.
StandardRecord DlgStandardNeu::vorlage() const {
  StandardRecord v;
  v.empf = m_lieferant->currentText().left(kStandardEmpfLength);
  v.leistung = m_leistung->text();
  v.kaeufer = m_kaeufer->text();
  v.betrag = m_betrag->value().toNumber();
  return v;
}

void DlgStandardNeu::pshOk() {
  m_ergebnis = true;
  endDialog(1);
}

void DlgStandardNeu::pshCancel() {
  m_ergebnis = false;
  endDialog(2);
}

}  // namespace vz
