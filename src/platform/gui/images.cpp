/*
 * Looks up pictures by case-insensitive name, trying pictures drawn by code before files compiled
 * into the resources. icon() prefers an SVG file, unless a drawing is registered under the name,
 * and otherwise goes through bitmap(). stripPicture() cuts one picture out of a horizontal strip.
 */
#include "platform/gui/images.h"

#include <QDir>
#include <QHash>

namespace vz::gui {

namespace {
QHash<QString, std::function<QPixmap()>>& drawn() {
  // Keys are lower case, and registering a name again replaces the earlier drawing.
  static QHash<QString, std::function<QPixmap()>> images;
  return images;
}
}  // namespace

void registerImage(const QString& name, std::function<QPixmap()> draw) {
  drawn().insert(name.toLower(), std::move(draw));
}

QPixmap bitmap(QStringView name) {
  const QString key = name.toString().toLower();
  // A registered drawing wins over any file and is drawn again on every call.
  if (auto it = drawn().constFind(key); it != drawn().constEnd()) return (*it)();
  const QDir dir(QStringLiteral(":/vz/images"));
  for (const QString& file : dir.entryList(QDir::Files))
    if (QFileInfo(file).completeBaseName().toLower() == key) return QPixmap(dir.filePath(file));
  return {};
}

QIcon icon(QStringView name) {
  // A drawing (SVG) stays sharp at every size the desktop asks for.
  const QString key = name.toString().toLower();
  const QDir dir(QStringLiteral(":/vz/images"));
  // SVG files are searched only when no drawing is registered under the name.
  if (!drawn().contains(key))
    for (const QString& file : dir.entryList({QStringLiteral("*.svg")}, QDir::Files))
      if (QFileInfo(file).completeBaseName().toLower() == key) return QIcon(dir.filePath(file));
  const QPixmap p = bitmap(name);
  return p.isNull() ? QIcon() : QIcon(p);
}

QPixmap stripPicture(const QPixmap& strip, int number, QSize size) {
  if (strip.isNull() || number < 1) return {};
  const int x = (number - 1) * size.width();
  // The whole picture must fit: with a width of 16 and a strip 48 wide, numbers 1 to 3 work and 4
  // gives a null pixmap.
  if (x + size.width() > strip.width()) return {};
  return strip.copy(x, 0, size.width(), qMin(size.height(), strip.height()));
}

}  // namespace vz::gui
