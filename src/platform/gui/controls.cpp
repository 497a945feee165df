/*
 * Wraps Qt widgets as the template controls. Each constructor builds its widget on the owner's
 * surface, connects the widget's Qt signals to the Control notifications (edit change, command,
 * list select, focus) and then hands the template to attach(). Changes the program makes are kept
 * from reporting events by an m_quiet flag, which is set around the Qt call and tested in the
 * signal handlers. Item values travel as Qt item data through toVariant() and fromVariant(). With
 * the Sorted style, lists insert each item at a position found by binary search with the German
 * comparison.
 */
#include "platform/gui/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaType>

#include "platform/base/germansort.h"
#include "platform/base/picture.h"
#include "platform/gui/images.h"
#include "platform/gui/window.h"

namespace vz::gui {

namespace {
// Nil gives an empty string, a string is taken as it is and any other type goes through display().
// Items without a value of their own are matched by comparing their text with this result.
QString valueText(const Value& v) {
  if (v.isNil()) return {};
  if (v.isString()) return v.toString();
  return v.display();
}

// A nil Value is stored as an invalid QVariant and reads back as nil, so items added without a
// value report isNil() from itemValue().
QVariant toVariant(const Value& v) { return v.isNil() ? QVariant() : QVariant::fromValue(v); }
Value fromVariant(const QVariant& v) { return v.isValid() ? v.value<Value>() : Value(); }

// Sorted lists order what the user reads as a German reader would (Bäcker before Busreisen),
// without regard to case.
template <class Count, class TextAt>
int sortedPosition(const QString& text, Count count, TextAt textAt) {
  int low = 0, high = count();  // after the last equal item
  while (low < high) {
    // Upper-bound search, which needs the items already sorted. Inserting "Bäcker" into Apfel,
    // Bäcker, Busreisen: low=0, high=3; mid=1 compares equal, so low=2; mid=2 is greater, so
    // high=2; the result is 2, after the equal item.
    const int mid = (low + high) / 2;
    if (germanCompare(textAt(mid), text) <= 0)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// AlignRight wins when both bits are set; with neither, the text is left-aligned.
Qt::Alignment horizontal(Styles s) {
  if (s & dlg::AlignRight) return Qt::AlignRight;
  if (s & dlg::AlignCenter) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }
}  // namespace

// ---- FixedText

FixedText::FixedText(Window* owner, int id) : FixedText(owner, templateOf(owner, id)) {}

// Plain text, so markup in a template's text shows as typed.
FixedText::FixedText(Window* owner, const ControlTemplate& t) : QLabel(surfaceOf(owner)), Control(this, owner, t) {
  setTextFormat(Qt::PlainText);
  attach(t);
}

void FixedText::setText(const QString& text) {
  // m_text keeps the "&" so that text() returns what was set, even when the label shows the text
  // stripped.
  m_text = text;
  // An access key works only with a partner control; without one the "&" would show.
  QLabel::setText(hasStyle(dlg::NoPrefix) || buddy() ? text : stripMnemonic(text));
}

void FixedText::applyStyle(Styles s) {
  // Sunken takes precedence over Border; with neither, the frame is left as it was.
  setAlignment(horizontal(s) | Qt::AlignTop);
  setWordWrap(!(s & dlg::NoWrap));
  if (s & dlg::Sunken)
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else if (s & dlg::Border)
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

// ---- SingleLineEdit

SingleLineEdit::SingleLineEdit(Window* owner, int id) : SingleLineEdit(owner, templateOf(owner, id)) {}

SingleLineEdit::SingleLineEdit(Window* owner, const ControlTemplate& t)
    : QLineEdit(surfaceOf(owner)), Control(this, owner, t) {
  // textChanged fires for setText() as well as for typing, so setValue() also reports an edit
  // change here.
  connect(this, &QLineEdit::textChanged, this, [this] { notifyEditChange(); });
  attach(t);
}

// A parser set through setFormatter() overrides the type. An unreadable or empty number gives 0.0.
// For a logic value, "ja", "Yes" and " true" read as true, while "nein" and an empty field read as
// false.
Value SingleLineEdit::value() const {
  if (m_parse) return m_parse(text());
  switch (m_type) {
    case Value::Type::Number:
      return (m_picture.isEmpty() ? readNumber(text()) : readNumber(text(), m_picture)).value_or(0.0);
    case Value::Type::Date:
      return ctod(text());
    case Value::Type::Logic: {
      const QString t = text().trimmed().toUpper();
      return t.startsWith(u'T') || t.startsWith(u'J') || t.startsWith(u'Y');
    }
    default:
      return text();
  }
}

void SingleLineEdit::setValue(const Value& v) {
  // Nil keeps the previous type: after setValue(5) and then setValue(nil), the field still reads
  // back as a number. Display falls through formatter, picture, a number with an empty picture,
  // and then plain text.
  if (!v.isNil()) m_type = v.type();
  if (m_format)
    setText(m_format(v));
  else if (!m_picture.isEmpty())
    setText(transform(v, m_picture));
  else if (v.isNumber())
    setText(transform(v.toNumber(), QString()));
  else
    setText(valueText(v));
}

// QLineEdit::setText() clears the modified flag and emits no textEdited, so both are restored here
// in this order, and listeners react as they do to typing.
void SingleLineEdit::enterText(const QString& text) {
  QLineEdit::setText(text);
  setModified(true);
  emit textEdited(text);
}

void SingleLineEdit::setFormatter(std::function<QString(const Value&)> format,
                                  std::function<Value(const QString&)> parse) {
  m_format = std::move(format);
  m_parse = std::move(parse);
}

void SingleLineEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  notifyFocus(true);
}

void SingleLineEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  notifyFocus(false);
}

void SingleLineEdit::applyStyle(Styles s) {
  setAlignment(horizontal(s) | Qt::AlignVCenter);
  // Password only turns hidden echo on; without it, the echo mode set by setPassword() stays.
  setReadOnly(s & dlg::ReadOnly);
  if (s & dlg::Password) setEchoMode(QLineEdit::Password);
  if (s & dlg::UpperCase) {
    // The handler converts on each user edit and restores the cursor. The inner
    // QLineEdit::setText() emits no textEdited, so the handler does not call itself again; the
    // early return skips text that is already upper case.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
      const QString upper = text.toUpper();
      if (upper == text) return;
      const int pos = cursorPosition();
      QLineEdit::setText(upper);
      setCursorPosition(pos);
    });
  }
}

// ---- MultiLineEdit

MultiLineEdit::MultiLineEdit(Window* owner, int id) : MultiLineEdit(owner, templateOf(owner, id)) {}

MultiLineEdit::MultiLineEdit(Window* owner, const ControlTemplate& t)
    : QPlainTextEdit(surfaceOf(owner)), Control(this, owner, t) {
  // Tab moves the focus instead of inserting a tab character.
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // A limit of 0 or less means no limit. With a limit of 10, pasting 15 characters keeps the
    // first 10. setPlainText() fires textChanged again, and that nested call, now within the
    // limit, does the notifying, so the return avoids a second report.
    if (m_limit > 0 && toPlainText().size() > m_limit) {
      QTextCursor c = textCursor();
      setPlainText(toPlainText().left(m_limit));
      c.movePosition(QTextCursor::End);
      setTextCursor(c);
      return;
    }
    if (!m_quiet) notifyEditChange();
  });
  attach(t);
}

void MultiLineEdit::setText(const QString& text) {
  // The flag only silences the notification; text longer than the limit is still cut.
  m_quiet = true;
  setPlainText(text);
  m_quiet = false;
}

void MultiLineEdit::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  notifyFocus(true);
}

void MultiLineEdit::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  notifyFocus(false);
}

void MultiLineEdit::applyStyle(Styles s) {
  setReadOnly(s & dlg::ReadOnly);
  setVerticalScrollBarPolicy(s & dlg::VScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(s & dlg::HScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // With HScroll, lines are not wrapped, so long lines scroll instead.
  setLineWrapMode(s & dlg::HScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  if (!(s & dlg::WantReturn)) {
    // The key goes back to the dialog only when the edit does not insert the line break itself.
    struct Filter : QObject {
      using QObject::QObject;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Enter still reaches the edit. Plain Enter is consumed here so no line break is
        // inserted, and because it is marked ignored, Qt passes the key on to the parent widgets.
        if (!isEnter(k) || (k->modifiers() & Qt::ControlModifier)) return false;
        k->ignore();
        return true;
      }
    };
    // The filter is a child of the edit and is deleted with it.
    installEventFilter(new Filter(this));
  }
}

// ---- PushButton

PushButton::PushButton(Window* owner, int id) : PushButton(owner, templateOf(owner, id)) {}

PushButton::PushButton(Window* owner, const ControlTemplate& t)
    : QPushButton(surfaceOf(owner)), Control(this, owner, t) {
  // Enter presses the button that has the focus, else the template's default button (in a
  // dialog's last field its OK button, DialogWindow::enterInField()), else nothing: no button
  // becomes the default by its place in the tab order, where "Hilfe" often comes first.
  setAutoDefault(false);
  // clicked fires for user clicks and for click(), both of which report a command.
  connect(this, &QPushButton::clicked, this, [this] { notifyCommand(); });
  attach(t);
}

void PushButton::setDefaultButton(bool on) { setDefault(on); }

void PushButton::keyPressEvent(QKeyEvent* e) {
  // The keypad flag is masked out so that keypad Enter counts as unmodified. Enter with Shift or
  // Ctrl, or on a disabled button, goes to QPushButton.
  const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
  if (isEnter(e) && m == Qt::NoModifier && isEnabled()) {
    click();
    return;
  }
  QPushButton::keyPressEvent(e);
}

void PushButton::applyStyle(Styles s) {
  // The style only turns default and flat on; it never turns them off.
  if (s & dlg::DefaultButton) setDefault(true);
  if (s & dlg::Flat) setFlat(true);
}

// ---- CheckBox, RadioButton

CheckBox::CheckBox(Window* owner, int id) : CheckBox(owner, templateOf(owner, id)) {}

CheckBox::CheckBox(Window* owner, const ControlTemplate& t) : QCheckBox(surfaceOf(owner)), Control(this, owner, t) {
  // clicked is not emitted by setChecked(), so setValue() reports no command.
  connect(this, &QCheckBox::clicked, this, [this] { notifyCommand(); });
  attach(t);
}

RadioButton::RadioButton(Window* owner, int id) : RadioButton(owner, templateOf(owner, id)) {}

RadioButton::RadioButton(Window* owner, const ControlTemplate& t)
    : QRadioButton(surfaceOf(owner)), Control(this, owner, t) {
  connect(this, &QRadioButton::clicked, this, [this] { notifyCommand(); });
  attach(t);
}

// ---- GroupBox, RadioButtonGroup

GroupBox::GroupBox(Window* owner, int id) : GroupBox(owner, templateOf(owner, id)) {}

GroupBox::GroupBox(Window* owner, const ControlTemplate& t) : QGroupBox(surfaceOf(owner)), Control(this, owner, t) {
  // A frame takes no focus, so the tab order passes over it.
  setFocusPolicy(Qt::NoFocus);
  attach(t);
}

RadioButtonGroup::RadioButtonGroup(Window* owner, int id) : RadioButtonGroup(owner, templateOf(owner, id)) {}

RadioButtonGroup::RadioButtonGroup(Window* owner, const ControlTemplate& t) : GroupBox(owner, t) {}

// The list order counts: value() returns the first checked button's value.
void RadioButtonGroup::fillUsing(const std::vector<std::pair<QString, Value>>& buttons) { m_buttons = buttons; }

Value RadioButtonGroup::value() const {
  for (const auto& [name, v] : m_buttons) {
    // Buttons are looked up by name on every call. Names that are not buttons, or a missing owner,
    // are skipped, which gives nil.
    auto* b = owner() ? dynamic_cast<QAbstractButton*>(owner()->control(name)) : nullptr;
    if (b && b->isChecked()) return v;
  }
  return {};
}

void RadioButtonGroup::setValue(const Value& value) {
  for (const auto& [name, v] : m_buttons) {
    auto* b = owner() ? dynamic_cast<QAbstractButton*>(owner()->control(name)) : nullptr;
    // Every button whose value equals the given value is checked. With no match, the checks stay
    // as they were.
    if (b && v == value) b->setChecked(true);
  }
}

// ---- ListBox

ListBox::ListBox(Window* owner, int id) : ListBox(owner, templateOf(owner, id)) {}

ListBox::ListBox(Window* owner, const ControlTemplate& t) : QListWidget(surfaceOf(owner)), Control(this, owner, t) {
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!m_quiet) notifyListSelect();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { notifyListClick(); });
  attach(t);
}

int ListBox::addItem(const QString& text, const Value& value) {
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, toVariant(value));
  // Unsorted lists append at count().
  const int at = hasStyle(dlg::Sorted) ? sortedPosition(
                                             text, [this] { return count(); }, [this](int i) { return itemText(i); })
                                       : count();
  // The insert is kept quiet so that it reports no selection event.
  m_quiet = true;
  insertItem(at, item);
  m_quiet = false;
  return at;
}

void ListBox::clear() {
  m_quiet = true;
  QListWidget::clear();
  m_quiet = false;
}

int ListBox::currentIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  // The first of the selected items as Qt lists them, or -1.
  return selected.isEmpty() ? -1 : row(selected.first());
}

QString ListBox::itemText(int index) const {
  const QListWidgetItem* i = item(index);
  return i ? i->text() : QString();
}

Value ListBox::itemValue(int index) const {
  const QListWidgetItem* i = item(index);
  return i ? fromVariant(i->data(Qt::UserRole)) : Value();
}

int ListBox::findItem(const QString& text, bool exact) const {
  for (int i = 0; i < count(); ++i) {
    const QString t = itemText(i);
    if (exact ? t.compare(text, Qt::CaseInsensitive) == 0 : t.startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

void ListBox::selectItem(int index) {
  m_quiet = true;
  // Any index out of range, -1 included, clears both the current row and the selection.
  if (index < 0 || index >= count()) {
    setCurrentRow(-1);
    clearSelection();
  } else {
    setCurrentRow(index);
    scrollToItem(item(index));
  }
  m_quiet = false;
}

Value ListBox::value() const {
  const int row = currentIndex();
  if (row < 0) return {};
  const Value v = itemValue(row);
  // An item added without a value gives its text, so setValue() with that text finds it again.
  return v.isNil() ? Value(itemText(row)) : v;
}

void ListBox::setValue(const Value& v) {
  for (int i = 0; i < count(); ++i)
    if (itemValue(i) == v || (itemValue(i).isNil() && itemText(i) == valueText(v))) {
      selectItem(i);
      return;
    }
  selectItem(-1);
}

void ListBox::applyStyle(Styles s) {
  // In MultiSelection, each click toggles an item without clearing the others.
  setSelectionMode(s & dlg::MultiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

// ---- ComboBox

ComboBox::ComboBox(Window* owner, int id) : ComboBox(owner, templateOf(owner, id)) {}

ComboBox::ComboBox(Window* owner, const ControlTemplate& t) : QComboBox(surfaceOf(owner)), Control(this, owner, t) {
  // Typed text is never added to the items.
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    // A chosen text longer than the box shows its beginning, not its end.
    if (QLineEdit* edit = lineEdit()) edit->setCursorPosition(0);
    if (!m_quiet) notifyListSelect();
  });
  attach(t);
}

void ComboBox::selectItem(int index) {
  m_quiet = true;
  setCurrentIndex(index);
  m_quiet = false;
}

void ComboBox::clear() {
  m_quiet = true;
  QComboBox::clear();
  m_quiet = false;
}

int ComboBox::addItem(const QString& text, const Value& value) {
  const int at = hasStyle(dlg::Sorted) ? sortedPosition(
                                             text, [this] { return count(); }, [this](int i) { return itemText(i); })
                                       : count();
  insertItem(at, text, toVariant(value));
  return at;
}

Value ComboBox::itemValue(int index) const { return fromVariant(itemData(index)); }

// Both modes ignore case; a non-exact search matches by prefix, so "bo" finds "Bonn".
int ComboBox::findItem(const QString& text, bool exact) const {
  for (int i = 0; i < count(); ++i) {
    const QString t = itemText(i);
    if (exact ? t.compare(text, Qt::CaseInsensitive) == 0 : t.startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

Value ComboBox::value() const {
  const int i = currentIndex();
  // The item's value counts only while the shown text still equals the item's text. If the user
  // has typed over "Bonn" in an editable box, the typed text is returned instead.
  if (i >= 0 && itemText(i) == currentText()) {
    const Value v = itemValue(i);
    if (!v.isNil()) return v;
  }
  return currentText();
}

void ComboBox::setValue(const Value& v) {
  for (int i = 0; i < count(); ++i)
    if (!itemValue(i).isNil() && itemValue(i) == v) {
      selectItem(i);
      return;
    }
  setText(valueText(v));
}

void ComboBox::setText(const QString& text) {
  // An item is looked up ignoring case. A drop-down list without a match stays unchanged.
  const int i = findItem(text);
  if (i >= 0) {
    selectItem(i);
  } else if (isEditable()) {
    m_quiet = true;
    setEditText(text);
    m_quiet = false;
  }
}

void ComboBox::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  // A chosen text longer than the box keeps showing its beginning; selected whole, typing still
  // replaces it.
  if (QLineEdit* edit = lineEdit(); edit && e->reason() != Qt::MouseFocusReason) {
    // setSelection(length, -length) keeps all of the text selected with the cursor at its start,
    // so the beginning is shown. Mouse focus is skipped so that the clicked cursor position stays.
    const qsizetype length = edit->text().size();
    if (edit->hasSelectedText() && edit->selectedText().size() == length)
      edit->setSelection(int(length), -int(length));
    else if (!edit->hasSelectedText())
      edit->setCursorPosition(0);
  }
  notifyFocus(true);
}

void ComboBox::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  notifyFocus(false);
}

void ComboBox::showPopup() {
  int widest = 0;
  // Example: a frame width of 1, a scroll bar of 16 and an average character of 7 give margins of
  // 4+16+14=34; a widest entry of 200 then makes the list at least 234 pixels wide.
  for (int i = 0; i < count(); ++i) widest = qMax(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
  const int margins = 4 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * fontMetrics().averageCharWidth();
  view()->setMinimumWidth(qMax(width(), widest + margins));
  QComboBox::showPopup();
}

void ComboBox::applyGeometry(const QRect& pixels) {
  // The template's height is that of the dropped-down list; the box itself has one line.
  const int h = sizeHint().height();
  setGeometry(pixels.x(), pixels.y(), pixels.width(), h);
  const int line = fontMetrics().height() + 2;
  // Example: a template height of 150, a box of 24 and a line of 16 give (150-24)/16 = 7 visible
  // items; never fewer than 5.
  setMaxVisibleItems(qMax(5, (pixels.height() - h) / line));
}

void ComboBox::applyStyle(Styles s) {
  // DropDownList makes the box a fixed choice; every other combo box is editable and has a line
  // edit.
  setEditable(!(s & dlg::DropDownList));
  // Only what the user types is an edit change.
  if (lineEdit()) connect(lineEdit(), &QLineEdit::textEdited, this, [this] { notifyEditChange(); });
}

// ---- ProgressBar

ProgressBar::ProgressBar(Window* owner, int id) : ProgressBar(owner, templateOf(owner, id)) {}

ProgressBar::ProgressBar(Window* owner, const ControlTemplate& t)
    : QProgressBar(surfaceOf(owner)), Control(this, owner, t) {
  // The range stays 0 to 100 until setRange() is called.
  setTextVisible(false);
  QProgressBar::setRange(0, 100);
  QProgressBar::setValue(0);
  attach(t);
}

// ---- FixedImage

FixedImage::FixedImage(Window* owner, int id) : FixedImage(owner, templateOf(owner, id)) {}

FixedImage::FixedImage(Window* owner, const ControlTemplate& t) : QLabel(surfaceOf(owner)), Control(this, owner, t) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  attach(t);
}

void FixedImage::setText(const QString& imageName) {
  // The name is kept so that text() returns it, while the label shows the loaded bitmap.
  m_image = imageName;
  setPixmap(bitmap(imageName));
}

}  // namespace vz::gui
