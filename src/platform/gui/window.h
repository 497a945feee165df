#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/dialogunits.h"
#include "platform/gui/winpaint.h"

class QPainter;
class QTimer;

namespace vz::gui {

class Control;

// What a control event tells its window.
struct ControlEvent {
  Control* control = nullptr;
  bool gotFocus = false;  // editFocusChange: gained (true) or lost
  int column = 0;         // cellDoubleClick: the grid column, counted from 1
  QString item;           // tabSelect, tabSelectionChanging: the tab's name
  QString name() const;   // the control's name ("SLEBETRAG")
  int id() const;
};

// What every window of the program has, whatever Qt widget it is (DialogWindow, FormWindow,
// ShellWindow): the controls of its template, the events named as the layouts name them, dispatch
// of push buttons by name, timers. The events are virtual methods; override those you need.
class Window {
 public:
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  QWidget* widget() const { return m_self; }
  // The window that created this one (nullptr for the shell).
  QWidget* owner() const { return m_owner; }
  // The nearest window among `w` and its parents; nullptr when there is none.
  static Window* of(QWidget* w);

  const DialogTemplate* dialogTemplate() const { return m_template; }
  const DialogUnits& units() const { return m_units; }
  // Size of the client area the template gives (pixels); empty without a template.
  QSize designSize() const { return m_designSize; }

  // Controls in template order; by name in any case, or by id. nullptr when there is none.
  const QList<Control*>& controls() const { return m_controls; }
  Control* control(QStringView name) const;
  Control* control(int id) const;
  template <class T>
  T* control(QStringView name) const {
    return dynamic_cast<T*>(control(name));
  }

  QString caption() const { return m_self->windowTitle(); }
  void setCaption(const QString& caption) { m_self->setWindowTitle(caption); }

  // The background painter. A mode attaches one (the first time) or changes it: the bitmap of
  // that name (none: no bitmap), and texts that replace the list (none: the list stays). No mode
  // removes it. Returns the painter, nullptr after a removal. Nothing repaints until refresh().
  WinPaint* setPaint(std::optional<quint32> mode, const QString& bitmap = {}, const WinPaintTexts& texts = {});
  WinPaint* oWinPaint() const { return m_winPaint; }
  // Repaints what is already out of date, now.
  void forcePaint();

  // timer() runs every `milliseconds` (once when `oneShot`); 0 stops it.
  void registerTimer(int milliseconds, bool oneShot = false);

  // Runs postInit() unless it has run; the window does so itself before it is first shown.
  void ensurePostInit();

  // --- Events, named as the layouts name them. ---
  // Once, after the controls exist and before the window is first shown.
  virtual void postInit() {}
  // Before the window closes (frame, Escape, endWindow); false keeps it open.
  virtual bool queryClose() { return true; }
  // Every event of the window and of the keys its controls pass on, before Qt handles it;
  // true when handled (Qt then does nothing more).
  virtual bool dispatch(QEvent* event);
  // Painting of the window's own surface, after the background.
  virtual void expose(QPainter& painter, const QRect& rect);
  virtual void editChange(const ControlEvent& event);
  virtual void editFocusChange(const ControlEvent& event);
  virtual void listBoxClick(const ControlEvent& event);  // double click on an item
  virtual void listBoxSelect(const ControlEvent& event);
  // A button without a method of its name.
  virtual void buttonClick(const ControlEvent& event);
  virtual void tabSelectionChanging(const ControlEvent& event);
  virtual void tabSelect(const ControlEvent& event);
  virtual void cellDoubleClick(const ControlEvent& event);
  virtual void timer() {}

  // The window's help page (F1 opens it): its layout's name in lower case without "_vo"
  // ("dlgSysInfo_vo" → dlgsysinfo.html); empty (the index page) without a layout.
  virtual QString helpTopic() const;
  void showHelp() const;

  // A button or check box was pressed: its window's method of the control's name runs, else
  // buttonClick(). A page without the method passes it to its owner window.
  void controlCommand(Control* control);
  // The window whose method a button of that name calls (this one, or the window a page sits
  // in); nullptr when none has one.
  Window* buttonHandler(QStringView name) const;

 protected:
  // `self` is the widget this window is; `templateName` may be empty (no controls).
  Window(QWidget* self, QWidget* owner, QStringView templateName);
  Window(QWidget* self, QWidget* owner, const DialogTemplate* tmpl);

  // Creates the controls of the template that do not exist yet, in template order.
  void buildControls();
  // Moves and sizes the controls that follow the window's edges.
  void layoutControls(const QSize& clientSize);
  bool isBuilding() const { return m_building; }
  // Called by the widget's event(): dispatch() first, then timers and painting hooks.
  bool preDispatch(QEvent* event);
  // The widget a background painter paints: the window itself, the shell its MDI area.
  virtual QWidget* paintSurface() const { return m_self; }

 private:
  friend class Control;
  void adopt(Control* control);
  void forget(Control* control);
  Control* atTemplateIndex(int index) const;
  void arrange();

  QWidget* m_self;
  QPointer<QWidget> m_owner;
  const DialogTemplate* m_template = nullptr;
  DialogUnits m_units;
  QSize m_designSize;
  QList<Control*> m_controls;
  QTimer* m_timer = nullptr;
  bool m_building = false;
  bool m_postInitDone = false;
  QPointer<WinPaint> m_winPaint;
};

}  // namespace vz::gui
