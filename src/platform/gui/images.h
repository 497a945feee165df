#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringView>
#include <functional>

namespace vz::gui {

// Icons and bitmaps by resource name (any case): pictures drawn by code and registered here, or
// PNG files compiled in under ":/vz/images/" (src/resources/images/<name>.png).
void registerImage(const QString& name, std::function<QPixmap()> draw);
QPixmap bitmap(QStringView name);  // null when there is none
QIcon icon(QStringView name);

// Picture `number` (counted from 1, left to right) of a strip of pictures of `size`.
QPixmap stripPicture(const QPixmap& strip, int number, QSize size = QSize(16, 16));

}  // namespace vz::gui
