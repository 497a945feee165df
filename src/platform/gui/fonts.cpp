/*
 * Turns the face names that layouts carry into font families installed on this desktop, then
 * builds QFont objects from them. templateFont() keeps the caller's fallback font when a template
 * names no face, and otherwise goes through makeFont(), which asks mapFontFamily() for the family.
 * mapFontFamily() sends the dialog faces to the desktop's general sans family and sends a few
 * common faces to a metric-compatible family when that family is installed. Any other name is kept
 * only when it is installed.
 */
#include "platform/gui/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace vz::gui {

namespace {
QString uiSansFamily() {
  // The family fontconfig resolves for the desktop's general font ("Sans Serif" is an alias).
  return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

bool installed(const QString& family) { return QFontDatabase::families().contains(family, Qt::CaseInsensitive); }
}  // namespace

QString mapFontFamily(QStringView face) {
  // All matching is done on this trimmed, lower-case copy, so " Tahoma " and "TAHOMA" hit the same
  // table entry.
  const QString f = face.trimmed().toString().toLower();
  static const char* const dialogFaces[] = {"ms sans serif", "ms shell dlg", "ms shell dlg 2", "tahoma",
                                            "segoe ui",      "system",       "helv",           "microsoft sans serif"};
  for (const char* d : dialogFaces)
    if (f == QLatin1String(d)) return uiSansFamily();
  struct Pair {
    const char* from;
    const char* to;
  };
  static const Pair metricCompatible[] = {
      {"arial", "Liberation Sans"},          {"arial cyr", "Liberation Sans"}, {"helvetica", "Liberation Sans"},
      {"courier new", "Liberation Mono"},    {"courier", "Liberation Mono"},   {"times new roman", "Liberation Serif"},
      {"lucida console", "Liberation Mono"},
  };
  for (const Pair& p : metricCompatible)
    if (f == QLatin1String(p.from)) {
      const QString to = QString::fromLatin1(p.to);
      // The substitute is used only when it is installed; "Courier New" without Liberation Mono
      // gives the desktop sans family.
      return installed(to) ? to : uiSansFamily();
    }
  if (f.isEmpty()) return uiSansFamily();
  // A name found in no table is returned trimmed with the caller's spelling when the font database
  // knows it in any case; an unknown face falls back to sans.
  return installed(face.toString()) ? face.trimmed().toString() : uiSansFamily();
}

QFont makeFont(QStringView face, qreal points, bool bold, bool italic) {
  QFont font(mapFontFamily(face));
  // A size of zero or below leaves QFont's default point size.
  if (points > 0) font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QFont templateFont(const FontSpec& spec, const QFont& fallback) {
  if (!spec.face || !*spec.face) {
    // Only a template with no face and nothing else set gets the fallback unchanged; otherwise
    // bold and italic are always set, so a bold fallback with spec {points 10} comes out not bold.
    if (!spec.bold && !spec.italic && spec.points <= 0) return fallback;
    QFont f = fallback;
    if (spec.points > 0) f.setPointSizeF(spec.points);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    return f;
  }
  return makeFont(QString::fromUtf8(spec.face), spec.points, spec.bold, spec.italic);
}

}  // namespace vz::gui
