/*
 * Binds a window's controls to the fields of a table server. A control named after a field shows
 * that field of the current record (scatter), and its changes are written back under a record lock
 * (gather, writeTo). Changes are tracked in m_dirty from the controls' user signals, and also from
 * a line edit's own modified flag; m_scattering keeps scatter's own updates from counting as
 * changes. m_recno remembers the record on screen, so writes reach it even after the server has
 * moved. Notifications make the controls reload, or on navigation write pending changes first.
 */
#include "platform/gui/fieldbinding.h"

#include <QApplication>
#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"

namespace vz::gui {

namespace {
// Only these kinds carry a field value; buttons, group boxes, grids and the like stay unbound even
// when their name matches a field.
bool bindable(const Control* c) {
  switch (c->kind()) {
    case ControlKind::SingleLineEdit:
    case ControlKind::MultiLineEdit:
    case ControlKind::CheckBox:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::RadioButtonGroup:
    case ControlKind::FixedText:
      return true;
    default:
      return false;
  }
}

// A line edit marks itself modified whatever changed it for the user: a key it handled itself,
// its calendar or calculator, a picker's choice. Those changes count as much as typed text.
bool modifiedEdit(const Control* c) {
  const auto* e = dynamic_cast<const SingleLineEdit*>(c);
  return e && e->modified();
}

QString numberPicture(int length, int decimals) {
  // For example, length 8 with 2 decimals gives "99999.99", and length 5 with 0 decimals gives
  // "99999"; there is always at least one digit before the point.
  if (decimals <= 0) return QString(qMax(1, length), u'9');
  return QString(qMax(1, length - decimals - 1), u'9') + u'.' + QString(decimals, u'9');
}
}  // namespace

FieldBinding::FieldBinding(Window* window, QObject* parent) : QObject(parent), m_window(window) {
  // Leaving a changed bound control, or a widget inside it such as a combo box's line edit, writes
  // all pending changes at once.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
    if (!m_writeOnFocus || !old) return;
    for (Control* c : std::as_const(m_bound))
      if (changed(c) && (c->asWidget() == old || c->asWidget()->isAncestorOf(old))) {
        gather();
        return;
      }
  });
}

void FieldBinding::use(db::DbServer* server) {
  // Only the current server's notifications reach notified.
  if (m_server) disconnect(m_server, nullptr, this, nullptr);
  m_server = server;
  bind();
  if (server) {
    connect(server, &db::DbServer::notified, this, &FieldBinding::notified);
    scatter();
  }
}

void FieldBinding::bind() {
  // Rebinding drops every earlier connection and mark, so use() with another server starts clean.
  for (const QMetaObject::Connection& c : std::as_const(m_connections)) disconnect(c);
  m_connections.clear();
  m_bound.clear();
  m_dirty.clear();
  if (!m_server || !m_server->used()) return;
  const db::DbStructure fields = m_server->dbStruct();
  for (Control* c : m_window->controls()) {
    const int pos = m_server->fieldPos(c->name());
    // fieldPos counts from 1 and returns 0 for no field, hence the pos - 1 below.
    if (pos <= 0 || !bindable(c)) continue;
    m_bound << c;
    const db::FieldDef& def = fields[pos - 1];
    QObject* w = c->asWidget();
    // Removing a destroyed control keeps later loops from touching a freed pointer.
    m_connections << connect(w, &QObject::destroyed, this, [this, c] {
      m_bound.removeAll(c);
      m_dirty.remove(c);
    });
    auto dirty = [this, c] { markDirty(c); };
    if (auto* e = dynamic_cast<SingleLineEdit*>(c)) {
      // A numeric field gets a picture from its length and decimals unless the edit already has
      // one; a character field caps the edit at the field's length.
      if (def.type == u'N' && e->picture().isEmpty()) e->setPicture(numberPicture(def.length, def.decimals));
      if (def.type == u'C' && e->maxLength() > def.length) e->setTextLimit(def.length);
      m_connections << connect(e, &QLineEdit::textEdited, this, dirty);
    } else if (auto* m = dynamic_cast<MultiLineEdit*>(c)) {
      m_connections << connect(m, &QPlainTextEdit::textChanged, this, dirty);
    } else if (auto* b = dynamic_cast<CheckBox*>(c)) {
      m_connections << connect(b, &QCheckBox::clicked, this, dirty);
    } else if (auto* cb = dynamic_cast<ComboBox*>(c)) {
      m_connections << connect(cb, &QComboBox::activated, this, dirty);
      if (cb->lineEdit()) m_connections << connect(cb->lineEdit(), &QLineEdit::textEdited, this, dirty);
    } else if (auto* l = dynamic_cast<ListBox*>(c)) {
      m_connections << connect(l, &QListWidget::itemSelectionChanged, this, dirty);
    } else if (c->kind() == ControlKind::RadioButtonGroup) {
      // A radio group is marked changed when any radio button of the window is clicked, not only
      // its own.
      for (Control* r : m_window->controls())
        if (auto* radio = dynamic_cast<RadioButton*>(r))
          m_connections << connect(radio, &QRadioButton::clicked, this, dirty);
    }
  }
}

bool FieldBinding::changed(Control* c) const { return m_dirty.contains(c) || modifiedEdit(c); }

bool FieldBinding::isModified() const {
  return std::any_of(m_bound.begin(), m_bound.end(), [this](Control* c) { return changed(c); });
}

void FieldBinding::markDirty(Control* c) {
  // Fixed texts show a field but are never written back.
  if (m_scattering || c->kind() == ControlKind::FixedText) return;
  m_dirty.insert(c);
}

void FieldBinding::scatter() {
  if (!m_server) return;
  m_scattering = true;
  // 0 means no record (a closed table or end of file); writeTo refuses record 0.
  m_recno = m_server->used() && !m_server->eof() ? m_server->recNo() : 0;
  for (Control* c : std::as_const(m_bound)) {
    // A control with pending changes keeps them and is not overwritten.
    if (changed(c)) continue;
    Value v = m_server->fieldGet(c->name());
    if (v.isString()) {
      QString text = v.toString();
      while (text.endsWith(u' ')) text.chop(1);
      v = text;
    }
    c->setValue(v);
    if (auto* e = dynamic_cast<SingleLineEdit*>(c)) e->setModified(false);
  }
  m_scattering = false;
}

void FieldBinding::discard() {
  // Marks are cleared first, because scatter skips changed controls; that way every control is
  // rewritten.
  m_dirty.clear();
  for (Control* c : std::as_const(m_bound))
    if (auto* e = dynamic_cast<SingleLineEdit*>(c)) e->setModified(false);
  scatter();
}

bool FieldBinding::gather() {
  if (!isModified()) return true;
  return writeTo(m_recno);
}

bool FieldBinding::writeTo(std::uint32_t recno) {
  if (!m_server || !m_server->used() || recno == 0) return false;
  const std::uint32_t here = m_server->eof() ? 0 : m_server->recNo();
  const bool away = here != recno;
  // The changes belong to the record the controls show; the server may stand elsewhere by now.
  if (away) {
    // Notifications are suspended while the server visits the shown record, so notified does not
    // react to this binding's own move.
    m_server->suspendNotification();
    m_server->goTo(recno);
  }
  auto back = [&] {
    if (!away) return;
    if (here != 0)
      m_server->goTo(here);
    else
      m_server->goBottom(), m_server->skip(1);
    m_server->resetNotification();
  };
  // An exclusive table, or a lock already held, is used as it is and not released; only a lock
  // taken here is unlocked below.
  const bool held = m_server->isExclusive() || m_server->lockList().contains(recno);
  if (!held && !m_server->rLock(recno)) {
    back();
    if (m_lockFailed) m_lockFailed();
    return false;
  }
  bool ok = true;
  m_writing = true;
  QList<Control*> written;
  for (Control* c : std::as_const(m_bound)) {
    if (!changed(c)) continue;
    if (!m_server->fieldPut(c->name(), c->value())) {
      // The first field that fails stops the loop; fields written before it lose their marks, and
      // the rest stay pending.
      ok = false;
      break;
    }
    written << c;
  }
  m_writing = false;
  if (!held) m_server->unlock(recno);
  if (away) {
    // Those that show the record (a grid) learn of the change before the server goes back.
    m_server->resetNotification();
    m_server->notify(db::DbServer::Notify::FieldChange);
    m_server->suspendNotification();
  }
  back();
  for (Control* c : std::as_const(written)) {
    m_dirty.remove(c);
    if (auto* e = dynamic_cast<SingleLineEdit*>(c)) e->setModified(false);
  }
  return ok;
}

void FieldBinding::notified(db::DbServer::Notify kind, quint32 recno) {
  // Notifications raised by fieldPut during writeTo are ignored.
  if (m_writing) return;
  using N = db::DbServer::Notify;
  switch (kind) {
    case N::FieldChange:
      if (recno == m_recno) scatter();
      return;
    case N::Close:
      // After a close there is no record to write to, so gather fails until the next scatter.
      m_recno = 0;
      return;
    default: {
      const std::uint32_t now = m_server && !m_server->eof() ? m_server->recNo() : 0;
      // Changes to the record that was shown are written before another one shows.
      if (now != m_recno && isModified()) {
        // A dialog keeps its changes for its OK, and neither writes nor reloads on navigation.
        if (!m_writeOnFocus) return;  // a dialog keeps its changes for its OK
        writeTo(m_recno);
        // If the write failed, the controls keep the old record's changed values instead of
        // showing the new record.
        if (isModified()) return;  // could not be written: the controls keep them
      }
      scatter();
      return;
    }
  }
}

}  // namespace vz::gui
