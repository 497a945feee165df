#pragma once

#include <QStringList>

#include "controls/dlgwindow.h"
#include "data/records.h"

namespace vz {

class DateSle;
class SleStandard;
class CmbStandard;

// What the new-booking and the edit-booking dialog share: the seven fields of a booking, the
// payee box filled with the supplier names, the check of the two date fields when the user leaves
// them, and "&OK", which requires amount and service. Neither dialog writes a table: the caller
// reads the values after result 1.
class BuchungDialog : public DlgWindow {
  Q_OBJECT
 public:
  // The payee (free text, at most the 16 characters a booking keeps), service, amount, booking
  // date and invoice date ("DD.MM.YYYY" or the empty date), buyer, invoice number.
  QString lieferant() const;
  QString leistung() const;
  virtual double betrag() const = 0;
  QString bDatum() const;
  QString rDatum() const;
  QString kaeufer() const;
  QString rechnNr() const;
  // The booking `base` (its account stays) with what the dialog holds.
  BuchungRecord buchung(BuchungRecord base) const;

  // The supplier names for the payee box, in the order of the suppliers' index.
  static QStringList getLieferant();

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  void editFocusChange(const gui::ControlEvent& event) override;

 protected:
  BuchungDialog(QWidget* owner, QStringView templateName);
  // The amount field's text (blank: no amount given).
  virtual QString betragText() const = 0;
  // Checks a date field's text; false (after the message) when it had to be corrected.
  bool checkDate(DateSle* field);

  DateSle* m_buchDatum;
  DateSle* m_rechnDatum;
  SleStandard* m_leistung;
  SleStandard* m_rechnNr;
  SleStandard* m_kaeufer;
  CmbStandard* m_lieferant;
};

}  // namespace vz
