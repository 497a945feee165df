#pragma once

#include <QBrush>
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/base/value.h"
#include "platform/gui/dialogtemplate.h"

namespace vz::gui {

class Window;

// What every control has besides its Qt widget: its place in the window's template (id, name,
// geometry in dialog units, style) and the window it reports its events to.
//
// A control class is a Qt widget and a Control. It is created with its window and its id in the
// template, `new SleStandard(this, 105)`, and takes geometry, text and style from there; a control
// created for an id that already has one replaces it in place (tab order and stacking kept).
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  QWidget* asWidget() const { return m_self; }
  Window* owner() const { return m_owner; }
  int id() const { return m_id; }
  const QString& name() const { return m_name; }
  ControlKind kind() const { return m_kind; }
  Styles styles() const { return m_style; }
  bool hasStyle(Styles s) const { return (m_style & s) == s; }
  DlgRect designRect() const { return m_designRect; }

  // The control's text as shown (caption of buttons and labels, content of edits).
  virtual QString text() const { return {}; }
  virtual void setText(const QString&) {}
  // The control's value: text for edits and labels, logic for check boxes, the selected item's
  // value for lists.
  virtual Value value() const { return text(); }
  virtual void setValue(const Value& v) { setText(v.toString()); }

  // Raw events of the control before Qt handles them; true when handled.
  virtual bool dispatch(QEvent*) { return false; }

  void setBackground(const QBrush& brush);
  void setTextColor(const QColor& color);
  // Focus, visibility and the rest are the widget's own (setFocus(), show(), setEnabled() …).
  void enable(bool on = true) { m_self->setEnabled(on); }
  void disable() { m_self->setEnabled(false); }

 protected:
  Control(QWidget* self, Window* owner, const ControlTemplate& t);

  // The end of every concrete constructor: geometry, font, text, style; joins the window.
  void attach(const ControlTemplate& t);
  // Hooks of attach(); a class overrides those that differ.
  virtual void applyGeometry(const QRect& pixels);
  virtual void applyText(const QString& text) { setText(text); }
  virtual void applyStyle(Styles) {}

  // Every concrete class's event() calls this first.
  bool preDispatch(QEvent* e) { return dispatch(e); }
  void notifyFocus(bool gotFocus);
  void notifyEditChange();
  void notifyCommand();
  void notifyListSelect();
  void notifyListClick();

  // The template entry for `id` of `owner`'s template; throws when there is none.
  static const ControlTemplate& templateOf(Window* owner, int id);
  static QWidget* surfaceOf(Window* owner);

 private:
  friend class Window;
  QWidget* m_self;
  Window* m_owner;
  int m_id = 0;
  QString m_name;
  ControlKind m_kind = ControlKind::FixedText;
  Styles m_style = 0;
  DlgRect m_designRect;
  bool m_attached = false;  // events reach the window only once the control is in place
  int m_index = -1;         // position in the window's template, -1 when not from it
  QRect m_baseGeometry;     // pixels as placed from the template, before the window was resized
};

// Removes "&" access marks ("&&" stays as "&").
QString stripMnemonic(const QString& text);

}  // namespace vz::gui
