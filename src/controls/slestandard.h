#pragma once

#include <QList>
#include <QPointer>
#include <functional>
#include <utility>

#include "platform/db/dbserver.h"
#include "platform/db/fieldspec.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"

namespace vz {

// Where an edit field's value comes from and goes to: a table server's field (by position or
// name; the control's own name when neither is given), or a callable that takes the value.
struct FieldBinding {
  QPointer<db::DbServer> server;
  int position = 0;
  QString dataField;
  std::function<void(const Value&)> set;
  bool isBound() const { return server || set; }
};

// The program's standard single-line edit field: the shared edit font, the focus colouring
// (BRUSHFOCUS while focused and writable, BRUSHNOTFOCUS otherwise), Enter and the down arrow move
// to the next control and the up arrow to the previous one, per-key actions on key release, an
// entry action, an exit check, a context menu of text snippets (application key or Shift+F1) and
// a data transfer of its own.
//
// The exit check runs when the user leaves the field towards another control of the window by
// Tab, the arrows, Enter or the mouse, but not towards a cancel button; when it fails, the owner's
// VALID becomes false, its CURRENTCONTROL this field, and the focus comes back once the move has
// ended. A field that takes the focus back this way does not make the field it leaves check
// itself, so two failing fields cannot pass the focus back and forth. Dialogs run validate() of
// their fields again when the user confirms.
class SleStandard : public gui::SingleLineEdit {
  Q_OBJECT
 public:
  using Action = std::function<void(SleStandard*)>;
  using Check = std::function<bool(SleStandard*)>;

  SleStandard(gui::Window* owner, int id);

  // The field spec: values are shown through its transform() and read back with val();
  // a numeric or date field spec makes the field keep its caret where the entry put it.
  void setFieldSpec(const db::FieldSpec& spec);
  const db::FieldSpec& fieldSpec() const { return m_spec; }
  bool hasFieldSpec() const { return m_spec.isValid(); }

  // 2 while a numeric or date field has the focus, else 0.
  int overWrite() const { return m_overWrite; }

  // Sets the picture; the field then counts as neither changed nor modified.
  void setPicture(const QString& picture);
  // Sets the read-only state and shows the unfocused background.
  void setReadOnly(bool on);

  // Runs `action` when the key (a virtual-key code) is released in the field; the first action
  // given for a key wins.
  void setKey(int virtualKey, Action action);
  void setRightMouseKey(Action action) { m_rightMouse = std::move(action); }
  void setWhenBlock(Action action) { m_when = std::move(action); }
  void setValidBlock(Check check) { m_valid = std::move(check); }
  // Runs the exit check and tells the owner (VALID, CURRENTCONTROL); true without a check.
  bool validate();

  // Text snippets: choosing an item inserts its caption at the caret, after a blank when the
  // caret stands right behind a word. A password field offers none.
  void setContextMenu(gui::Menu* menu);
  gui::Menu* contextMenu() const { return m_contextMenu; }
  void showContextMenu();

  // Whether the text changed since the value was last given or the picture set.
  bool valueChanged() const { return m_valueChanged; }
  void setValueChanged(bool on) { m_valueChanged = on; }

  // Data transfer: gatherX() writes a modified value to the binding (false when the server
  // refuses it; the value stays in the field); scatterX() takes the value from it.
  void setBinding(FieldBinding binding) { m_binding = std::move(binding); }
  const FieldBinding& binding() const { return m_binding; }
  bool gatherX();
  SleStandard& scatterX();

 protected:
  bool dispatch(QEvent* event) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // Inserts a snippet; the multi-line sibling turns ";" into line breaks.
  virtual void insertSnippet(const QString& caption);
  // Moves the focus to the next (or previous) control once the current event has ended.
  void postFocusMove(bool next);
  bool isPassword() const { return echoMode() != QLineEdit::Normal; }

 private:
  QString bindingFieldName() const;

  db::FieldSpec m_spec;
  int m_overWrite = 0;
  QList<std::pair<int, Action>> m_keys;
  Action m_rightMouse;
  Action m_when;
  Check m_valid;
  QPointer<gui::Menu> m_contextMenu;
  bool m_valueChanged = false;
  FieldBinding m_binding;
};

// A plain single-line edit that colours itself by focus (the platform's font).
class MySle : public gui::SingleLineEdit {
  Q_OBJECT
 public:
  MySle(gui::Window* owner, int id);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

// The multi-line edit with the shared font, the focus colouring and the snippet menu (a ";" in a
// snippet becomes a line break).
class MleStandard : public gui::MultiLineEdit {
  Q_OBJECT
 public:
  MleStandard(gui::Window* owner, int id);

  void setReadOnly(bool on);
  void setContextMenu(gui::Menu* menu);
  gui::Menu* contextMenu() const { return m_contextMenu; }
  void showContextMenu();

 protected:
  bool dispatch(QEvent* event) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  QPointer<gui::Menu> m_contextMenu;
};

// The combo box with the shared font; the focus colouring follows the owner's READONLY when the
// owner has one.
class CmbStandard : public gui::ComboBox {
  Q_OBJECT
 public:
  CmbStandard(gui::Window* owner, int id);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void colour(bool gotFocus);
};

// What a snippet menu inserts at `caret` of `text`: the caption (without its access mark), after a
// blank unless the character before the caret is missing or a blank.
QString snippetToInsert(const QString& caption, const QString& text, int caret);
// Whether a control is the cancel button of its window (a focus move there checks nothing).
bool isCancelControl(const QWidget* widget);

}  // namespace vz
