#pragma once

#include <QStringList>
#include <array>

#include "controls/dlgwindow.h"

namespace vz {

class SleStandard;

// What the new-supplier and the edit-supplier dialog share: eight edit fields of a supplier, each
// limited to its table field's width, their values as typed, and "&Hilfe".
class LieferantDialog : public DlgWindow {
  Q_OBJECT
 public:
  QString kuerzel() const;
  QString lieferer() const;
  QString strasse() const;
  QString plz() const;
  QString ort() const;
  QString telefon() const;
  QString fax() const;
  QString kdNr() const;
  // The eight values in the order short code, name, street, postal code, town, telephone, fax,
  // customer number.
  QStringList werte() const;

  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();

 protected:
  LieferantDialog(QWidget* owner, QStringView templateName);
  std::array<SleStandard*, 8> m_fields{};
  static const std::array<int, 8> kLimits;
};

// A new supplier: "&OK" requires short code and name.
class DlgNeuLieferant : public LieferantDialog {
  Q_OBJECT
 public:
  explicit DlgNeuLieferant(QWidget* owner);
  Q_INVOKABLE void pshOk();
};

// A supplier changed: shows the values trimmed and cuts a text longer than its field.
class DlgEditLieferant : public LieferantDialog {
  Q_OBJECT
 public:
  DlgEditLieferant(QWidget* owner, const QStringList& werte);
  Q_INVOKABLE void pshOk() { endDialog(1); }
  void editChange(const gui::ControlEvent& event) override;
};

}  // namespace vz
