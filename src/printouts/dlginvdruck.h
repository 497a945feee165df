#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

class Sle_Num;
namespace gui {
class CheckBox;
class HelpDisplay;
class RadioButtonGroup;
}  // namespace gui

// Which inventory printout: druckwahl() "1" … "6" ("1" preset) and grenze() for a purchase-date
// range. OK ends with 1, "&Abbruch", the frame and Escape with 2.
class DlgInvDruck : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgInvDruck(QWidget* owner);

  QString druckwahl() const;
  bool grenze() const;
  gui::RadioButtonGroup* group() const { return m_group; }
  gui::CheckBox* checkBox() const { return m_grenze; }
  gui::HelpDisplay* helpDisplay() const { return m_help; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();

 private:
  gui::RadioButtonGroup* m_group;
  gui::CheckBox* m_grenze;
  gui::HelpDisplay* m_help;
};

// The unit value in Euro from which the value-dependent printout starts: wert() is the field's
// text (digits, decimal comma), empty when nothing was typed.
class DlgWert : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgWert(QWidget* owner);

  QString wert() const;
  Sle_Num* field() const { return m_wert; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Sle_Num* m_wert;
};

struct InventoryChoice;

// The inventory window's questions before a standard printout, in this order: the printout, the
// date range when it was ticked, the threshold of "4" and the location of "6" (asked through
// `pickRoom`, which answers false on cancel). False when any of them was cancelled.
bool askInventoryPrint(QWidget* owner, InventoryChoice& choice, const std::function<bool(QString& location)>& pickRoom);

}  // namespace vz
