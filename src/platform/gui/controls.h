#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <utility>
#include <vector>

#include "platform/gui/control.h"

namespace vz::gui {

// The control classes of the templates. Each is created with its window and its template id
// (`new SingleLineEdit(this, 105)`) or by the window for every template entry not created
// otherwise. Positions in lists are counted from 0 (-1: none).

class FixedText : public QLabel, public Control {
  Q_OBJECT
 public:
  FixedText(Window* owner, int id);
  FixedText(Window* owner, const ControlTemplate& t);
  QString text() const override { return m_text; }
  void setText(const QString& text) override;

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QLabel::event(e); }
  void applyStyle(Styles s) override;

 private:
  friend class Window;
  QString m_text;
};

class SingleLineEdit : public QLineEdit, public Control {
  Q_OBJECT
 public:
  SingleLineEdit(Window* owner, int id);
  SingleLineEdit(Window* owner, const ControlTemplate& t);

  QString text() const override { return QLineEdit::text(); }
  void setText(const QString& text) override { QLineEdit::setText(text); }
  // A value is shown through the formatter, else through the picture (German separators, see
  // platform/base/picture.h), and read back as the type of the value last set: a number, a date
  // ("DD.MM.YYYY"), a logic value or text.
  Value value() const override;
  void setValue(const Value& v) override;
  void setPicture(const QString& picture) { m_picture = picture; }
  QString picture() const { return m_picture; }
  void setFormatter(std::function<QString(const Value&)> format, std::function<Value(const QString&)> parse);

  void setTextLimit(int characters) { setMaxLength(characters > 0 ? characters : 32767); }
  int textLimit() const { return maxLength(); }
  void setPassword(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
  bool modified() const { return isModified(); }
  void setModified(bool on) { QLineEdit::setModified(on); }
  // Puts in text as the user's own entry (a picker's choice): marked modified, as typed text is.
  void enterText(const QString& text);

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QLineEdit::event(e); }
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void applyStyle(Styles s) override;

 private:
  std::function<QString(const Value&)> m_format;
  std::function<Value(const QString&)> m_parse;
  QString m_picture;
  Value::Type m_type = Value::Type::String;
};

class MultiLineEdit : public QPlainTextEdit, public Control {
  Q_OBJECT
 public:
  MultiLineEdit(Window* owner, int id);
  MultiLineEdit(Window* owner, const ControlTemplate& t);
  QString text() const override { return toPlainText(); }
  // Setting the text reports no editChange(); typing does.
  void setText(const QString& text) override;
  void setTextLimit(int characters) { m_limit = characters; }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QPlainTextEdit::event(e); }
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void applyStyle(Styles s) override;

 private:
  int m_limit = 0;
  bool m_quiet = false;
};

class PushButton : public QPushButton, public Control {
  Q_OBJECT
 public:
  PushButton(Window* owner, int id);
  PushButton(Window* owner, const ControlTemplate& t);
  QString text() const override { return QPushButton::text(); }
  void setText(const QString& text) override { QPushButton::setText(text); }
  // The button Enter presses.
  void setDefaultButton(bool on);

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QPushButton::event(e); }
  void keyPressEvent(QKeyEvent* e) override;
  void applyStyle(Styles s) override;
};

class CheckBox : public QCheckBox, public Control {
  Q_OBJECT
 public:
  CheckBox(Window* owner, int id);
  CheckBox(Window* owner, const ControlTemplate& t);
  QString text() const override { return QCheckBox::text(); }
  void setText(const QString& text) override { QCheckBox::setText(text); }
  Value value() const override { return isChecked(); }
  void setValue(const Value& v) override { setChecked(v.toLogic()); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QCheckBox::event(e); }
};

class RadioButton : public QRadioButton, public Control {
  Q_OBJECT
 public:
  RadioButton(Window* owner, int id);
  RadioButton(Window* owner, const ControlTemplate& t);
  QString text() const override { return QRadioButton::text(); }
  void setText(const QString& text) override { QRadioButton::setText(text); }
  Value value() const override { return isChecked(); }
  void setValue(const Value& v) override { setChecked(v.toLogic()); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QRadioButton::event(e); }
};

class GroupBox : public QGroupBox, public Control {
  Q_OBJECT
 public:
  GroupBox(Window* owner, int id);
  GroupBox(Window* owner, const ControlTemplate& t);
  QString text() const override { return title(); }
  void setText(const QString& text) override { setTitle(text); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QGroupBox::event(e); }
};

// A group frame over radio buttons, each standing for a value.
class RadioButtonGroup : public GroupBox {
  Q_OBJECT
 public:
  RadioButtonGroup(Window* owner, int id);
  RadioButtonGroup(Window* owner, const ControlTemplate& t);
  // The buttons by control name with their values.
  void fillUsing(const std::vector<std::pair<QString, Value>>& buttons);
  // The checked button's value; nil when none is checked.
  Value value() const override;
  void setValue(const Value& v) override;

 private:
  std::vector<std::pair<QString, Value>> m_buttons;
};

class ListBox : public QListWidget, public Control {
  Q_OBJECT
 public:
  ListBox(Window* owner, int id);
  ListBox(Window* owner, const ControlTemplate& t);

  // Adds an item (in order, or sorted with the Sorted style); returns its position.
  int addItem(const QString& text, const Value& value = {});
  void clear();
  int itemCount() const { return count(); }
  QString itemText(int index) const;
  Value itemValue(int index) const;
  int findItem(const QString& text, bool exact = true) const;
  // Selects an item (-1: none). Like the program's own changes of the list, it reports no
  // listBoxSelect(); that event is the user's.
  void selectItem(int index);
  // The selected item, -1 when none is.
  int currentIndex() const;
  QString currentItemText() const { return itemText(currentIndex()); }
  // The selected item's value, or its text when it has none; nil when none is selected.
  Value value() const override;
  void setValue(const Value& v) override;
  QString text() const override { return currentItemText(); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QListWidget::event(e); }
  void applyStyle(Styles s) override;

 private:
  bool m_quiet = false;
};

class ComboBox : public QComboBox, public Control {
  Q_OBJECT
 public:
  ComboBox(Window* owner, int id);
  ComboBox(Window* owner, const ControlTemplate& t);

  int addItem(const QString& text, const Value& value = {});
  void clear();
  int itemCount() const { return count(); }
  QString itemText(int index) const { return QComboBox::itemText(index); }
  Value itemValue(int index) const;
  int findItem(const QString& text, bool exact = true) const;
  // Program changes report no listBoxSelect() (nor editChange()); the user's do.
  void selectItem(int index);
  int currentIndex() const { return QComboBox::currentIndex(); }
  // The current item's value, else the text shown.
  Value value() const override;
  void setValue(const Value& v) override;
  QString text() const override { return currentText(); }
  void setText(const QString& text) override;
  // The dropped-down list is at least as wide as its longest entry, so no entry is cut off.
  void showPopup() override;

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QComboBox::event(e); }
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void applyGeometry(const QRect& pixels) override;
  void applyStyle(Styles s) override;

 private:
  bool m_quiet = false;
};

class ProgressBar : public QProgressBar, public Control {
  Q_OBJECT
 public:
  ProgressBar(Window* owner, int id);
  ProgressBar(Window* owner, const ControlTemplate& t);
  void setRange(int low, int high) { QProgressBar::setRange(low, high); }
  void setPosition(int position) { setValue(position); }
  int position() const { return QProgressBar::value(); }
  Value value() const override { return position(); }
  void setValue(const Value& v) override { QProgressBar::setValue(int(v.toNumber())); }
  using QProgressBar::setValue;

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QProgressBar::event(e); }
};

// An icon or bitmap of the resources (the template text is its name).
class FixedImage : public QLabel, public Control {
  Q_OBJECT
 public:
  FixedImage(Window* owner, int id);
  FixedImage(Window* owner, const ControlTemplate& t);
  QString text() const override { return m_image; }
  void setText(const QString& imageName) override;
  void setImage(const QPixmap& pixmap) { setPixmap(pixmap); }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QLabel::event(e); }

 private:
  QString m_image;
};

}  // namespace vz::gui
