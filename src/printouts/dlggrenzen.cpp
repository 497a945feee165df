/*
 * Checks the two date fields of a printout range and turns their values into QDate. The helpers
 * accept a field value that is either a Date or text; text goes through ctod. pshOk tests in
 * order: the dialog's own date check, both fields filled, each date valid, then Von not after Bis.
 */
#include "printouts/dlggrenzen.h"

#include "controls/datesle.h"
#include "core/datefunctions.h"
#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

namespace {

QDate toQDate(const Value& v) {
  // An empty or unreadable date yields an invalid QDate, which the isValid tests in pshOk reject.
  const Date d = v.type() == Value::Type::Date ? v.toDate() : ctod(v.toString());
  if (d.isEmpty()) return {};
  return QDate(d.year(), d.month(), d.day());
}

bool empty(const Value& v) {
  if (v.type() == Value::Type::Date) return v.toDate().isEmpty();
  // Blank text and the empty-date placeholder text both count as no entry.
  return v.toString().trimmed().isEmpty() || v.toString() == QLatin1String(kEmptyDateText);
}

void hint(const QString& text) {
  MessageRequest r;
  r.caption = QStringLiteral("Hinweis");
  r.text = text;
  r.icon = MsgIcon::Information;
  r.buttons = MsgButtons::Ok;
  UiService::instance().message(r);
}

}  // namespace

DlgGrenzen::DlgGrenzen(QWidget* owner)
    : DialogWindow(owner, u"dlgGrenzen_vo"), m_von(new DateSle(this, 104)), m_bis(new DateSle(this, 106)) {
  m_bis->setValue(Date::today());
  gui::addHelpKey(this, QStringLiteral("Datumsbereich"));
}

QDate DlgGrenzen::von() const { return toQDate(m_von->value()); }
QDate DlgGrenzen::bis() const { return toQDate(m_bis->value()); }

void DlgGrenzen::pshOk() {
  // When the dialog's own date check fails, pshOk returns with no hint of its own.
  if (!checkDateEntries(*this)) return;
  const Value v = m_von->value();
  const Value b = m_bis->value();
  if (empty(v) || empty(b)) {
    hint(QStringLiteral("Datumseingabe erforderlich!"));
    // Both empty puts focus on Von; only Bis empty puts it on Bis.
    if (empty(v) && empty(b))
      m_von->setFocus();
    else if (empty(b))
      m_bis->setFocus();
    return;
  }
  bool failed = false;
  // Each field is checked on its own, but any failure ends at the closing hint, which moves focus
  // and selection back to Von.
  if (!datum_Ok(v)) {
    m_von->setFocus();
    m_von->selectAll();
    failed = true;
  }
  if (!datum_Ok(b)) {
    m_bis->setFocus();
    m_bis->selectAll();
    failed = true;
  }
  // Equal days pass because the test is <=.
  if (!failed && von().isValid() && bis().isValid() && von() <= bis()) {
    endDialog(1);
    return;
  }
  hint(QStringLiteral("Fehler (von - bis) in der Datumseingabe!"));
  m_von->setFocus();
  m_von->selectAll();
}

}  // namespace vz
