/*
 * Translates between Qt widget state and the bit set of ws. windowStyles reads visibility, enabled
 * state, tab focus, the default button and read-only edits into bits. addStyle and removeStyle
 * read that set, change bits and write all of it back through applyStyles. The file also
 * highlights tab pages, centres dialogs on their screen and fills a FontParams record from a font.
 */
#include "controls/controlmethods.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "platform/gui/tabcontrol.h"

namespace vz {

namespace {
// Every handled bit is written whether it is set or clear, so a set without Visible hides the
// widget. Clearing TabStop only turns a tab-focus policy into click focus and leaves a NoFocus
// widget alone.
void applyStyles(QWidget* w, std::uint32_t s) {
  w->setVisible(s & ws::Visible);
  w->setEnabled(!(s & ws::Disabled));
  if (s & ws::TabStop)
    w->setFocusPolicy(Qt::StrongFocus);
  else if (w->focusPolicy() & Qt::TabFocus)
    w->setFocusPolicy(Qt::ClickFocus);
  if (auto* b = qobject_cast<QPushButton*>(w)) b->setDefault(s & ws::DefPushButton);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(s & ws::EsReadOnly);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(s & ws::EsReadOnly);
}
}  // namespace

std::int32_t windowStyles(const QWidget* w) {
  std::uint32_t s = 0;
  if (!w) return 0;
  // Visible means not hidden relative to the parent, or to itself when top-level, so a child of a
  // window not yet shown still counts as visible.
  if (w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w) && !w->isHidden()) s |= ws::Visible;
  if (!w->isEnabled()) s |= ws::Disabled;
  if (w->focusPolicy() & Qt::TabFocus) s |= ws::TabStop;
  if (const auto* b = qobject_cast<const QPushButton*>(w); b && b->isDefault()) s |= ws::DefPushButton;
  if (const auto* e = qobject_cast<const QLineEdit*>(w); e && e->isReadOnly()) s |= ws::EsReadOnly;
  if (const auto* e = qobject_cast<const QPlainTextEdit*>(w); e && e->isReadOnly()) s |= ws::EsReadOnly;
  return static_cast<std::int32_t>(s);
}

bool addStyle(QWidget* w, std::uint32_t style) {
  const std::int32_t previous = windowStyles(w);
  applyStyles(w, static_cast<std::uint32_t>(previous) | style);
  // None of the ws bits is the sign bit, so the result is never negative and "above 0" simply
  // means at least one handled bit was set.
  return previous > 0;
}

bool hasStyle(const QWidget* w, std::uint32_t mask) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(windowStyles(w)) & mask) > 0;
}

bool removeStyle(QWidget* w, std::uint32_t style) {
  // When none of the mask's bits is set, nothing is written.
  if (!hasStyle(w, style)) return true;
  const std::int32_t previous = windowStyles(w);
  applyStyles(w, static_cast<std::uint32_t>(previous) ^ style);
  return previous > 0;
}

gui::TabControl& setHighlight(gui::TabControl& tabs, QStringView page, bool highlight) {
  return tabCtrl_HighlightItem(tabs, tabs.tabIndex(page), highlight);
}

gui::TabControl& tabCtrl_HighlightItem(gui::TabControl& tabs, int index, bool highlight) {
  const std::uint32_t lParam = makeLong(highlight ? 1 : 0, 0);
  // An index outside 0..tabCount()-1 leaves the tabs unchanged and still returns them.
  if (index >= 0 && index < tabs.tabCount()) tabs.setTabHighlighted(index, lParam != 0);
  return tabs;
}

QPoint centerOrigin(const QRect& desktop, const QSize& size) {
  // Uses right() + 1, the rectangle's x + width. For example, a desktop at 0,0 of 1920x1080 and a
  // size of 801x600 give (1119 >> 1, 480 >> 1) = (559, 240).
  return {(desktop.right() + 1 - size.width()) >> 1, (desktop.bottom() + 1 - size.height()) >> 1};
}

bool dialogWindowCenter(QWidget* dialog) {
  const QScreen* screen = dialog ? dialog->screen() : nullptr;
  // Answers true even when there is no dialog or screen, in which case nothing moves.
  if (!screen) return true;
  dialog->move(centerOrigin(screen->geometry(), dialog->frameGeometry().size()));
  return true;
}

FontParams fontParams(const QFont& font) {
  FontParams p;
  const QFontInfo info(font);
  // The negative pixel size marks a character height rather than a cell height, as the field's
  // comment says.
  p.height_X = -info.pixelSize();
  p.weight_X = static_cast<std::uint16_t>(font.weight());
  p.faceName_X = info.family();
  // Pitch is 1 for fixed and 2 otherwise. Fixed pitch overrides the serif family, so a fixed-pitch
  // font gives 0x31 and a proportional sans font gives 0x22.
  const std::uint8_t pitch = info.fixedPitch() ? 1 : 2;
  std::uint8_t family = 0x20;  // swiss
  if (info.styleHint() == QFont::Serif) family = 0x10;
  if (info.fixedPitch()) family = 0x30;  // modern
  p.pitchAndFamily_X = pitch | family;
  return p;
}

}  // namespace vz
