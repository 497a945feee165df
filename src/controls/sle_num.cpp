#include "controls/sle_num.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/numentry.h"
#include "controls/qtkeys.h"
#include "controls/rightsle.h"
#include "core/datefunctions.h"
#include "platform/base/picture.h"

namespace vz {

namespace {
// The key as the entry logic takes it: Delete as its key-down, Backspace and printable
// characters as typed characters; nothing for other keys.
std::optional<KeyEvent> entryKey(const QKeyEvent* k) {
  if (k->key() == Qt::Key_Delete) return KeyEvent::keyDown(vk::Delete);
  if (k->key() == Qt::Key_Backspace) return KeyEvent::character(QChar(vk::Back));
  const KeyPress p = keyPressOf(k);
  if (!p.typed || p.typed->isControlChar()) return std::nullopt;
  return p.typed;
}

std::pair<int, int> selectionOf(const QLineEdit* e) {
  if (e->hasSelectedText()) return {e->selectionStart(), e->selectionEnd()};
  return {e->cursorPosition(), e->cursorPosition()};
}

// Shows what a key made of the field's text and caret; a key that changed neither leaves the
// selection as it was.
template <class Entry>
void takeEntry(SleStandard* field, const Entry& entry, int start, int end) {
  const bool changed = entry.text() != field->text();
  if (changed) {
    field->setText(entry.text());
    field->setModified(true);
    field->setValueChanged(true);
  }
  if (changed || entry.selStart() != start || entry.selEnd() != end) field->setCursorPosition(entry.selStart());
}

// Runs a key press through the field's entry logic and shows the outcome. True when the event is
// taken (a blocked edit shortcut, or a key of the entry); `result` then holds what the entry said.
template <class Entry>
bool runEntryKey(SleStandard* field, Entry& entry, QEvent* e, std::optional<typename Entry::Result>& result) {
  if (e->type() != QEvent::KeyPress || field->isReadOnly()) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (isBlockedEditShortcut(k)) return true;
  const auto key = entryKey(k);
  if (!key) return false;
  entry.setText(field->text());
  const auto [start, end] = selectionOf(field);
  entry.setSelection(start, end);
  result = entry.dispatch(*key);
  takeEntry(field, entry, start, end);
  return true;
}
}  // namespace

// ---- Sle_Num

Sle_Num::Sle_Num(gui::Window* owner, int id) : SleStandard(owner, id) {}

int Sle_Num::setPos(int position, int reference, bool toDigits) {
  m_entry.setText(text());
  return m_entry.setPos(position, reference, toDigits);
}

Value Sle_Num::value() const {
  if (const auto n = readNumber(text())) return *n;
  return numValue(text());
}

bool Sle_Num::dispatch(QEvent* e) {
  std::optional<SleNumEntry::Result> r;
  if (runEntryKey(this, m_entry, e, r)) {
    if (r && r->refused) QApplication::beep();
    return true;
  }
  return SleStandard::dispatch(e);
}

// ---- Sle_Date

Sle_Date::Sle_Date(gui::Window* owner, int id) : SleStandard(owner, id) {
  setMaxLength(10);
  setText(QString::fromLatin1(kEmptyDateText));
}

bool Sle_Date::setBuffer(const QString& text) {
  m_buffer = text;
  m_buffer.remove(u',');
  return true;
}

Value Sle_Date::value() const { return ctod(text()); }

void Sle_Date::setValue(const Value& v) {
  const QString t = v.isDate() ? dtoc(v.toDate()) : v.toString();
  setText(isCompleteDateText(t) ? t : QString::fromLatin1(kEmptyDateText));
}

bool Sle_Date::dispatch(QEvent* e) {
  std::optional<SleDateEntry::Result> r;
  if (runEntryKey(this, m_entry, e, r)) {
    // A completed impossible date: the date check says so, the field keeps the focus.
    if (r && r->rejectedDate) datum_Ok(text());
    return true;
  }
  return SleStandard::dispatch(e);
}

}  // namespace vz
