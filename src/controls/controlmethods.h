#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

#include "controls/guimethods.h"

class QWidget;

namespace vz {

namespace gui {
class TabControl;
}

// Window styles of a control as the Windows style bits that the program tests and changes. The
// bits that mean something here: visible, disabled, tab stop, the default push button (1) and the
// read-only edit.
namespace ws {
inline constexpr std::uint32_t Visible = 0x10000000;
inline constexpr std::uint32_t Disabled = 0x08000000;
inline constexpr std::uint32_t TabStop = 0x00010000;
inline constexpr std::uint32_t DefPushButton = 0x00000001;
inline constexpr std::uint32_t EsReadOnly = 0x00000800;
}  // namespace ws

std::int32_t windowStyles(const QWidget* control);
// Writes the styles with `style` added; true when the previous styles, read as a signed number,
// were above 0.
bool addStyle(QWidget* control, std::uint32_t style);
// True when a bit of the mask is set (the masked styles, read as a signed number, above 0).
bool hasStyle(const QWidget* control, std::uint32_t mask);
// Clears the bits when one of them is set (answering as addStyle), else writes nothing and
// answers true. Nothing repaints by itself.
bool removeStyle(QWidget* control, std::uint32_t style);

// Highlights the tab of a page (by name), or removes the highlight.
gui::TabControl& setHighlight(gui::TabControl& tabs, QStringView page, bool highlight = true);
gui::TabControl& tabCtrl_HighlightItem(gui::TabControl& tabs, int index, bool highlight);

// The packed colour of a colour (red in the low byte).
inline std::uint32_t colorRgb(const QColor& c) { return colorRgb(c.red(), c.green(), c.blue()); }

// Where a window of `size` stands in the middle of the desktop: each coordinate halved by an
// arithmetic shift, so an odd remainder rounds towards minus infinity.
QPoint centerOrigin(const QRect& desktop, const QSize& size);
// Moves a dialog to the middle of its screen, its size and stacking unchanged.
bool dialogWindowCenter(QWidget* dialog);

// The creation parameters of a font as a Windows font record keeps them.
struct FontParams {
  std::int32_t height_X = 0;  // negative: the character height in pixels
  std::int32_t width_X = 0;
  std::uint16_t weight_X = 400;
  std::uint8_t charSet_X = 0;  // ANSI
  std::uint8_t outPrecision_X = 0;
  std::uint8_t clipPrecision_X = 0;
  std::uint8_t quality_X = 0;
  std::uint8_t pitchAndFamily_X = 0;
  QString faceName_X;
};
FontParams fontParams(const QFont& font);

}  // namespace vz
