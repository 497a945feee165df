/*
 * Shared behaviour for the application's edit controls. SleStandard sets the edit font and the
 * focus colours, and opens a snippet menu on the menu keys. It also moves the focus on the arrow
 * and Enter keys and runs registered key-release actions. When the user leaves it, it checks its
 * entry and takes the focus back if the check fails. It loads its value from a database server or
 * writes it to the server or a setter through scatterX() and gatherX(). MleStandard adds the
 * snippet menu to a multi-line edit, and CmbStandard colours a combo box by focus and by the
 * owner's READONLY property.
 */
#include "controls/slestandard.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTimer>

#include "controls/editresources.h"
#include "controls/ownerproperty.h"
#include "controls/qtkeys.h"
#include "platform/db/dbserver.h"
#include "platform/gui/dialogkeys.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/window.h"

namespace vz {

namespace {
// The first pop-up of a snippet menu (the layouts put the items into one pop-up), else a menu of
// the items of its bar.
void execMenu(gui::Menu* menu, QWidget* field) {
  if (!menu) return;
  const QList<QAction*> bar = menu->barActions();
  const QPoint at = field->mapToGlobal(QPoint(0, field->height()));
  // A bar with one pop-up item opens that pop-up itself; either way the menu appears at the
  // field's lower left corner and exec() waits for the choice.
  if (bar.size() == 1 && bar.first()->menu()) {
    bar.first()->menu()->exec(at);
    return;
  }
  // Otherwise a temporary menu lists the bar's own actions.
  QMenu popup;
  popup.addActions(bar);
  popup.exec(at);
}

bool isMenuKey(const QKeyEvent* k) {
  return k->key() == Qt::Key_Menu || (k->key() == Qt::Key_F1 && (k->modifiers() & Qt::ShiftModifier));
}

// Focus moves the user makes: those the exit check looks at.
bool isUserMove(Qt::FocusReason r) {
  return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
         r == Qt::ShortcutFocusReason;
}

QWidget* ownerWidget(const gui::Control* c) { return c->owner() ? c->owner()->widget() : nullptr; }
}  // namespace

QString snippetToInsert(const QString& caption, const QString& text, int caret) {
  const QString plain = gui::stripMnemonic(caption);
  // A blank goes in front unless the caret is at the start, beyond the text or behind a blank: for
  // "abc" with the caret at 3 a caption "Name" becomes " Name", and at 0 it stays "Name".
  if (caret <= 0 || caret > text.size() || text.at(caret - 1) == u' ') return plain;
  return u' ' + plain;
}

bool isCancelControl(const QWidget* widget) {
  // Only buttons count: either the control's name contains a cancel word, or its caption, without
  // mnemonic and trimmed, is exactly one.
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (!button) return false;
  const auto* control = dynamic_cast<const gui::Control*>(widget);
  const QString name = control ? control->name().toUpper() : QString();
  if (name.contains(u"CANCEL") || name.contains(u"ABBRUCH") || name.contains(u"ABBRECH")) return true;
  const QString caption = gui::stripMnemonic(button->text()).trimmed().toLower();
  return caption == u"abbruch" || caption == u"abbrechen" || caption == u"cancel";
}

// ---- SleStandard

SleStandard::SleStandard(gui::Window* owner, int id) : gui::SingleLineEdit(owner, id) {
  setFont(editFont());
  setBackground(brushNotFocus());
  // The right button belongs to the field's own action; snippets come with the menu keys.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // textEdited comes only from the user's edits, so a setText() leaves this mark alone.
  connect(this, &QLineEdit::textEdited, this, [this] { m_valueChanged = true; });
}

void SleStandard::setFieldSpec(const db::FieldSpec& spec) {
  m_spec = spec;
  // The formatter lambdas hold their own copy of the spec as it is now.
  setFormatter([spec](const Value& v) { return spec.transform(v); },
               [spec](const QString& text) { return spec.val(text); });
}

void SleStandard::setPicture(const QString& picture) {
  gui::SingleLineEdit::setPicture(picture);
  m_valueChanged = false;
  setModified(false);
}

void SleStandard::setReadOnly(bool on) {
  QLineEdit::setReadOnly(on);
  // Either state resets the background to the unfocused brush.
  setBackground(brushNotFocus());
}

// Entries are appended; for a key registered twice, dispatch() runs only the first one.
void SleStandard::setKey(int virtualKey, Action action) { m_keys.append({virtualKey, std::move(action)}); }

bool SleStandard::validate() {
  // A field without a check is always valid and leaves the owner's properties alone.
  if (!m_valid) return true;
  const bool ok = m_valid(this);
  QWidget* owner = ownerWidget(this);
  // The outcome goes into the owner's VALID property; a failure also names this field as
  // CURRENTCONTROL.
  setOwnerProperty(owner, u"VALID", ok);
  if (!ok) setOwnerProperty(owner, u"CURRENTCONTROL", QVariant::fromValue<QObject*>(this));
  return ok;
}

void SleStandard::setContextMenu(gui::Menu* menu) {
  // The previous menu loses its connections to this field, so its commands no longer insert here.
  if (m_contextMenu) disconnect(m_contextMenu, nullptr, this, nullptr);
  m_contextMenu = menu;
  if (!menu) return;
  connect(menu, &gui::Menu::commandTriggered, this, [this](int id) {
    if (!m_contextMenu) return;
    // Only commands that have a hyper label insert its caption; others do nothing.
    if (const auto label = m_contextMenu->hyperLabel(id)) insertSnippet(label->caption);
  });
}

void SleStandard::showContextMenu() {
  if (!isPassword()) execMenu(m_contextMenu, this);
}

void SleStandard::insertSnippet(const QString& caption) {
  // The snippet replaces a selection and is spaced against the character before it.
  const int at = hasSelectedText() ? selectionStart() : cursorPosition();
  insert(snippetToInsert(caption, text(), at));
  setModified(true);
  m_valueChanged = true;
}

void SleStandard::postFocusMove(bool next) {
  // Deferred to the event loop so that the key is handled first; the focus moves only if the field
  // still has it then.
  QTimer::singleShot(0, this, [this, next] {
    if (hasFocus()) focusNextPrevChild(next);
  });
}

bool SleStandard::dispatch(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (isMenuKey(k)) {
        showContextMenu();
        return true;
      }
      switch (k->key()) {
        case Qt::Key_Down:
          postFocusMove(true);
          // Returning false lets the edit see the arrow keys as well.
          return false;
        case Qt::Key_Up:
          postFocusMove(false);
          return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          // The last field of a dialog confirms it; any other moves on.
          if (!gui::enterInDialogField(this)) postFocusMove(true);
          return true;
        default:
          return false;
      }
    }
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      const int code = virtualKey(k);
      // A key release runs the first action registered for its key and still goes on to the edit.
      for (const auto& [key, action] : std::as_const(m_keys))
        if (key == code) {
          if (action) action(this);
          break;
        }
      return false;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::RightButton) return false;
      if (m_rightMouse) m_rightMouse(this);
      // A right press is swallowed even without a handler, so the edit never acts on it.
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      // The owner hears of each release through onMouseButtonUp, with the field and the position;
      // the edit still gets the release.
      if (QWidget* owner = ownerWidget(this))
        gui::invokeByName(owner, u"onMouseButtonUp",
                          {QVariant::fromValue<QObject*>(this), QVariant(m->position().toPoint())});
      return false;
    }
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

void SleStandard::focusInEvent(QFocusEvent* e) {
  gui::SingleLineEdit::focusInEvent(e);
  if (m_when) m_when(this);
  // The text loses its surrounding blanks; a password is taken exactly as typed.
  if (!isPassword()) {
    const QString trimmed = text().trimmed();
    const bool modified = isModified();
    const auto show = [&](const QString& t) {
      if (t == text()) return;
      setText(t);
      // Trimming does not count as an edit, so the modified mark stays as it was.
      setModified(modified);
    };
    if (trimmed.isEmpty()) {
      show(QString());
    } else if (trimmed != u".  .") {
      show(trimmed);
      setCursorPosition(int(trimmed.size()));
    } else {
      show(QString::fromLatin1(kEmptyDateText));
    }
  }
  const QChar type = m_spec.valType();
  if (!isReadOnly()) {
    setBackground(brushFocus());
    m_overWrite = type == u'N' || type == u'D' ? 2 : 0;
  } else {
    setBackground(brushNotFocus());
  }
  // Every field except a number field then puts the caret at the start, overriding the placement
  // above.
  if (type != u'N') setCursorPosition(0);
}

void SleStandard::focusOutEvent(QFocusEvent* e) {
  gui::SingleLineEdit::focusOutEvent(e);
  setBackground(brushNotFocus());
  // Only a field that has a check is checked, and only when the user left it by tab, mouse or
  // shortcut.
  if (!m_valid || !isUserMove(e->reason())) return;
  QWidget* to = QApplication::focusWidget();
  // No check happens when the focus goes nowhere, stays here, moves to another window or lands on
  // a cancel button, so a bad entry can still be cancelled.
  if (!to || to == this || to->window() != window() || isCancelControl(to)) return;
  if (!validate()) {
    // Back into the field once the user's move has ended; the field left now checks nothing.
    QTimer::singleShot(0, this, [this] {
      if (isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    });
  }
}

QString SleStandard::bindingFieldName() const { return m_binding.dataField.isEmpty() ? name() : m_binding.dataField; }

bool SleStandard::gatherX() {
  // An unmodified field writes nothing and reports success.
  if (!isModified()) return true;
  const Value v = value();
  if (m_binding.server) {
    // A positive position without a data field writes by position, anything else writes by name;
    // the server's result is returned.
    if (m_binding.position > 0 && m_binding.dataField.isEmpty())
      return m_binding.server->fieldPut(m_binding.position, v);
    return m_binding.server->fieldPut(bindingFieldName(), v);
  }
  // Without a server, the setter takes the value if one is set.
  if (m_binding.set) m_binding.set(v);
  return true;
}

SleStandard& SleStandard::scatterX() {
  if (m_binding.server) {
    Value v = m_binding.position > 0 && m_binding.dataField.isEmpty() ? m_binding.server->fieldGet(m_binding.position)
                                                                      : m_binding.server->fieldGet(bindingFieldName());
    if (v.isString()) {
      // String values lose their trailing blanks before they are shown.
      QString s = v.toString();
      while (s.endsWith(u' ')) s.chop(1);
      v = s;
    }
    setValue(v);
    setModified(false);
    m_valueChanged = false;
  } else if (text().isEmpty() && m_spec.isValid()) {
    // Without a server, only an empty field with a valid spec is filled, with the spec's empty
    // value.
    setValue(m_spec.emptyValue());
  }
  return *this;
}

// ---- MySle

MySle::MySle(gui::Window* owner, int id) : gui::SingleLineEdit(owner, id) { setBackground(brushNotFocus()); }

void MySle::focusInEvent(QFocusEvent* e) {
  gui::SingleLineEdit::focusInEvent(e);
  setBackground(isReadOnly() ? brushNotFocus() : brushFocus());
}

void MySle::focusOutEvent(QFocusEvent* e) {
  gui::SingleLineEdit::focusOutEvent(e);
  setBackground(brushNotFocus());
}

// ---- MleStandard

MleStandard::MleStandard(gui::Window* owner, int id) : gui::MultiLineEdit(owner, id) {
  setFont(editFont());
  setBackground(brushNotFocus());
  setContextMenuPolicy(Qt::PreventContextMenu);
}

void MleStandard::setReadOnly(bool on) {
  QPlainTextEdit::setReadOnly(on);
  setBackground(brushNotFocus());
}

void MleStandard::setContextMenu(gui::Menu* menu) {
  if (m_contextMenu) disconnect(m_contextMenu, nullptr, this, nullptr);
  m_contextMenu = menu;
  if (!menu) return;
  connect(menu, &gui::Menu::commandTriggered, this, [this](int id) {
    if (!m_contextMenu) return;
    const auto label = m_contextMenu->hyperLabel(id);
    if (!label) return;
    QTextCursor c = textCursor();
    const QString all = toPlainText();
    QString snippet = snippetToInsert(label->caption, all, c.selectionStart());
    // Semicolons in a snippet become line breaks here; the blank rule looks at the selection
    // start.
    snippet.replace(u';', u'\n');
    c.insertText(snippet);
    setTextCursor(c);
  });
}

void MleStandard::showContextMenu() { execMenu(m_contextMenu, this); }

bool MleStandard::dispatch(QEvent* e) {
  if (e->type() == QEvent::KeyPress && isMenuKey(static_cast<QKeyEvent*>(e))) {
    showContextMenu();
    return true;
  }
  return false;
}

void MleStandard::focusInEvent(QFocusEvent* e) {
  gui::MultiLineEdit::focusInEvent(e);
  setBackground(isReadOnly() ? brushNotFocus() : brushFocus());
}

void MleStandard::focusOutEvent(QFocusEvent* e) {
  gui::MultiLineEdit::focusOutEvent(e);
  setBackground(brushNotFocus());
}

// ---- CmbStandard

CmbStandard::CmbStandard(gui::Window* owner, int id) : gui::ComboBox(owner, id) {
  setFont(editFont());
  // The layouts give the combo box a list 200 pixels high.
  const int line = fontMetrics().height() + 2;
  // The list shows what fits into 200 pixels less the box's height, at least 5 lines: with lines
  // of 16 pixels and a box 24 high, (200 − 24) / 16 gives 11.
  setMaxVisibleItems(qMax(5, (200 - height()) / line));
}

void CmbStandard::colour(bool gotFocus) {
  const auto readOnly = ownerProperty(ownerWidget(this), u"READONLY");
  // The focus brush is used only when the field gains the focus and the owner's READONLY property
  // is not true.
  const bool focused = gotFocus && !(readOnly && readOnly->toBool());
  setBackground(focused ? brushFocus() : brushNotFocus());
}

void CmbStandard::focusInEvent(QFocusEvent* e) {
  gui::ComboBox::focusInEvent(e);
  colour(true);
}

void CmbStandard::focusOutEvent(QFocusEvent* e) {
  gui::ComboBox::focusOutEvent(e);
  colour(false);
}

}  // namespace vz
