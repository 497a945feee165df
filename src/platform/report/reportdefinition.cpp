/*
 * Reads report definitions from JSON into a ReportDefinition and checks them on the way. load
 * guards the file. parse checks format and version, then hands each part (page, font, tables,
 * variables, bands, groups, labels or cross table) to a Reader. The Reader keeps only the first
 * error together with its place and lets reading go on. The target is written only when no error
 * was found. rewriteAliases turns alias arrows into names the expression parser takes, and
 * expressions() lists the parsed expressions again under the place names the Reader used.
 */
#include "platform/report/reportdefinition.h"

#include "platform/base/syserror.h"
#include "platform/report/reportrenderer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace vz::report {

namespace {

// Qt names a JSON fault in English; the box is German.
QString jsonErrorText(QJsonParseError::ParseError e) {
  // NoError falls through to "kein Objekt", which is what parse shows when the text is valid JSON
  // but its root is not an object.
  switch (e) {
    case QJsonParseError::UnterminatedObject:
      return QStringLiteral("ein Objekt ist nicht abgeschlossen");
    case QJsonParseError::MissingNameSeparator:
      return QStringLiteral("nach einem Namen fehlt der Doppelpunkt");
    case QJsonParseError::UnterminatedArray:
      return QStringLiteral("eine Liste ist nicht abgeschlossen");
    case QJsonParseError::MissingValueSeparator:
      return QStringLiteral("zwischen zwei Werten fehlt das Komma");
    case QJsonParseError::IllegalValue:
      return QStringLiteral("ungültiger Wert");
    case QJsonParseError::TerminationByNumber:
      return QStringLiteral("der Text endet in einer Zahl");
    case QJsonParseError::IllegalNumber:
      return QStringLiteral("ungültige Zahl");
    case QJsonParseError::IllegalEscapeSequence:
      return QStringLiteral("ungültiges Escape-Zeichen");
    case QJsonParseError::IllegalUTF8String:
      return QStringLiteral("ungültiges UTF-8");
    case QJsonParseError::UnterminatedString:
      return QStringLiteral("ein Text ist nicht abgeschlossen");
    case QJsonParseError::MissingObject:
      return QStringLiteral("es fehlt ein Objekt");
    case QJsonParseError::DeepNesting:
      return QStringLiteral("zu tief geschachtelt");
    case QJsonParseError::DocumentTooLarge:
      return QStringLiteral("das Dokument ist zu groß");
    case QJsonParseError::GarbageAtEnd:
      return QStringLiteral("unerwartete Zeichen am Ende");
    case QJsonParseError::NoError:
      break;
  }
  return QStringLiteral("kein Objekt");
}

// Collects the first error with the place it belongs to.
struct Reader {
  // Stays empty while reading succeeds; fail() fills it once, so the first fault is the one
  // reported and later calls leave it alone.
  QString error;
  // Elements read over all bands so far, checked against kMaxElements.
  int elements = 0;
  bool failed() const { return !error.isEmpty(); }
  void fail(const QString& where, const QString& what) {
    // The place leads the message, as in "Detail, Element 3: ungültige Farbe"; with no place only
    // the message shows.
    if (error.isEmpty()) error = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
  }

  db::Expression expression(const QString& where, const QString& source) {
    // A blank or whitespace-only source counts as missing and yields a default Expression.
    if (source.trimmed().isEmpty()) {
      fail(where, QStringLiteral("Ausdruck fehlt"));
      return {};
    }
    // Arrows are rewritten before parsing; the parse needs the report functions, which parse()
    // registers first.
    db::Expression e = db::Expression::parse(rewriteAliases(source), db::FunctionScope::Report);
    // The length test runs only after a valid parse and measures the text as written, before
    // rewriting. An invalid expression is still returned and stored by the caller.
    if (!e.isValid())
      fail(where, e.error());
    else if (source.size() > ReportDefinition::kMaxExpressionLength)
      fail(where, QStringLiteral("Der Ausdruck ist länger als %1 Zeichen.")
                      .arg(QLocale(QLocale::German).toString(ReportDefinition::kMaxExpressionLength)));
    return e;
  }

  // A number of the definition within sane bounds: a page is at most a metre, a font a few
  // hundred points; anything beyond is damage, not a layout.
  double number(const QString& where, const QJsonObject& o, const char* key, double fallback, double min, double max) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing or null key gives the fallback without a range test.
    if (v.isUndefined() || v.isNull()) return fallback;
    // A value that is not a number, such as the string "12", reads as NaN. NaN fails both
    // comparisons, so it is reported like an out-of-range value and the fallback is used.
    const double x = v.toDouble(qQNaN());
    if (!(x >= min && x <= max)) {
      fail(where, QStringLiteral("\"%1\" muss eine Zahl von %2 bis %3 sein")
                      .arg(QLatin1String(key), QLocale(QLocale::German).toString(min),
                           QLocale(QLocale::German).toString(max)));
      return fallback;
    }
    return x;
  }
  int count(const QString& where, const QJsonObject& o, const char* key, int fallback, int max) {
    // The lower bound is 1. A fraction such as 2.5 passes the range but fails the whole-number
    // test, and the fallback is returned.
    const double x = number(where, o, key, fallback, 1, max);
    if (x != std::floor(x)) {
      fail(where, QStringLiteral("\"%1\" muss eine ganze Zahl sein").arg(QLatin1String(key)));
      return fallback;
    }
    return int(x);
  }
  double length(const QString& where, const QJsonObject& o, const char* key, double fallback = 0) {
    // Positions may be negative, within the same absolute limit as sizes.
    return number(where, o, key, fallback, -ReportDefinition::kMaxLength, ReportDefinition::kMaxLength);
  }
  double size(const QString& where, const QJsonObject& o, const char* key, double fallback = 0) {
    return number(where, o, key, fallback, 0, ReportDefinition::kMaxLength);
  }

  FontSpec font(const QJsonValue& v, const FontSpec& base) {
    FontSpec f = base;
    // A font that is not an object leaves the inherited one as is, so elements keep their band's
    // font.
    if (!v.isObject()) return f;
    const QJsonObject o = v.toObject();
    f.face = o.value(QLatin1String("face")).toString(f.face);
    // number() admits 0 and the test below rejects it: a size of 0 gives "Größe muss positiv
    // sein".
    f.size = number(QStringLiteral("Schrift"), o, "size", f.size, 0, ReportDefinition::kMaxFontSize);
    f.bold = o.value(QLatin1String("bold")).toBool(f.bold);
    f.italic = o.value(QLatin1String("italic")).toBool(f.italic);
    f.underline = o.value(QLatin1String("underline")).toBool(f.underline);
    if (f.size <= 0) fail(QStringLiteral("Schrift"), QStringLiteral("Größe muss positiv sein"));
    return f;
  }

  Qt::Alignment align(const QString& where, const QString& text) {
    // Names are compared case-sensitively, so "Right" is reported as unknown.
    if (text.isEmpty() || text == QLatin1String("left")) return Qt::AlignLeft;
    if (text == QLatin1String("right")) return Qt::AlignRight;
    if (text == QLatin1String("center")) return Qt::AlignHCenter;
    fail(where, QStringLiteral("unbekannte Ausrichtung \"%1\"").arg(text));
    return Qt::AlignLeft;
  }

  Element element(const QString& where, const QJsonObject& o, const FontSpec& font) {
    static const QList<QPair<QString, Element::Type>> types = {
        {QStringLiteral("text"), Element::Type::Text},
        {QStringLiteral("field"), Element::Type::Field},
        {QStringLiteral("variable"), Element::Type::Variable},
        {QStringLiteral("sum"), Element::Type::Sum},
        {QStringLiteral("count"), Element::Type::Count},
        {QStringLiteral("avg"), Element::Type::Avg},
        {QStringLiteral("min"), Element::Type::Min},
        {QStringLiteral("max"), Element::Type::Max},
        {QStringLiteral("pageNumber"), Element::Type::PageNumber},
        {QStringLiteral("date"), Element::Type::Date},
        {QStringLiteral("line"), Element::Type::Line},
        {QStringLiteral("box"), Element::Type::Box}};
    Element e;
    const QString type = o.value(QLatin1String("type")).toString();
    bool known = false;
    // Linear match over the table. An unknown type returns the element with only its defaults,
    // with none of its other keys read.
    for (const auto& [name, t] : types)
      if (name == type) {
        e.type = t;
        known = true;
      }
    if (!known) {
      fail(where, QStringLiteral("unbekannte Art \"%1\"").arg(type));
      return e;
    }
    e.x = length(where, o, "x");
    e.y = length(where, o, "y");
    e.width = length(where, o, "width");
    e.height = length(where, o, "height");
    e.text = o.value(QLatin1String("text")).toString();
    e.picture = o.value(QLatin1String("picture")).toString();
    e.font = this->font(o.value(QLatin1String("font")), font);
    e.align = align(where, o.value(QLatin1String("align")).toString());
    e.canGrow = o.value(QLatin1String("canGrow")).toBool();
    // The line width is 0.2 when absent.
    e.lineWidth = number(where, o, "lineWidth", 0.2, 0, ReportDefinition::kMaxLineWidth);
    // A fill is read only when the key is there; a name QColor cannot parse fails.
    if (o.contains(QLatin1String("fill"))) {
      e.fill = QColor(o.value(QLatin1String("fill")).toString());
      if (!e.fill.isValid()) fail(where, QStringLiteral("ungültige Farbe"));
    }
    switch (e.type) {
      case Element::Type::Field:
      case Element::Type::Sum:
      case Element::Type::Count:
      case Element::Type::Avg:
      case Element::Type::Min:
      case Element::Type::Max:
        e.source = o.value(QLatin1String("expression")).toString();
        // A count without an expression counts every record: ".T." is true for each one.
        if (e.type == Element::Type::Count && e.source.isEmpty()) e.source = QStringLiteral(".T.");
        e.expression = expression(where, e.source);
        break;
      case Element::Type::Variable:
        e.source = o.value(QLatin1String("name")).toString();
        // A variable element must name its variable.
        if (e.source.isEmpty()) fail(where, QStringLiteral("Name der Variablen fehlt"));
        break;
      case Element::Type::PageNumber:
        // The default texts carry %1, and for page numbers also %2, which usesPageCount looks for.
        if (e.text.isEmpty()) e.text = QStringLiteral("Seite %1 von %2");
        break;
      case Element::Type::Date:
        if (e.text.isEmpty()) e.text = QStringLiteral("%1");
        break;
      default:
        break;
    }
    return e;
  }

  Band band(const QString& where, const QJsonValue& v, const FontSpec& font) {
    Band b;
    // A missing band stays not present, which parse checks for the detail band.
    if (v.isUndefined() || v.isNull()) return b;
    if (!v.isObject()) {
      fail(where, QStringLiteral("Bereich erwartet"));
      return b;
    }
    const QJsonObject o = v.toObject();
    b.present = true;
    b.height = size(where, o, "height");
    const QJsonArray elements = o.value(QLatin1String("elements")).toArray();
    // Each element is work on every record: their number is bounded with the definition.
    if (elements.size() > ReportDefinition::kMaxElements - this->elements) {
      // With a limit of 100 and 95 elements already read, a band of 6 lands here and none of its
      // elements is read.
      fail(where, QStringLiteral("Die Definition hat mehr als %1 Elemente.")
                      .arg(QLocale(QLocale::German).toString(ReportDefinition::kMaxElements)));
      return b;
    }
    this->elements += int(elements.size());
    // Places are numbered from 1, so the third detail element is "Detail, Element 3". A non-object
    // entry reads as an empty object and fails as an unknown type.
    for (int i = 0; i < elements.size(); ++i)
      b.elements.push_back(element(where + QStringLiteral(", Element %1").arg(i + 1), elements[i].toObject(), font));
    return b;
  }

  TableSpec table(const QString& where, const QJsonObject& o, bool related) {
    TableSpec t;
    // Aliases are stored upper-case so they compare without regard to case.
    t.alias = o.value(QLatin1String("alias")).toString().toUpper();
    t.file = o.value(QLatin1String("file")).toString();
    t.order = o.value(QLatin1String("order")).toString();
    t.key = o.value(QLatin1String("key")).toString();
    t.filter = o.value(QLatin1String("filter")).toString();
    if (t.file.isEmpty()) fail(where, QStringLiteral("Tabellendatei fehlt"));
    // Definitions are passed between users: a folder in the name would print any table the user
    // can read (another school's data).
    if (t.file.contains(QLatin1Char('/')) || t.file.contains(QLatin1Char('\\')) || t.file.contains(QLatin1Char(':')) ||
        t.file == QLatin1String(".") || t.file == QLatin1String(".."))
      fail(where, QStringLiteral("Die Tabelle \"%1\" liegt nicht im Datenverzeichnis; eine Report-Definition darf "
                                 "nur Tabellen des Datenverzeichnisses nennen (Dateiname ohne Ordner).")
                      .arg(t.file));
    // Without an alias, the file name up to its first dot serves: "schueler.dbf" gives "SCHUELER".
    if (t.alias.isEmpty()) t.alias = t.file.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('/'), -1).toUpper();
    if (related) {
      // A related table needs both a key expression (an empty one fails as missing) and an order.
      t.keyExpression = expression(where + QStringLiteral(", Schlüssel"), t.key);
      if (t.order.isEmpty()) fail(where, QStringLiteral("Sortierung für die Verknüpfung fehlt"));
    }
    // The filter is optional; only a given one is parsed.
    if (!t.filter.isEmpty()) t.filterExpression = expression(where + QStringLiteral(", Filter"), t.filter);
    return t;
  }

  Element::Type aggregate(const QString& text) {
    // An empty text means sum.
    if (text.isEmpty() || text == QLatin1String("sum")) return Element::Type::Sum;
    if (text == QLatin1String("count")) return Element::Type::Count;
    if (text == QLatin1String("avg")) return Element::Type::Avg;
    if (text == QLatin1String("min")) return Element::Type::Min;
    if (text == QLatin1String("max")) return Element::Type::Max;
    fail(QStringLiteral("Kreuztabelle"), QStringLiteral("unbekannte Zusammenfassung \"%1\"").arg(text));
    return Element::Type::Sum;
  }
};

QPageSize::PageSizeId paperOf(const QString& name, bool* ok) {
  *ok = true;
  // An empty name means A4, and names compare without regard to case, so "a5" is A5. An unknown
  // name sets *ok to false and gives A4.
  if (name.isEmpty() || name.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) return QPageSize::A4;
  if (name.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0) return QPageSize::A5;
  if (name.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) return QPageSize::A3;
  if (name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) return QPageSize::Letter;
  if (name.compare(QLatin1String("Legal"), Qt::CaseInsensitive) == 0) return QPageSize::Legal;
  *ok = false;
  return QPageSize::A4;
}

void collect(const Band& band, const QString& where, std::vector<ReportDefinition::ExpressionRef>& out) {
  // Only valid expressions are listed. The pointers point into the band, so they stay usable only
  // while the definition is not changed or moved.
  for (size_t i = 0; i < band.elements.size(); ++i)
    if (band.elements[i].expression.isValid())
      out.push_back({where + QStringLiteral(", Element %1").arg(i + 1), &band.elements[i].expression});
}

}  // namespace

QString rewriteAliases(const QString& source) {
  // Text without arrows comes back unchanged without a scan.
  if (!source.contains(QLatin1String("->"))) return source;
  // Matches an identifier, an arrow with optional spaces and a second identifier: "KLASSE -> NAME"
  // becomes "KLASSE__NAME".
  static const QRegularExpression arrow(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*->\\s*([A-Za-z_][A-Za-z0-9_]*)"));
  QString out;
  QChar quote;
  // plain is the start of text not yet copied to out; flush rewrites the arrows in source[plain,
  // end) and appends the result.
  qsizetype plain = 0;
  auto flush = [&](qsizetype end) {
    QString part = source.mid(plain, end - plain);
    part.replace(arrow, QStringLiteral("\\1__\\2"));
    out += part;
  };
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    // Inside quotes nothing is rewritten: at the closing quote, the quoted text is copied as it
    // stands, quotes included.
    if (!quote.isNull()) {
      if (c == quote) {
        out += source.mid(plain, i + 1 - plain);
        plain = i + 1;
        quote = QChar();
      }
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // An opening quote ends the plain run before it.
      flush(i);
      plain = i;
      quote = c;
    }
  }
  // An unclosed quote leaves the rest as written. For example, KLASSE->NAME + "a->b" gives
  // KLASSE__NAME + "a->b".
  if (quote.isNull())
    flush(source.size());
  else
    out += source.mid(plain);
  return out;
}

bool ReportDefinition::load(const QString& path, ReportDefinition* out, QString* error) {
  QFile file(path);
  // error is written without a null test, so callers must pass one.
  if (!file.exists()) {
    *error = QStringLiteral("Die Datei %1 fehlt.").arg(path);
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, systemErrorText(file));
    return false;
  }
  // The size is checked before reading, so an oversized file is never read into memory.
  if (file.size() > kMaxFileSize) {
    *error = QStringLiteral("Die Datei %1 ist zu groß für eine Report-Definition.").arg(path);
    return false;
  }
  return parse(file.readAll(), out, error);
}

bool ReportDefinition::parse(const QByteArray& json, ReportDefinition* out, QString* error) {
  // Expressions resolve their functions when they are parsed.
  registerReportFunctions();
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  // A valid document whose root is an array or a plain value is rejected here too.
  if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
    *error = QStringLiteral("Keine gültige Report-Definition (JSON an Stelle %1: %2)")
                 .arg(parseError.offset)
                 .arg(jsonErrorText(parseError.error));
    return false;
  }
  const QJsonObject root = doc.object();
  if (root.value(QLatin1String("format")).toString() != QLatin1String("report-definition")) {
    *error = QStringLiteral("Keine Report-Definition (\"format\" fehlt)");
    return false;
  }
  // A missing or non-number version reads as 0 and is refused, as is any version above kVersion.
  const int version = root.value(QLatin1String("version")).toInt(0);
  if (version < 1 || version > kVersion) {
    *error = QStringLiteral("Version %1 der Report-Definition wird nicht unterstützt").arg(version);
    return false;
  }
  Reader r;
  ReportDefinition d;
  // A missing kind means a list; an unknown one is reported and the kind stays at its default.
  const QString kind = root.value(QLatin1String("kind")).toString(QStringLiteral("list"));
  if (kind == QLatin1String("list"))
    d.kind = Kind::List;
  else if (kind == QLatin1String("label"))
    d.kind = Kind::Label;
  else if (kind == QLatin1String("crosstab"))
    d.kind = Kind::CrossTab;
  else
    r.fail(QString(), QStringLiteral("unbekannte Art \"%1\"").arg(kind));
  d.title = root.value(QLatin1String("title")).toString();

  const QJsonObject page = root.value(QLatin1String("page")).toObject();
  bool paperOk = true;
  d.paper = paperOf(page.value(QLatin1String("paper")).toString(), &paperOk);
  if (!paperOk) r.fail(QStringLiteral("Seite"), QStringLiteral("unbekanntes Papierformat"));
  // Anything other than "landscape", a missing value included, gives portrait.
  d.orientation = page.value(QLatin1String("orientation")).toString() == QLatin1String("landscape")
                      ? QPageLayout::Landscape
                      : QPageLayout::Portrait;
  const QJsonObject margins = page.value(QLatin1String("margins")).toObject();
  const QString marginsWhere = QStringLiteral("Seitenränder");
  // Each margin missing from the file keeps the definition's default.
  d.margins = QMarginsF(r.size(marginsWhere, margins, "left", d.margins.left()),
                        r.size(marginsWhere, margins, "top", d.margins.top()),
                        r.size(marginsWhere, margins, "right", d.margins.right()),
                        r.size(marginsWhere, margins, "bottom", d.margins.bottom()));
  d.font = r.font(root.value(QLatin1String("font")), d.font);

  // The main table is required; relations are optional, and each must give its key and order.
  if (!root.value(QLatin1String("table")).isObject())
    r.fail(QString(), QStringLiteral("die Haupttabelle (\"table\") fehlt"));
  else
    d.table = r.table(QStringLiteral("Tabelle"), root.value(QLatin1String("table")).toObject(), false);
  const QJsonArray relations = root.value(QLatin1String("relations")).toArray();
  for (int i = 0; i < relations.size(); ++i)
    d.relations.push_back(r.table(QStringLiteral("Verknüpfung %1").arg(i + 1), relations[i].toObject(), true));

  const QJsonObject variables = root.value(QLatin1String("variables")).toObject();
  // Values that are not strings become empty. QJsonObject keeps its keys sorted, so variables are
  // appended in key order, not file order.
  for (auto it = variables.begin(); it != variables.end(); ++it) d.variables.append({it.key(), it.value().toString()});

  const QJsonObject bands = root.value(QLatin1String("bands")).toObject();
  // Each band gets the report font as its base, so its elements inherit it unless they set their
  // own.
  d.reportHeader = r.band(QStringLiteral("Berichtskopf"), bands.value(QLatin1String("reportHeader")), d.font);
  d.pageHeader = r.band(QStringLiteral("Seitenkopf"), bands.value(QLatin1String("pageHeader")), d.font);
  d.detail = r.band(QStringLiteral("Detail"), bands.value(QLatin1String("detail")), d.font);
  d.pageFooter = r.band(QStringLiteral("Seitenfuß"), bands.value(QLatin1String("pageFooter")), d.font);
  d.reportFooter = r.band(QStringLiteral("Berichtsfuß"), bands.value(QLatin1String("reportFooter")), d.font);

  const QJsonArray groups = root.value(QLatin1String("groups")).toArray();
  for (int i = 0; i < groups.size(); ++i) {
    const QJsonObject o = groups[i].toObject();
    const QString where = QStringLiteral("Gruppe %1").arg(i + 1);
    Group g;
    g.name = o.value(QLatin1String("name")).toString();
    g.source = o.value(QLatin1String("expression")).toString();
    // A group needs an expression; an empty one is reported as missing.
    g.expression = r.expression(where, g.source);
    g.newPage = o.value(QLatin1String("newPage")).toBool();
    g.repeatHeader = o.value(QLatin1String("repeatHeader")).toBool();
    g.header = r.band(where + QStringLiteral(", Kopf"), o.value(QLatin1String("header")), d.font);
    g.footer = r.band(where + QStringLiteral(", Fuß"), o.value(QLatin1String("footer")), d.font);
    d.groups.push_back(std::move(g));
  }

  if (d.kind == Kind::Label) {
    const QJsonObject o = root.value(QLatin1String("label")).toObject();
    const QString where = QStringLiteral("Etiketten");
    // Counts run from 1 to kMaxLabels. Width and height default to 0, so a label part without them
    // fails the test below.
    d.label.across = r.count(where, o, "across", 1, kMaxLabels);
    d.label.down = r.count(where, o, "down", 1, kMaxLabels);
    d.label.width = r.size(where, o, "width");
    d.label.height = r.size(where, o, "height");
    d.label.hGap = r.size(where, o, "hGap");
    d.label.vGap = r.size(where, o, "vGap");
    if (d.label.across < 1 || d.label.down < 1 || d.label.width <= 0 || d.label.height <= 0)
      r.fail(QStringLiteral("Etiketten"), QStringLiteral("Anzahl und Größe der Etiketten müssen positiv sein"));
    // Labels are printed from the detail band, so it must be there.
    if (!d.detail.present) r.fail(QStringLiteral("Etiketten"), QStringLiteral("der Detailbereich fehlt"));
  } else if (d.kind == Kind::CrossTab) {
    const QJsonObject o = root.value(QLatin1String("crosstab")).toObject();
    CrossTabSpec& c = d.crossTab;
    c.rowSource = o.value(QLatin1String("row")).toString();
    c.columnSource = o.value(QLatin1String("column")).toString();
    // A missing value expression becomes ".T.".
    c.valueSource = o.value(QLatin1String("value")).toString(QStringLiteral(".T."));
    c.row = r.expression(QStringLiteral("Kreuztabelle, Zeile"), c.rowSource);
    c.column = r.expression(QStringLiteral("Kreuztabelle, Spalte"), c.columnSource);
    c.value = r.expression(QStringLiteral("Kreuztabelle, Wert"), c.valueSource);
    c.aggregate = r.aggregate(o.value(QLatin1String("aggregate")).toString());
    c.rowTotals = o.value(QLatin1String("rowTotals")).toBool(true);
    c.columnTotals = o.value(QLatin1String("columnTotals")).toBool(true);
    c.rowCaption = o.value(QLatin1String("rowCaption")).toString();
    c.totalCaption = o.value(QLatin1String("totalCaption")).toString(c.totalCaption);
    c.picture = o.value(QLatin1String("picture")).toString();
    const QString where = QStringLiteral("Kreuztabelle");
    c.rowWidth = r.size(where, o, "rowWidth", c.rowWidth);
    c.columnWidth = r.size(where, o, "columnWidth", c.columnWidth);
    c.lineHeight = r.size(where, o, "lineHeight", c.lineHeight);
    // The cross table's font builds on the report font.
    c.font = r.font(o.value(QLatin1String("font")), d.font);
    // The column width and line height must reach kMinCrossTabLength, while the row width need
    // only exceed 0; all three start from the CrossTabSpec defaults.
    if (c.rowWidth <= 0 || c.columnWidth < kMinCrossTabLength || c.lineHeight < kMinCrossTabLength)
      r.fail(QStringLiteral("Kreuztabelle"), QStringLiteral("Breiten und Zeilenhöhe müssen positiv sein"));
  } else if (!d.detail.present) {
    // Lists need a detail band; labels were checked above, and cross tables do without one.
    r.fail(QString(), QStringLiteral("der Detailbereich fehlt"));
  }

  // On any error, out is left unchanged.
  if (r.failed()) {
    *error = r.error;
    return false;
  }
  *out = std::move(d);
  return true;
}

std::vector<ReportDefinition::ExpressionRef> ReportDefinition::expressions() const {
  std::vector<ExpressionRef> out;
  // The order is: table filter, relation keys, bands from report header to report footer, groups
  // (their own expression, then header and footer), then the cross-table parts. The places match
  // those the Reader used, so a later message names the same spot.
  if (table.filterExpression.isValid()) out.push_back({QStringLiteral("Tabelle, Filter"), &table.filterExpression});
  // Relation keys and group expressions are listed without a validity test; band elements go
  // through collect, which keeps only valid ones.
  for (size_t i = 0; i < relations.size(); ++i)
    out.push_back({QStringLiteral("Verknüpfung %1, Schlüssel").arg(i + 1), &relations[i].keyExpression});
  collect(reportHeader, QStringLiteral("Berichtskopf"), out);
  collect(pageHeader, QStringLiteral("Seitenkopf"), out);
  collect(detail, QStringLiteral("Detail"), out);
  collect(pageFooter, QStringLiteral("Seitenfuß"), out);
  collect(reportFooter, QStringLiteral("Berichtsfuß"), out);
  for (size_t i = 0; i < groups.size(); ++i) {
    const QString where = QStringLiteral("Gruppe %1").arg(i + 1);
    out.push_back({where, &groups[i].expression});
    collect(groups[i].header, where + QStringLiteral(", Kopf"), out);
    collect(groups[i].footer, where + QStringLiteral(", Fuß"), out);
  }
  if (kind == Kind::CrossTab) {
    out.push_back({QStringLiteral("Kreuztabelle, Zeile"), &crossTab.row});
    out.push_back({QStringLiteral("Kreuztabelle, Spalte"), &crossTab.column});
    out.push_back({QStringLiteral("Kreuztabelle, Wert"), &crossTab.value});
  }
  return out;
}

bool ReportDefinition::usesPageCount() const {
  auto inBand = [](const Band& b) {
    for (const Element& e : b.elements) {
      // A page-number element needs the total when its text holds %2, as the default "Seite %1 von
      // %2" does. Any element needs it when its source names PGCOUNT in any case.
      if (e.type == Element::Type::PageNumber && e.text.contains(QLatin1String("%2"))) return true;
      if (e.source.contains(QLatin1String("PGCOUNT"), Qt::CaseInsensitive)) return true;
    }
    return false;
  };
  if (inBand(reportHeader) || inBand(pageHeader) || inBand(detail) || inBand(pageFooter) || inBand(reportFooter))
    return true;
  for (const Group& g : groups)
    if (inBand(g.header) || inBand(g.footer)) return true;
  return false;
}

}  // namespace vz::report
