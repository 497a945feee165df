#include "platform/gui/layoutcheck.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/gui/control.h"
#include "platform/gui/window.h"

namespace vz::gui {

namespace {
bool isFrame(const Control* c) {
  return c->kind() == ControlKind::GroupBox || c->kind() == ControlKind::RadioButtonGroup ||
         c->kind() == ControlKind::TabControl;
}

// Width and height the caption needs inside the control, or an empty size when it has none.
QSize needed(const Control* c, QWidget* w) {
  const QString text = stripMnemonic(c->text());
  if (text.isEmpty()) return {};
  const QFontMetrics fm(w->font());
  QStyle* style = w->style();
  switch (c->kind()) {
    case ControlKind::FixedText: {
      // Fixed texts wrap at word boundaries as the Windows static control does (unless NoWrap).
      const int flags = c->hasStyle(dlg::NoWrap) ? 0 : Qt::TextWordWrap;
      const QRect r = fm.boundingRect(QRect(0, 0, w->width(), 100000), flags, text);
      return {r.width(), r.height()};
    }
    case ControlKind::PushButton: {
      const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
      return {fm.horizontalAdvance(text) + margin, fm.height()};
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      const bool check = c->kind() == ControlKind::CheckBox;
      const int indicator =
          style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
      const int spacing =
          style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
      return {indicator + spacing + fm.horizontalAdvance(text), fm.height()};
    }
    case ControlKind::GroupBox:
    case ControlKind::RadioButtonGroup:
      return {fm.horizontalAdvance(text) + 2 * fm.averageCharWidth(), 0};
    default:
      return {};
  }
}
// Where a control shows something: a fixed text only where its caption is (the rest of its
// rectangle is empty and may lie under a neighbour, as in many layouts).
QRect inkRect(const Control* c) {
  const QRect g = c->asWidget()->geometry();
  if (c->kind() != ControlKind::FixedText) return g;
  const QSize need = needed(c, c->asWidget());
  if (!need.isValid()) return {};
  return QRect(g.topLeft(), need.boundedTo(g.size()));
}
}  // namespace

QStringList checkLayout(const Window& window) {
  QStringList problems;
  const QWidget* self = window.widget();
  const QRect client = self->rect();
  const QList<Control*>& controls = window.controls();
  for (Control* c : controls) {
    QWidget* w = c->asWidget();
    if (!w->isVisibleTo(self)) continue;
    const QRect g = w->geometry();
    const QSize need = needed(c, w);
    if (need.isValid()) {
      // The caption is cut where the control ends or where the window ends, whichever is first.
      const int room = qMin(g.width(), client.right() + 1 - g.x());
      if (need.width() > room)
        problems << QStringLiteral("%1: caption \"%2\" needs %3 px, has %4")
                        .arg(c->name(), c->text())
                        .arg(need.width())
                        .arg(room);
      const int height = qMin(g.height(), client.bottom() + 1 - g.y());
      if (need.height() > height)
        problems << QStringLiteral("%1: caption \"%2\" needs %3 px in height, has %4")
                        .arg(c->name(), c->text())
                        .arg(need.height())
                        .arg(height);
    }
    if (c->kind() == ControlKind::SingleLineEdit || c->kind() == ControlKind::ComboBox) {
      const int line = QFontMetrics(w->font()).height();
      if (g.height() < line)
        problems << QStringLiteral("%1: %2 px high, the text needs %3").arg(c->name()).arg(g.height()).arg(line);
    }
    if (isFrame(c)) continue;
    for (Control* d : controls) {
      if (d == c || !d->asWidget()->isVisibleTo(self) || isFrame(d)) continue;
      if (controls.indexOf(d) < controls.indexOf(c)) continue;
      if (inkRect(c).intersects(inkRect(d)))
        problems << QStringLiteral("%1 overlaps %2")
                        .arg(c->name().isEmpty() ? QString::number(c->id()) : c->name(),
                             d->name().isEmpty() ? QString::number(d->id()) : d->name());
    }
  }
  return problems;
}

}  // namespace vz::gui
