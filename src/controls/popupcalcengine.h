#pragma once

#include <QString>
#include <optional>

namespace vz {

// The pop-up calculator's key machine: every operator acts at once on the running result (no
// precedence), one memory register, "Error" after a division by zero or a result that is no real
// number. Numbers are written with "." and without thousands separators; how many decimals show
// follows the magnitude and what was typed, and that count belongs to this calculator alone.
//
// The dialog shows display() in its edit with the caret at caret(), memoryLabel() in its label,
// forwards each typed character to typeChar() and each button to press(); on "SAVE/EXIT" it hands
// result() to the field, which refuses a number that does not fit.
class PopupCalcEngine {
 public:
  enum class Button {
    B0,
    B1,
    B2,
    B3,
    B4,
    B5,
    B6,
    B7,
    B8,
    B9,
    Dot,
    Plus,
    Minus,
    Times,
    Divide,
    Equals,
    Power,
    Percent,
    SquareRoot,
    Invert,
    PlusMinus,
    ClearEntry,
    Clear,
    MemRecall,
    MemPlus,
    MemMinus,
    MemTimes,
    MemClear,
  };
  enum class KeyOutcome { Handled, Ignored, Quit };

  // initial: the field's number, none for a field without one; fieldDecimals: the decimals the
  // field shows, so that the start display keeps them.
  explicit PopupCalcEngine(std::optional<double> initial = std::nullopt, int fieldDecimals = 0);

  const QString& display() const { return m_display; }
  int caret() const { return m_selEnd; }
  int selStart() const { return m_selStart; }
  // Where the user put the caret or selection in the display.
  void setSelection(int start, int end);
  const QString& memoryLabel() const { return m_memoryLabel; }
  bool error() const { return m_error; }
  int displayDecimals() const { return m_decimals; }

  void press(Button button);
  // A character typed into the display: digits, "." and Backspace edit it; "+-*/=", Enter and
  // "c"/"C" operate; Escape quits; everything else is ignored.
  KeyOutcome typeChar(QChar c);

  // What "SAVE/EXIT" hands back: the displayed number; none in the error state or for a blank
  // display.
  std::optional<double> result() const;

  // The state machine: "C"/"c" clear, "S" square root, "I" reciprocal, "^%*+/-" and "=";
  // a null character only puts the caret back at the end.
  void doOperation(QChar op);
  double stringToFloat(QStringView text);
  QString floatToString(double x);

 private:
  void setUp(std::optional<double> initial);
  void autoClear();
  void setDisplay(const QString& text);
  void editChange();
  void show(double x);
  double pending();
  double myDiv(double a, double b);
  void adjustDecimals(double x);
  QString numberText(double x);
  void memoryChanged();

  QString m_display;
  int m_selStart = 0;
  int m_selEnd = 0;
  QString m_memoryLabel;
  double m_operand1 = 0;
  double m_operand2 = 0;
  double m_result = 0;
  QChar m_pendingOp = u'+';
  bool m_entryStarted = false;
  int m_state = 1;
  double m_memory = 0;
  bool m_error = false;
  int m_decimals = 2;
};

}  // namespace vz
