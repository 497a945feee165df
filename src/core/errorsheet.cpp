/*
 * Lays out the one-page error sheet as a list of SheetLine records, each with a font, a vertical
 * position and a text. SheetWriter records each printed text at the position record's current
 * height and lowers that height by a line plus a gap. listenKopf writes the heading, the fax
 * instructions, the date, program and system facts, the error text and the "Protokoll" rule.
 * druckError then adds the call-stack lines below until the page's bottom is reached.
 */
#include "core/errorsheet.h"

#include "platform/base/date.h"

namespace vz {
namespace {

class SheetWriter {
 public:
  // Holds references: every advance changes the caller's SheetPosition, so the height carries on
  // after the writer is gone.
  SheetWriter(std::vector<SheetLine>& out, SheetPosition& position) : m_out(out), m_pos(position) {}

  void font(SheetFont f) { m_font = f; }
  // Printing does not move the position; only advance() does, so the next print without an advance
  // lands on the same height.
  void print(const QString& text) { m_out.push_back({m_font, m_pos.current, text}); }
  // Lowers the current position by the line height plus n.
  void advance(int n) { m_pos.current -= m_pos.lineHeight + n; }

 private:
  std::vector<SheetLine>& m_out;
  SheetPosition& m_pos;
  SheetFont m_font = SheetFont::List;
};

QString rule() { return QString(70, QLatin1Char('=')); }

}  // namespace

ErrorSheetFacts currentErrorSheetFacts(const QString& supportFax) {
  return {programFacts(), currentSystemFacts(), QDateTime::currentDateTime(), supportFax};
}

// Example: a 100-character line whose last blank at or before index 79 sits at index 50 yields 50
// characters, then the remaining 49 without that blank. Empty text yields no lines.
QStringList breakSheetText(const QString& text) {
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = normalised.split(QLatin1Char('\n'));
  // A text ending in a line break would otherwise leave one empty line at the end.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QStringList out;
  for (QString line : lines) {
    while (line.size() > 80) {
      const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), 79);
      // A blank at index 0 would give an empty piece, so that case is cut hard at 80 instead.
      if (blank > 0) {
        out.append(line.left(blank));
        line = line.mid(blank + 1);
      } else {
        out.append(line.left(80));
        line = line.mid(80);
      }
    }
    out.append(line);
  }
  return out;
}

int listenKopf(std::vector<SheetLine>& out, SheetPosition& position, const QString& title, const QString& errorText,
               const ErrorSheetFacts& facts) {
  SheetWriter w(out, position);
  const ProgramFacts& p = facts.program;

  w.font(SheetFont::Titel);
  w.print(title + QStringLiteral("  ") + p.prgName + QLatin1Char(' ') + p.version);
  w.advance(20);
  w.advance(20);

  w.font(SheetFont::Fett);
  w.print(QStringLiteral("Dieses Systemprotokoll hilft uns, den bei Ihnen aufgetretenen"));
  w.advance(40);
  w.print(QStringLiteral("Fehler schneller zu beheben."));
  w.advance(80);
  w.print(QStringLiteral("1. Tragen Sie Ihre Telefon- und FAX-Nummer ein."));
  w.advance(40);
  w.print(QStringLiteral("2. Notieren Sie unten auf dem Blatt,"));
  w.advance(40);
  w.print(QStringLiteral("   unter welchen Umständen der Fehler auftrat."));
  w.advance(40);
  w.print(QStringLiteral("3. Faxen Sie bitte dieses Protokoll an folgende Nummer:"));
  w.advance(100);

  w.font(SheetFont::Big);
  w.print(QString(24, QLatin1Char(' ')) + facts.supportFax);
  w.advance(80);

  const QDate day = facts.now.date();
  w.font(SheetFont::Datum);
  // The date goes through Date and dtoc, so it prints in the program's own date format.
  w.print(QStringLiteral("Datum    : ") + dtoc(Date::fromYmd(day.year(), day.month(), day.day())));
  w.advance(20);
  w.print(QStringLiteral("Uhrzeit  : ") + facts.now.time().toString(QStringLiteral("HH:mm:ss")));
  w.advance(60);

  w.font(SheetFont::Fett);
  w.print(QStringLiteral("Ihre Tel-Nr.: ______________________  Ihre FAX-Nr.: ______________________"));
  w.font(SheetFont::Datum);
  w.advance(60);

  const auto [path1, path2] = splitDataPath(p.datPath);
  const QStringList info = {
      QStringLiteral("Programmname: ") + p.prgName + QLatin1Char(' ') + p.version,
      QStringLiteral("Erstellungsdatum: ") + p.buildDate,
      QStringLiteral("Programmdatei: ") + p.exe,
      QStringLiteral("Programmpfad: ") + p.prgPath,
      QStringLiteral("Datenpfad: ") + path1,
      QString(11, QLatin1Char(' ')) + path2,
      QStringLiteral("Betriebssystem: ") + facts.system.osName,
      QStringLiteral("Prozessortyp: ") + facts.system.processor,
      QStringLiteral("Arbeitsspeicher: ") + memoryText(facts.system),
  };
  for (const QString& line : info) {
    w.print(line);
    w.advance(20);
  }
  w.advance(40);
  w.advance(40);

  bool first = true;
  for (const QString& line : breakSheetText(errorText)) {
    w.print(line);
    w.advance(40);
    // Only the first error-text line, its heading, gets the rule of 70 '=' under it.
    if (first) {
      w.print(rule());
      w.advance(60);
      first = false;
    }
  }

  w.advance(40);
  w.print(QStringLiteral("Protokoll: "));
  w.advance(40);
  w.print(rule());
  w.advance(60);
  // The same value is already in position.current, which the writer lowered in place.
  return position.current;
}

bool druckError(std::vector<SheetLine>& out, const QStringList& callStack, SheetPosition& position,
                const QString& errorText, const ErrorSheetFacts& facts) {
  position.current = listenKopf(out, position, QStringLiteral("Systemprotokoll"), errorText, facts);
  for (const QString& entry : callStack) {
    // Example with lineHeight 50, lowest 0 and current 120: lines land at 67 and 14, and then the
    // loop stops. The last line placed may sit below lineHeight.
    if (!(position.lineHeight < position.current && position.current > position.lowest)) break;
    position.current -= position.lineHeight + 3;
    out.push_back({SheetFont::List, position.current, entry});
    if (position.lineHeight > position.current || position.current < position.lowest) break;
  }
  return false;
}

}  // namespace vz
