/*
 * Common base of dialogs, forms and the shell. It applies an optional dialog template (font,
 * dialog units, design size, caption) and, on first show, builds the template's controls. Controls
 * are kept in m_controls in template order. adopt() lets a control take a template slot or replace
 * the control already there, and a slot filled before buildControls() gets no default control.
 * arrange() derives tab order, radio groups, frame stacking and label buddies from that order, and
 * layoutControls() moves anchored controls on resize. Events pass through preDispatch()
 * (dispatch(), then F1), and button commands through controlCommand() to a method named after the
 * button, or else buttonClick().
 */
#include "platform/gui/window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>
#include <climits>
#include <stdexcept>

#include "platform/base/actionnote.h"
#include "platform/gui/control.h"
#include "platform/gui/controls.h"
#include "platform/gui/customcontrol.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/images.h"
#include "platform/gui/tabcontrol.h"

namespace vz::gui {

namespace {
// An empty name means a window without a template; an unknown name throws, so a misspelt name
// fails when the window is constructed.
const DialogTemplate* requireTemplate(QStringView name) {
  if (name.isEmpty()) return nullptr;
  const DialogTemplate* t = findTemplate(name);
  if (!t) throw std::invalid_argument("no dialog template named \"" + name.toString().toStdString() + "\"");
  return t;
}

// Picks the default class for a template entry; icons and bitmaps share FixedImage, and custom
// controls and grids share CustomControl.
Control* createDefaultControl(Window* owner, const ControlTemplate& t) {
  switch (t.kind) {
    case ControlKind::FixedText:
      return new FixedText(owner, t);
    case ControlKind::SingleLineEdit:
      return new SingleLineEdit(owner, t);
    case ControlKind::MultiLineEdit:
      return new MultiLineEdit(owner, t);
    case ControlKind::PushButton:
      return new PushButton(owner, t);
    case ControlKind::CheckBox:
      return new CheckBox(owner, t);
    case ControlKind::RadioButton:
      return new RadioButton(owner, t);
    case ControlKind::RadioButtonGroup:
      return new RadioButtonGroup(owner, t);
    case ControlKind::GroupBox:
      return new GroupBox(owner, t);
    case ControlKind::ListBox:
      return new ListBox(owner, t);
    case ControlKind::ComboBox:
      return new ComboBox(owner, t);
    case ControlKind::ProgressBar:
      return new ProgressBar(owner, t);
    case ControlKind::TabControl:
      return new TabControl(owner, t);
    case ControlKind::FixedIcon:
    case ControlKind::FixedBitmap:
      return new FixedImage(owner, t);
    case ControlKind::CustomControl:
    case ControlKind::Grid:
      return new CustomControl(owner, t);
  }
  // Reached only for a kind value outside the listed enumerators.
  return new CustomControl(owner, t);
}

// Static kinds never take focus; the others take it only if their focus policy allows. Tab order
// and label buddies both use this.
bool takesFocus(const Control* c) {
  switch (c->kind()) {
    case ControlKind::FixedText:
    case ControlKind::GroupBox:
    case ControlKind::RadioButtonGroup:
    case ControlKind::FixedIcon:
    case ControlKind::FixedBitmap:
    case ControlKind::ProgressBar:
      return false;
    default:
      return c->asWidget()->focusPolicy() != Qt::NoFocus;
  }
}
}  // namespace

QString ControlEvent::name() const { return control ? control->name() : QString(); }
// 0 when there is no control, the same value control(int) treats as no id.
int ControlEvent::id() const { return control ? control->id() : 0; }

Window::Window(QWidget* self, QWidget* owner, QStringView templateName)
    : Window(self, owner, requireTemplate(templateName)) {}

Window::Window(QWidget* self, QWidget* owner, const DialogTemplate* tmpl)
    : m_self(self), m_owner(owner), m_template(tmpl), m_units(self->font()) {
  // Without a template the widget's font stays and the design size stays invalid, so
  // layoutControls() does nothing.
  if (!tmpl) return;
  const QFont font = templateFont(tmpl->font, QApplication::font());
  self->setFont(font);
  m_units = DialogUnits(font);
  // Pixel size of the template's client area in its own font's dialog units; it is the baseline
  // that layoutControls() compares against.
  m_designSize = m_units.size(tmpl->rect.width, tmpl->rect.height);
  if (tmpl->caption && *tmpl->caption) self->setWindowTitle(QString::fromUtf8(tmpl->caption));
}

Window::~Window() {
  // The controls are Qt children of the widget and die after this part of the object.
  for (Control* c : std::as_const(m_controls)) c->m_owner = nullptr;
}

Window* Window::of(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* win = dynamic_cast<Window*>(w)) return win;
  return nullptr;
}

Control* Window::control(QStringView name) const {
  for (Control* c : m_controls)
    if (name.compare(c->name(), Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

Control* Window::control(int id) const {
  // Id 0 never matches, so controls without an id cannot be found by id.
  if (id == 0) return nullptr;
  for (Control* c : m_controls)
    if (c->id() == id) return c;
  return nullptr;
}

WinPaint* Window::setPaint(std::optional<quint32> mode, const QString& bitmap, const WinPaintTexts& texts) {
  // No mode removes the paint object; the next call with a mode creates a new one.
  if (!mode) {
    delete m_winPaint.data();
    m_winPaint = nullptr;
    return nullptr;
  }
  WinPaint* paint = m_winPaint;
  if (!paint) {
    paint = new WinPaint(m_self);
    m_winPaint = paint;
  }
  // The bitmap is replaced on every call; an empty name leaves none.
  paint->deleteBitmap();
  if (!bitmap.isEmpty()) paint->hBitmap = gui::bitmap(bitmap);
  // A non-empty string becomes the single text in a fixed font and colour; an empty string keeps
  // the texts the paint object already had.
  if (const auto* text = std::get_if<QString>(&texts); text && !text->isEmpty())
    paint->aTexts = {WinText(*text, makeFont(u"Arial", 40), QColor(168, 204, 248))};
  else if (const auto* item = std::get_if<WinText>(&texts))
    paint->aTexts = {*item};
  else if (const auto* list = std::get_if<QList<WinText>>(&texts))
    paint->aTexts = *list;
  paint->mode = *mode;
  // Attached only once, to paintSurface() (for the shell, the MDI viewport).
  if (!paint->hwnd()) paint->attach(paintSurface());
  return paint;
}

void Window::forcePaint() { m_self->repaint(); }

void Window::registerTimer(int milliseconds, bool oneShot) {
  // One timer per window, created on first use; each call stops it and starts it again with the
  // new settings.
  if (!m_timer) {
    m_timer = new QTimer(m_self);
    QObject::connect(m_timer, &QTimer::timeout, m_self, [this] { timer(); });
  }
  m_timer->stop();
  // Zero or a negative interval only stops the timer.
  if (milliseconds <= 0) return;
  m_timer->setSingleShot(oneShot);
  m_timer->start(milliseconds);
}

void Window::ensurePostInit() {
  // The flag is set before building, so a call made again during buildControls() or postInit()
  // does nothing.
  if (m_postInitDone) return;
  m_postInitDone = true;
  buildControls();
  postInit();
}

bool Window::dispatch(QEvent*) { return false; }
void Window::expose(QPainter&, const QRect&) {}
void Window::editChange(const ControlEvent&) {}
void Window::editFocusChange(const ControlEvent&) {}
void Window::listBoxClick(const ControlEvent&) {}
void Window::listBoxSelect(const ControlEvent&) {}
void Window::buttonClick(const ControlEvent&) {}
void Window::tabSelectionChanging(const ControlEvent&) {}
void Window::tabSelect(const ControlEvent&) {}
void Window::cellDoubleClick(const ControlEvent&) {}

void Window::controlCommand(Control* control) {
  if (!control) return;
  noteAction(QStringLiteral("Schaltfläche ") + control->name() + QStringLiteral(" in ") +
             (m_template ? QString::fromUtf8(m_template->name) : caption()));
  // The method is looked up by the control's name on this window or an enclosing one (see
  // buttonHandler()); only when no method ran does the buttonClick() virtual get the event.
  if (Window* w = buttonHandler(control->name()); w && invokeByName(w->widget(), control->name())) return;
  ControlEvent e;
  e.control = control;
  buttonClick(e);
}

Window* Window::buttonHandler(QStringView name) const {
  // A page inside another window (a tab page) passes what it has no method for to that window.
  for (const Window* w = this; w;) {
    if (hasMethod(w->widget(), name)) return const_cast<Window*>(w);
    QWidget* self = w->widget();
    QWidget* parent = self->parentWidget();
    // The walk stops at a top-level window, a widget without a parent, or an MDI subwindow, so an
    // MDI child never passes its buttons on to the shell.
    if (self->isWindow() || !parent || qobject_cast<QMdiSubWindow*>(parent)) break;
    w = Window::of(parent);
  }
  return nullptr;
}

bool Window::preDispatch(QEvent* event) {
  if (dispatch(event)) return true;
  // F1 that no control took opens the window's help.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only plain F1; with any modifier the key goes on to Qt.
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      showHelp();
      return true;
    }
  }
  return false;
}

QString Window::helpTopic() const {
  if (!m_template || !m_template->name) return {};
  QString name = QString::fromUtf8(m_template->name).toLower();
  // Example: a template named "ADRESSE_VO" gives the topic "adresse".
  if (name.endsWith(QLatin1String("_vo"))) name.chop(3);
  return name;
}

void Window::showHelp() const { HelpDisplay::shared().show(helpTopic()); }

void Window::buildControls() {
  if (!m_template) return;
  m_building = true;
  for (size_t i = 0; i < m_template->controls.size(); ++i)
    if (!atTemplateIndex(int(i))) createDefaultControl(this, m_template->controls[i]);
  // adopt() skips arrange() while m_building is set; it runs once here after all controls exist.
  m_building = false;
  arrange();
}

void Window::adopt(Control* c) {
  // A control without a template index is matched to the template entry with the same id; with
  // duplicate ids, the last entry wins.
  if (m_template && c->m_index < 0 && c->id() != 0) {
    for (size_t i = 0; i < m_template->controls.size(); ++i)
      if (m_template->controls[i].id == c->id()) c->m_index = int(i);
  }
  // The existing control for the same slot (or the same id when there is no slot) is the one being
  // replaced.
  Control* old = c->m_index >= 0 ? atTemplateIndex(c->m_index) : control(c->id());
  if (old == c) return;
  if (old) {
    const qsizetype at = m_controls.indexOf(old);
    m_controls[at] = c;
    // The new control takes the old one's stacking place and focus; the old one's owner is cleared
    // before it is deleted, so its teardown no longer reaches this window.
    c->asWidget()->stackUnder(old->asWidget());
    if (old->asWidget()->hasFocus()) c->asWidget()->setFocus();
    old->m_owner = nullptr;
    delete old->asWidget();
  } else {
    // Keep template order; controls that are not in the template come last.
    auto order = [](const Control* x) { return x->m_index >= 0 ? x->m_index : INT_MAX; };
    qsizetype at = m_controls.size();
    for (qsizetype i = 0; i < m_controls.size(); ++i)
      if (order(m_controls[i]) > order(c)) {
        at = i;
        break;
      }
    m_controls.insert(at, c);
  }
  // After the first build, every added or replaced control triggers a re-arrange, and a visible
  // window is laid out again at its current size.
  if (!m_building) {
    arrange();
    if (m_designSize.isValid() && m_self->isVisible()) layoutControls(m_self->size());
  }
}

void Window::forget(Control* c) { m_controls.removeAll(c); }

Control* Window::atTemplateIndex(int index) const {
  for (Control* c : m_controls)
    if (c->m_index == index) return c;
  return nullptr;
}

void Window::arrange() {
  // Tab order and radio groups follow the template order, as in a Windows dialog.
  QWidget* previous = nullptr;
  for (Control* c : std::as_const(m_controls)) {
    if (!takesFocus(c)) continue;
    if (previous) QWidget::setTabOrder(previous, c->asWidget());
    previous = c->asWidget();
  }
  // Groups from an earlier arrange() are found by object name and deleted, so each call rebuilds
  // them from scratch.
  for (QButtonGroup* g :
       m_self->findChildren<QButtonGroup*>(QStringLiteral("vzRadioGroup"), Qt::FindDirectChildrenOnly))
    delete g;
  QButtonGroup* group = nullptr;
  for (Control* c : std::as_const(m_controls)) {
    auto* radio = dynamic_cast<QRadioButton*>(c->asWidget());
    if (!radio) {
      group = nullptr;
      continue;
    }
    // A run of consecutive radio buttons forms one group, and a Group style starts a new one.
    // Example: radio A, radio B, a text, radio C gives {A, B} and {C}.
    if (!group || c->hasStyle(dlg::Group)) {
      group = new QButtonGroup(m_self);
      group->setObjectName(QStringLiteral("vzRadioGroup"));
    }
    // The exclusive QButtonGroup decides which button is checked, not Qt's sibling-based
    // auto-exclusivity.
    radio->setAutoExclusive(false);
    group->addButton(radio);
  }
  // Frames lie under the controls they surround; a label's access key moves to the next control.
  for (qsizetype i = 0; i < m_controls.size(); ++i) {
    Control* c = m_controls[i];
    // lower() puts frames at the bottom of the stacking order, beneath the controls inside them.
    if (c->kind() == ControlKind::GroupBox || c->kind() == ControlKind::RadioButtonGroup) c->asWidget()->lower();
    auto* label = dynamic_cast<FixedText*>(c);
    if (!label || label->hasStyle(dlg::NoPrefix)) continue;
    QWidget* buddy = nullptr;
    for (qsizetype j = i + 1; j < m_controls.size() && !buddy; ++j)
      if (takesFocus(m_controls[j])) buddy = m_controls[j]->asWidget();
    label->setBuddy(buddy);
    // The text is set again from the stored m_text once the buddy is set, so the access key is
    // applied with the new buddy.
    label->setText(label->m_text);
  }
}

void Window::layoutControls(const QSize& clientSize) {
  if (!m_designSize.isValid()) return;
  // Example: design 400×300, client 500×320 gives dx 100 and dy 20. A FollowRight control at x 350
  // moves to 450, and a GrowWidth control 200 wide becomes 300; a width or height that would go
  // below 0 stays at 0.
  const int dx = clientSize.width() - m_designSize.width();
  const int dy = clientSize.height() - m_designSize.height();
  for (Control* c : std::as_const(m_controls)) {
    const Styles s = c->styles();
    if (!(s & (dlg::FollowRight | dlg::FollowBottom | dlg::GrowWidth | dlg::GrowHeight))) continue;
    // Always starts from the base geometry rather than the current one, so repeated resizes do not
    // add up.
    QRect r = c->m_baseGeometry;
    if (s & dlg::FollowRight) r.translate(dx, 0);
    if (s & dlg::FollowBottom) r.translate(0, dy);
    if (s & dlg::GrowWidth) r.setWidth(qMax(0, r.width() + dx));
    if (s & dlg::GrowHeight) r.setHeight(qMax(0, r.height() + dy));
    c->asWidget()->setGeometry(r);
  }
}

}  // namespace vz::gui
