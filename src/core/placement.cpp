/*
 * Saves and restores window placements as ten comma-separated numbers under the key "Position" in
 * a section named after each window. The file is CINIPFAD followed by QXINIDATEI. splitString and
 * token2 split the stored text, pieceNumber and toInt32 read each piece leniently, and an
 * unreadable entry is deleted on load. A static flag keeps the busy cursor from being switched
 * twice.
 */
#include "core/placement.h"

#include <limits>

#include "core/inifile.h"
#include "core/programfacts.h"
#include "platform/base/privateprofile.h"
#include "platform/base/uiservice.h"

namespace vz {
namespace {

const QString kPositionKey = QStringLiteral("Position");

// The numeric value of a piece: blanks around it, a sign and the leading digits count.
qint64 pieceNumber(QStringView piece) {
  // Reading stops at the first non-digit, and the value saturates at the largest quint32. For
  // example " -12px" gives -12, "abc" gives 0 and "99999999999" gives 4294967295.
  piece = piece.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+')) negative = piece[i++] == u'-';
  qint64 n = 0;
  for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i)
    n = std::min<qint64>(n * 10 + (piece[i].unicode() - u'0'), std::numeric_limits<quint32>::max());
  return negative ? -n : n;
}

qint32 toInt32(qint64 n) {
  // Clamps to the qint32 range, for example 4294967295 becomes 2147483647.
  return qint32(std::clamp<qint64>(n, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// True while the busy cursor is on; shared by sandUhr and every WaitCursor.
bool s_waitCursor = false;

}  // namespace

QStringList placementSections() {
  return {QStringLiteral("Etat"),         QStringLiteral("Buchung"),       QStringLiteral("Ausdrucke"),
          QStringLiteral("EtatInventar"), QStringLiteral("Inventar"),      QStringLiteral("Journal"),
          QStringLiteral("Lieferant"),    QStringLiteral("FreierZugriff"), QStringLiteral("SystemInfo")};
}

QString placementFile() { return globalText("CINIPFAD") + globalText("QXINIDATEI"); }

QStringList splitString(QStringView text, QStringView separator) {
  // Every piece before a separator is kept, even an empty one. The rest after the last separator
  // is kept only when not blank. For example "a,,b," gives "a", "", "b".
  QStringList pieces;
  if (text.isEmpty()) return pieces;
  if (!separator.isEmpty()) {
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator)) {
      pieces.append(text.left(at).toString());
      text = text.mid(at + separator.size());
    }
  }
  if (!text.trimmed().isEmpty()) pieces.append(text.toString());
  return pieces;
}

QString token2(QStringView text, QStringView separator, int n) {
  // With n below 1 or an empty separator, only n == 1 returns something: the whole text.
  if (n < 1 || separator.isEmpty()) return n == 1 ? text.toString() : QString();
  // For a one-character separator this is the field count, for example "1,2,3" gives 3, so n = 4
  // returns empty.
  const qsizetype count = text.size() - text.toString().remove(separator.toString()).size() + 1;
  if (count < n) return {};
  for (int i = 1; i < n; ++i) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return {};
    text = text.mid(at + separator.size());
  }
  const qsizetype end = text.indexOf(separator);
  return (end < 0 ? text : text.left(end)).toString();
}

// A trailing comma still passes, because splitString drops the blank remainder.
bool checkWindowPlacement(const QString& value) { return splitString(value, u",").size() == 10; }

QString formatWindowPlacement(const WindowPlacement& p) {
  // The order of the fields is the order parseWindowPlacement reads them back.
  const qint64 fields[10] = {p.flags, p.showCmd, p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom};
  QStringList parts;
  for (qint64 f : fields) parts.append(QString::number(f));
  return parts.join(QLatin1Char(','));
}

std::optional<WindowPlacement> parseWindowPlacement(const QString& value) {
  if (!checkWindowPlacement(value)) return std::nullopt;
  auto piece = [&](int n) { return pieceNumber(token2(value, n)); };
  WindowPlacement p;
  p.flags = quint32(piece(1));
  p.showCmd = quint32(piece(2));
  p.minX = toInt32(piece(3));
  p.minY = toInt32(piece(4));
  p.maxX = toInt32(piece(5));
  p.maxY = toInt32(piece(6));
  p.left = toInt32(piece(7));
  p.top = toInt32(piece(8));
  p.right = toInt32(piece(9));
  p.bottom = toInt32(piece(10));
  return p;
}

bool saveWindowPlacement(PlacementWindow& window, const QString& name) {
  PrivateProfile ini(placementFile());
  const std::optional<WindowPlacement> placement = window.windowPlacement();
  // A window that reports no placement writes nothing and returns false.
  if (!placement) return false;
  return ini.writeString(name, kPositionKey, formatWindowPlacement(*placement));
}

bool loadWindowPlacement(PlacementWindow& window, const QString& name) {
  PrivateProfile ini(placementFile());
  // The value is cut to 2047 characters before trimming. A missing entry reads as empty and fails
  // the ten-field check.
  const QString value = ini.readString(name, kPositionKey).value_or(QString()).left(2047).trimmed();
  const std::optional<WindowPlacement> placement = parseWindowPlacement(value);
  if (!placement) {
    // An unreadable entry is removed, so the next load finds nothing instead of the same bad text.
    ini.deleteEntry(name, kPositionKey);
    return false;
  }
  return window.setWindowPlacement(*placement);
}

void saveFenster(const QString& name, PlacementWindow& window) { saveWindowPlacement(window, name); }

void restoreFenster(const QString& name, PlacementWindow& window) { loadWindowPlacement(window, name); }

bool deletePlacementSections() {
  IniFile ini(placementFile());
  bool ok = true;
  // deleteSection is called first in each expression, so every section is tried even after a
  // failure. The result is false if any section failed.
  for (const QString& section : placementSections()) ok = !ini.deleteSection(section).failed() && ok;
  return ok;
}

// Only a WaitCursor made while no busy cursor is on owns it. Nested ones do nothing, so the cursor
// stays busy until the outermost owner is destroyed.
WaitCursor::WaitCursor() : m_owner(!s_waitCursor) {
  if (m_owner) sandUhr(0);
}

WaitCursor::~WaitCursor() {
  if (m_owner) sandUhr(1);
}

void sandUhr(int n) {
  // 0 switches the cursor on and any other value switches it off. A call that would not change the
  // state does nothing, so setBusy is never repeated.
  if (n == 0 && !s_waitCursor) {
    UiService::instance().setBusy(true);
    s_waitCursor = true;
  } else if (n != 0 && s_waitCursor) {
    UiService::instance().setBusy(false);
    s_waitCursor = false;
  }
}

}  // namespace vz
