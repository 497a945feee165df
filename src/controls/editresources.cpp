/*
 * Puts the edit font and the two field brushes into the global store under symbol keys and reads
 * them back. When an entry is missing, holds no object or holds a null one, the same default
 * object is made on the spot.
 */
#include "controls/editresources.h"

#include <memory>

#include "core/globalstore.h"
#include "platform/gui/fonts.h"

namespace vz {

namespace {
const Symbol kEditFont(QStringLiteral("EDITFONT"));
const Symbol kBrushFocus(QStringLiteral("BRUSHFOCUS"));
const Symbol kBrushNotFocus(QStringLiteral("BRUSHNOTFOCUS"));

// These makers serve both controlsStart() and the fallbacks, so the stored values and the fallback
// values match.
QFont makeEditFont() { return gui::makeFont(u"Courier New", 9); }
QBrush makeBrushFocus() { return QBrush(QColor(158, 211, 253)); }
QBrush makeBrushNotFocus() { return QBrush(Qt::white); }

// The keys below hold only what controlsStart() put there: a QFont and two QBrush objects.
template <class T>
T stored(const Symbol& key, T (*fallback)()) {
  const Value v = getGlobal(key);
  if (!v.isObject() || !v.toObject()) return fallback();
  return *std::static_pointer_cast<T>(v.toObject());
}
}  // namespace

void controlsStart() {
  addGlobal(kEditFont, ObjectRef(std::make_shared<QFont>(makeEditFont())));
  addGlobal(kBrushFocus, ObjectRef(std::make_shared<QBrush>(makeBrushFocus())));
  addGlobal(kBrushNotFocus, ObjectRef(std::make_shared<QBrush>(makeBrushNotFocus())));
}

// Each call returns a copy of the stored object, so changing it leaves the shared one as it is.
QFont editFont() { return stored<QFont>(kEditFont, makeEditFont); }
QBrush brushFocus() { return stored<QBrush>(kBrushFocus, makeBrushFocus); }
QBrush brushNotFocus() { return stored<QBrush>(kBrushNotFocus, makeBrushNotFocus); }

QuillmarColors::QuillmarColors() : m_female(151, 255, 151), m_male(255, 255, 187), m_normal(197, 240, 255) {}

}  // namespace vz
