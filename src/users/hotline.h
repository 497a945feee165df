#pragma once

#include <QString>

#include "platform/gui/dialogwindow.h"

namespace vz {

namespace gui {
class HelpDisplay;
}

// The support-contact dialog "Hotline-Info": whom to ask for help (the support firm by post, fax
// and telephone) and the two web addresses. The contact data are settings of VUZIRE.INI, section
// [Hotline] (Firma, Strasse, Ort, Fax, Telefon, Internet, Internet2); a contact that is not set
// shows "—", so no number is ever made up. F1 shows its help page.
class Hotline : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit Hotline(QWidget* owner);

  // The value of a [Hotline] key, or its default ("—" when there is none).
  static QString contact(const QString& key);

  Q_INVOKABLE void pbOk() { close(); }
  // F1 shows the help page of the dialog.
  bool dispatch(QEvent* event) override;
  gui::HelpDisplay* helpDisplay() const { return m_help; }

 private:
  gui::HelpDisplay* m_help;
};

}  // namespace vz
