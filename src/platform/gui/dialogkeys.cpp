#include "platform/gui/dialogkeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "platform/gui/control.h"
#include "platform/gui/dialogwindow.h"

namespace vz::gui {

namespace {
// The line edit of a combo or spin box belongs to its box, the editor of a list to the list.
bool isPartOfAnother(const QWidget* w, const QWidget* dialog) {
  for (const QWidget* p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QAbstractItemView*>(p))
      return true;
  return false;
}

// The control a focused part belongs to: a combo box for its line edit.
QWidget* ownerOfPart(QWidget* w, const QWidget* dialog) {
  return w && w->parentWidget() && isPartOfAnother(w, dialog) ? w->parentWidget() : w;
}

// What Tab stops at in the dialog: enabled, shown, taking the focus by Tab.
bool isTabStop(const QWidget* w, const QWidget* dialog) {
  return w != dialog && dialog->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(dialog) &&
         (w->focusPolicy() & Qt::TabFocus) && !isPartOfAnother(w, dialog);
}

bool isEnterKey(const QKeyEvent* k) {
  const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m == Qt::NoModifier;
}

bool isOkName(const QString& name) {
  for (const char* ok : {"PSHOK", "OKPB", "PBOK"})
    if (name.compare(QLatin1String(ok), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The first control in the tab order that is not a push button, when the user types into it or
// chooses from it (a list, a combo box); nullptr otherwise (a text to read comes first, or nothing).
QWidget* firstWorkControl(const QWidget* dialog) {
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
    if (isTabStop(w, dialog) && !qobject_cast<QPushButton*>(w))
      return isTypingField(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ? w : nullptr;
  return nullptr;
}

bool isLastTypingField(QWidget* field, const QWidget* dialog) {
  // The tab order runs from the dialog through its controls and back to the dialog.
  for (QWidget* w = field->nextInFocusChain(); w && w != dialog && w != field; w = w->nextInFocusChain())
    if (isTabStop(w, dialog) && isTypingField(w)) return false;
  return true;
}

bool enterIn(DialogWindow* dialog, QWidget* field) {
  field = ownerOfPart(field, dialog);
  if (!field || !dialog->isAncestorOf(field) || !isTypingField(field) || !isLastTypingField(field, dialog))
    return false;
  QPushButton* ok = okButton(*dialog);
  if (!ok) return false;
  if (ok->isEnabled()) ok->click();
  return true;
}

class DialogKeys : public QObject {
 public:
  explicit DialogKeys(DialogWindow* dialog) : QObject(dialog), m_dialog(dialog) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != m_dialog) return false;
    if (e->type() == QEvent::Show) {
      QWidget* focus = ownerOfPart(m_dialog->focusWidget(), m_dialog);
      if (!(focus && isTabStop(focus, m_dialog) && !qobject_cast<QPushButton*>(focus)))
        if (QWidget* first = firstWorkControl(m_dialog)) first->setFocus(Qt::TabFocusReason);
    } else if (e->type() == QEvent::KeyPress) {
      // Enter that a field passed on to the dialog.
      if (isEnterKey(static_cast<QKeyEvent*>(e)) && enterIn(m_dialog, m_dialog->focusWidget())) return true;
    }
    return false;
  }

 private:
  DialogWindow* m_dialog;
};
}  // namespace

void watchDialogKeys(DialogWindow* dialog) { dialog->installEventFilter(new DialogKeys(dialog)); }

QPushButton* okButton(const DialogWindow& dialog) {
  QPushButton* named = nullptr;
  for (Control* c : dialog.controls()) {
    auto* b = qobject_cast<QPushButton*>(c->asWidget());
    if (!b || !b->isVisibleTo(&dialog)) continue;
    if (b->isDefault()) return b;
    if (!named && isOkName(c->name())) named = b;
  }
  return named;
}

bool isTypingField(const QWidget* w) {
  if (!w || !w->isEnabled()) return false;
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
  if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
  if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->isReadOnly();
  if (const auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
  if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
  return false;
}

bool enterInDialogField(QWidget* field) {
  for (QWidget* w = field ? field->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* dialog = qobject_cast<DialogWindow*>(w)) return enterIn(dialog, field);
  return false;
}

}  // namespace vz::gui
