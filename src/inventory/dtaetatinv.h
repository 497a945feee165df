#pragma once

#include <QString>

#include "controls/dlgwindow.h"
#include "data/records.h"

namespace vz::inventory {

// The item the dialog writes: the texts as the user left them.
struct InvEingabe {
  QString fach, art, klSt, ort, menge, titel, archNr, autor, lpBer, wann, preis, wo;
};

enum class InvStatus {
  Done,
  NoLength,     // QXuser.INI [Inventar] NummerLaenge not set
  Taken,        // the number is carried by an item of the subject
  WrongLength,  // the trimmed number is not NummerLaenge long
  BadPrice,     // the unit price is not a number of PREIS_EU (0 to 99.999,99)
  BadMenge,     // the quantity is not 0 to 999
  BadValue,     // quantity × price does not fit WERT_EU (999.999,99)
  Locked,       // the subjects' number lock or the append was refused: nothing written
};

struct InvResult {
  InvStatus status = InvStatus::Done;
  std::uint32_t recno = 0;  // the new item
  int laenge = 0;
};

// Checks the entry and appends the item to INVENTAR.DBF: the number is tested free in its
// subject and the item appended under the subjects table's number lock, so no other workstation
// stores the same number between test and write.
InvResult inventarisieren(const InvEingabe& e);

// The message of a refusal (empty for Done).
QString invMessage(const InvResult& r, const InvEingabe& e);

// "Etat -> Inventar": the booking shown as an item to complete; OK writes it.
class DtaEtatInv : public DlgWindow {
  Q_OBJECT
 public:
  DtaEtatInv(QWidget* owner, const BuchungRecord& buchung, const QString& fach);

  InvEingabe eingabe() const;
  // True once the item was written.
  bool written() const { return m_written; }

  void postInit() override;
  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshRaum();
  Q_INVOKABLE void pshArt();

 private:
  QString textOf(QStringView name) const;
  void setTextOf(QStringView name, const QString& text);
  void focusNumber();
  bool m_written = false;
};

// "&Inventarisieren" of the bookings window: asks the subject (Fachwahl), then shows the dialog
// with the booking. True when an item was written; false when the user cancelled.
bool etatInventarisieren(QWidget* owner, const BuchungRecord& buchung);

}  // namespace vz::inventory
