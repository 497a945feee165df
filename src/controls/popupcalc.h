#pragma once

#include <optional>

#include "controls/popupcalcengine.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

class PopupCalc;

// The calculator's display: it takes digits, ".", Backspace and the operators from the keyboard
// and hands them to the calculator; other characters are dropped.
class CalcSingleLineEdit : public gui::SingleLineEdit {
  Q_OBJECT
 public:
  CalcSingleLineEdit(PopupCalc* owner, int id);

 protected:
  bool dispatch(QEvent* event) override;

 private:
  PopupCalc* m_calc;
};

// The small modal calculator that works out a number for a numeric field: operators act at once
// on the running result, one memory register, "Error" after a division by zero. It opens on the
// field's number and gives a number back: exportValue() after "SAVE/EXIT" (none after "QUIT",
// Escape, the close box, or in the error state). Its texts are English, as the calculator's own.
class PopupCalc : public gui::DialogWindow {
  Q_OBJECT
 public:
  // initial: the field's number (none for a field without one); fieldDecimals: how many decimals
  // the start display keeps.
  explicit PopupCalc(QWidget* owner, std::optional<double> initial = std::nullopt, int fieldDecimals = 0);

  // The display's text at "SAVE/EXIT"; empty otherwise.
  const QString& sExport() const { return m_export; }
  std::optional<double> exportValue() const { return m_exportValue; }
  const PopupCalcEngine& engine() const { return m_engine; }

  // One method per button, named as the button.
  Q_INVOKABLE void b0() { press(PopupCalcEngine::Button::B0); }
  Q_INVOKABLE void b1() { press(PopupCalcEngine::Button::B1); }
  Q_INVOKABLE void b2() { press(PopupCalcEngine::Button::B2); }
  Q_INVOKABLE void b3() { press(PopupCalcEngine::Button::B3); }
  Q_INVOKABLE void b4() { press(PopupCalcEngine::Button::B4); }
  Q_INVOKABLE void b5() { press(PopupCalcEngine::Button::B5); }
  Q_INVOKABLE void b6() { press(PopupCalcEngine::Button::B6); }
  Q_INVOKABLE void b7() { press(PopupCalcEngine::Button::B7); }
  Q_INVOKABLE void b8() { press(PopupCalcEngine::Button::B8); }
  Q_INVOKABLE void b9() { press(PopupCalcEngine::Button::B9); }
  Q_INVOKABLE void bDot() { press(PopupCalcEngine::Button::Dot); }
  Q_INVOKABLE void bPlus() { press(PopupCalcEngine::Button::Plus); }
  Q_INVOKABLE void bMinus() { press(PopupCalcEngine::Button::Minus); }
  Q_INVOKABLE void bTimes() { press(PopupCalcEngine::Button::Times); }
  Q_INVOKABLE void bDivide() { press(PopupCalcEngine::Button::Divide); }
  Q_INVOKABLE void bEquals() { press(PopupCalcEngine::Button::Equals); }
  Q_INVOKABLE void bPower() { press(PopupCalcEngine::Button::Power); }
  Q_INVOKABLE void bPercent() { press(PopupCalcEngine::Button::Percent); }
  Q_INVOKABLE void bSquareRoot() { press(PopupCalcEngine::Button::SquareRoot); }
  Q_INVOKABLE void bInvert() { press(PopupCalcEngine::Button::Invert); }
  Q_INVOKABLE void bPlusMinus() { press(PopupCalcEngine::Button::PlusMinus); }
  Q_INVOKABLE void bClearEntry() { press(PopupCalcEngine::Button::ClearEntry); }
  Q_INVOKABLE void bClear() { press(PopupCalcEngine::Button::Clear); }
  Q_INVOKABLE void bMemRecall() { press(PopupCalcEngine::Button::MemRecall); }
  Q_INVOKABLE void bMemPlus() { press(PopupCalcEngine::Button::MemPlus); }
  Q_INVOKABLE void bMemMinus() { press(PopupCalcEngine::Button::MemMinus); }
  Q_INVOKABLE void bMemTimes() { press(PopupCalcEngine::Button::MemTimes); }
  Q_INVOKABLE void bMemClear() { press(PopupCalcEngine::Button::MemClear); }
  Q_INVOKABLE void quitButton() { endDialog(0); }
  Q_INVOKABLE void saveExitButton();

  // A character typed into the display (Enter as "\r", Escape as character 27).
  void typeChar(QChar c);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void press(PopupCalcEngine::Button button);
  void showState();

  PopupCalcEngine m_engine;
  CalcSingleLineEdit* m_display;
  gui::FixedText* m_memText;
  QString m_export;
  std::optional<double> m_exportValue;
};

}  // namespace vz
