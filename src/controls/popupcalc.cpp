/*
 * Connects the calculator dialog to PopupCalcEngine: button methods and keys typed into the
 * display go to the engine, and showState() copies the engine's display text, caret and memory
 * label back to the widgets after each step. Keys are translated in
 * CalcSingleLineEdit::dispatch(), which hands them to PopupCalc::typeChar() together with the
 * current selection. SAVE/EXIT stores the engine's display and result and ends with 1; quitting
 * ends with 0.
 */
#include "controls/popupcalc.h"

#include <QKeyEvent>
#include <QPalette>

#include "controls/wmbitmapbutton.h"
#include "platform/gui/images.h"

namespace vz {

// No context menu, dragging or dropping, so the text changes only through keys handed to the
// calculator.
CalcSingleLineEdit::CalcSingleLineEdit(PopupCalc* owner, int id) : gui::SingleLineEdit(owner, id), m_calc(owner) {
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setAcceptDrops(false);
}

// Enter, Escape and Backspace reach the engine as control characters; caret movement, Tab, F1,
// Copy and Select All are left to the edit or window. Any other key press is consumed, and only
// its first character is passed on.
bool CalcSingleLineEdit::dispatch(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      m_calc->typeChar(u'\r');
      return true;
    case Qt::Key_Escape:
      m_calc->typeChar(QChar(27));
      return true;
    case Qt::Key_Backspace:
      m_calc->typeChar(QChar(8));
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;  // the caret moves; the calculator reads it at the next key
    case Qt::Key_F1:
      return false;  // the window's help
    default:
      break;
  }
  if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll)) return false;
  const QString text = k->text();
  if (!text.isEmpty() && !text.at(0).isNull()) m_calc->typeChar(text.at(0));
  return true;
}

PopupCalc::PopupCalc(QWidget* owner, std::optional<double> initial, int fieldDecimals)
    : gui::DialogWindow(owner, u"PopUpCalc"), m_engine(initial, fieldDecimals) {
  m_display = new CalcSingleLineEdit(this, 100);
  m_display->setTextColor(QColor(0, 0, 255));
  m_memText = control<gui::FixedText>(u"MEMTEXT");
  setCaption(QStringLiteral("Calculator"));
  registerControlImages();
  setWindowIcon(gui::icon(u"POPUPCALCICO"));
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(190, 220, 190));
  setPalette(p);
  setAutoFillBackground(true);
  // The buttons leave the focus in the display, and none of them is pressed by Enter.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // The digit keys are flat: a thin frame on a light face, not the raised look.
    const auto* c = dynamic_cast<const gui::Control*>(b);
    if (c && c->hasStyle(gui::dlg::Flat))
      b->setStyleSheet(
          QStringLiteral("QPushButton { border: 1px solid #6a7a6a; background: #f6f8f6; }"
                         "QPushButton:pressed { background: #c8d4c8; }"));
  }
  // Placed at its layout's position in the owner's client area, whatever field opened it.
  if (owner) {
    // Only the template's x and y are converted from dialog units, relative to the owner's client
    // area.
    const QRect at = units().rect({dialogTemplate()->rect.x, dialogTemplate()->rect.y, 0, 0});
    move(owner->mapToGlobal(at.topLeft()));
  }
  showState();
}

void PopupCalc::showEvent(QShowEvent* e) {
  gui::DialogWindow::showEvent(e);
  m_display->setFocus(Qt::OtherFocusReason);
  showState();
}

// The text is only replaced when it differs; the caret is set from the engine every time.
void PopupCalc::showState() {
  if (m_display->text() != m_engine.display()) m_display->setText(m_engine.display());
  m_display->setCursorPosition(m_engine.caret());
  if (m_memText) m_memText->setText(m_engine.memoryLabel());
}

void PopupCalc::press(PopupCalcEngine::Button button) {
  m_engine.press(button);
  showState();
  m_display->setFocus(Qt::OtherFocusReason);
}

// The engine gets the selection, or an empty one at the caret, before the character, since the
// caret may have moved by keys the display kept.
void PopupCalc::typeChar(QChar c) {
  if (m_display->hasSelectedText())
    m_engine.setSelection(m_display->selectionStart(), m_display->selectionEnd());
  else
    m_engine.setSelection(m_display->cursorPosition(), m_display->cursorPosition());
  if (m_engine.typeChar(c) == PopupCalcEngine::KeyOutcome::Quit) {
    endDialog(0);
    return;
  }
  showState();
}

// Both the display text and the engine's result are stored before the dialog ends with 1.
void PopupCalc::saveExitButton() {
  m_export = m_engine.display();
  m_exportValue = m_engine.result();
  endDialog(1);
}

}  // namespace vz
