/*
 * Dialogs for creating and editing a supplier, sharing one base that builds eight edit fields.
 * Index i ties together the control id, the field spec, the text limit, the accessor and the
 * position in werte(). Value lists passed to and returned from the dialogs therefore follow the
 * order Kürzel, Lieferer, Straße, PLZ, Ort, Telefon, Fax, Kunden-Nr. The new dialog closes with 1
 * only when Kürzel and name are filled; the edit dialog fills its fields from a value list and
 * cuts any entry that grows past its limit.
 */
#include "budget/lieferantdialog.h"

#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"
#include "core/messageboxes.h"
#include "data/dbetat3.h"

namespace vz {

namespace {
// The edit fields by control id, in the order of the values.
constexpr std::array<int, 8> kIds = {102, 104, 106, 108, 109, 111, 113, 115};
}  // namespace

// Limits by index, e.g. index 3, PLZ, allows 5 characters.
const std::array<int, 8> LieferantDialog::kLimits = {4, 20, 30, 5, 20, 16, 16, 12};

LieferantDialog::LieferantDialog(QWidget* owner, QStringView templateName) : DlgWindow(owner, templateName) {
  const std::array<db::FieldSpec, 8> specs = {DbEtat3_vo_KUERZEL(), DbEtat3_vo_LIEFERER(), DbEtat3_vo_STRASSE(),
                                              DbEtat3_vo_PLZ(),     DbEtat3_vo_ORT(),      DbEtat3_vo_TELEFON(),
                                              DbEtat3_vo_FAX(),     DbEtat3_vo_KUNDEN_NR()};
  for (size_t i = 0; i < kIds.size(); ++i) {
    m_fields[i] = new SleStandard(this, kIds[i]);
    m_fields[i]->setFieldSpec(specs[i]);
    m_fields[i]->setTextLimit(kLimits[i]);
  }
  gui::addHelpKey(this, QStringLiteral("Lieferanten"));
}

QString LieferantDialog::kuerzel() const { return m_fields[0]->text(); }
QString LieferantDialog::lieferer() const { return m_fields[1]->text(); }
QString LieferantDialog::strasse() const { return m_fields[2]->text(); }
QString LieferantDialog::plz() const { return m_fields[3]->text(); }
QString LieferantDialog::ort() const { return m_fields[4]->text(); }
QString LieferantDialog::telefon() const { return m_fields[5]->text(); }
QString LieferantDialog::fax() const { return m_fields[6]->text(); }
QString LieferantDialog::kdNr() const { return m_fields[7]->text(); }

QStringList LieferantDialog::werte() const {
  QStringList out;
  for (SleStandard* f : m_fields) out << f->text();
  return out;
}

void LieferantDialog::pshHilfe() {
  auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"));
  // The display is created on the first press and found again by its object name afterwards.
  if (!help) {
    help = new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this);
    help->setObjectName(QStringLiteral("help"));
  }
  help->show(QStringLiteral("Lieferanten"));
}

DlgNeuLieferant::DlgNeuLieferant(QWidget* owner) : LieferantDialog(owner, u"dlgNeuLieferant_vo") {}

void DlgNeuLieferant::pshOk() {
  if (!kuerzel().trimmed().isEmpty() && !lieferer().trimmed().isEmpty()) {
    endDialog(1);
    return;
  }
  utlMessageAlert(QStringLiteral("Das Feld 'Kürzel' und 'Name' MUSS gefüllt sein!"), QStringLiteral("Info"));
  // Focus returns to the Kürzel field, whichever of the two fields was empty.
  m_fields[0]->setFocus();
}

DlgEditLieferant::DlgEditLieferant(QWidget* owner, const QStringList& werte)
    : LieferantDialog(owner, u"dlgEditLieferant_vo") {
  for (size_t i = 0; i < m_fields.size(); ++i)
    m_fields[i]->setText(qsizetype(i) < werte.size() ? werte[qsizetype(i)].trimmed() : QString());
}

void DlgEditLieferant::editChange(const gui::ControlEvent& event) {
  // The base handling runs first; then only the field that fired is checked.
  LieferantDialog::editChange(event);
  for (size_t i = 0; i < m_fields.size(); ++i) {
    if (event.control != m_fields[i]) continue;
    const QString t = m_fields[i]->text().trimmed();
    // Length is measured after trimming, so trailing blanks alone never bring up the message.
    if (t.size() <= kLimits[i]) return;
    utlMessageInfo(QStringLiteral("Eingabe zu lang!"), QStringLiteral("Hinweis"));
    // The field gets the trimmed text cut to its limit and is selected for retyping, e.g. a
    // 6-character PLZ keeps its first 5 characters.
    m_fields[i]->setText(t.left(kLimits[i]));
    m_fields[i]->setFocus();
    m_fields[i]->selectAll();
    return;
  }
}

}  // namespace vz
