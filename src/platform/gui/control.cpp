/*
 * Implements the part shared by every control built from a window's template. The constructor
 * records the entry's id, name, kind, style and design rectangle. attach(), run at the end of each
 * concrete constructor, applies font, pixel geometry, tab stop, tool tip, style, text, disabled
 * and hidden state, then has the window adopt the control. The notify methods pass widget events
 * to the window's handlers only after attach(). Focus, edit-change and list-select events are also
 * held back while the window is building. The destructor has the window forget the control.
 */
#include "platform/gui/control.h"

#include <QPalette>
#include <stdexcept>

#include "platform/gui/fonts.h"
#include "platform/gui/window.h"

namespace vz::gui {

QString stripMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // A trailing lone "&" is dropped: "Save&" gives "Save", and "&&Co" gives "&Co".
      if (++i == text.size()) break;  // "&x" is "x", "&&" is "&"
    }
    out += text[i];
  }
  return out;
}

Control::Control(QWidget* self, Window* owner, const ControlTemplate& t)
    : m_self(self),
      m_owner(owner),
      m_id(t.id),
      m_name(QString::fromUtf8(t.name)),
      m_kind(t.kind),
      m_style(t.style),
      m_designRect(t.rect) {
  self->setObjectName(m_name);
  if (owner && owner->dialogTemplate()) {
    const auto& v = owner->dialogTemplate()->controls;
    // The index is set only when t lies inside the owner's template array; an entry held elsewhere
    // leaves it at -1.
    if (!v.empty() && &t >= v.data() && &t < v.data() + v.size()) m_index = int(&t - v.data());
  }
}

Control::~Control() {
  if (m_owner) m_owner->forget(this);
}

const ControlTemplate& Control::templateOf(Window* owner, int id) {
  const ControlTemplate* t = owner && owner->dialogTemplate() ? owner->dialogTemplate()->control(id) : nullptr;
  if (!t) throw std::invalid_argument("the window's template has no control " + std::to_string(id));
  return *t;
}

QWidget* Control::surfaceOf(Window* owner) { return owner ? owner->widget() : nullptr; }

void Control::attach(const ControlTemplate& t) {
  // Only a template font that sets something replaces the widget's font, so an all-default entry
  // keeps the inherited one.
  if (t.font.face || t.font.points > 0 || t.font.bold || t.font.italic)
    m_self->setFont(templateFont(t.font, m_self->font()));
  // Without an owner, dialog units are measured from the widget's own font.
  const DialogUnits units = m_owner ? m_owner->units() : DialogUnits(m_self->font());
  applyGeometry(units.rect(t.rect));
  // Read back after applyGeometry, which a subclass may override, so it holds the pixels actually
  // placed.
  m_baseGeometry = m_self->geometry();
  if (m_style & dlg::NoTabStop) {
    // Only a widget that takes tab focus is changed; click focus remains, so the control can still
    // be clicked into.
    if (m_self->focusPolicy() & Qt::TabFocus) m_self->setFocusPolicy(Qt::ClickFocus);
  }
  if (t.toolTip && *t.toolTip) m_self->setToolTip(QString::fromUtf8(t.toolTip));
  applyStyle(m_style);
  applyText(QString::fromUtf8(t.text));
  if (m_style & dlg::Disabled) m_self->setEnabled(false);
  if (m_style & dlg::Hidden)
    m_self->hide();
  else if (m_self->parentWidget() && m_self->parentWidget()->isVisible())
    m_self->show();  // created after its window was shown
  // Set before adopt, so any notification raised while the window adopts the control already
  // passes the attached check.
  m_attached = true;
  if (m_owner) m_owner->adopt(this);
}

void Control::applyGeometry(const QRect& pixels) { m_self->setGeometry(pixels); }

void Control::setBackground(const QBrush& brush) {
  QPalette p = m_self->palette();
  p.setBrush(QPalette::Base, brush);
  p.setBrush(QPalette::Window, brush);
  m_self->setPalette(p);
  // Without auto-fill the widget does not paint the Window brush behind itself.
  m_self->setAutoFillBackground(true);
}

void Control::setTextColor(const QColor& color) {
  QPalette p = m_self->palette();
  // Setting Text, WindowText and ButtonText together covers edits, labels and buttons.
  p.setColor(QPalette::Text, color);
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::ButtonText, color);
  m_self->setPalette(p);
}

void Control::notifyFocus(bool gotFocus) {
  if (!m_attached || !m_owner || m_owner->isBuilding()) return;
  ControlEvent e;
  e.control = this;
  e.gotFocus = gotFocus;
  m_owner->editFocusChange(e);
}

void Control::notifyEditChange() {
  if (!m_attached || !m_owner || m_owner->isBuilding()) return;
  ControlEvent e;
  e.control = this;
  m_owner->editChange(e);
}

void Control::notifyCommand() {
  // Commands, like list clicks, are passed on even while the window is building.
  if (m_attached && m_owner) m_owner->controlCommand(this);
}

void Control::notifyListSelect() {
  if (!m_attached || !m_owner || m_owner->isBuilding()) return;
  ControlEvent e;
  e.control = this;
  m_owner->listBoxSelect(e);
}

void Control::notifyListClick() {
  if (!m_attached || !m_owner) return;
  ControlEvent e;
  e.control = this;
  m_owner->listBoxClick(e);
}

}  // namespace vz::gui
