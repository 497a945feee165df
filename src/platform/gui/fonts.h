#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

#include "platform/gui/dialogtemplate.h"

namespace vz::gui {

// The Windows face names of the layouts mapped to installed families: the dialog faces ("MS Sans
// Serif", "MS Shell Dlg", "Tahoma" …) to the desktop's sans font, "Arial" to Liberation Sans,
// "Courier New" to Liberation Mono, "Times New Roman" to Liberation Serif. Other names stay.
QString mapFontFamily(QStringView face);

// A font of a Windows face name and point size.
QFont makeFont(QStringView face, qreal points, bool bold = false, bool italic = false);
// The font of a template; an empty face gives `fallback`.
QFont templateFont(const FontSpec& spec, const QFont& fallback);

// Colours are plain RGB values.
inline QColor rgb(int red, int green, int blue) { return QColor(red, green, blue); }

}  // namespace vz::gui
