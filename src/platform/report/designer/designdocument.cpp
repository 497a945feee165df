/*
 * Holds a report definition as a single JSON object and changes it through undoable whole-document
 * snapshots. Each editing method edits a copy inside change(), which pushes a SnapshotCommand with
 * the old and new root. The undo stack runs its redo at once, and apply() installs the root and
 * emits changed. Bands are addressed by keys: plain names inside bands, or
 * group:<index>:header/footer inside the groups array, resolved by groupOf, band and editBand.
 * Loading validates through ReportDefinition before taking the raw JSON, and saving writes a
 * verified temporary file that replaces the target by rename.
 */
#include "platform/report/designer/designdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>
#include <unistd.h>

#include "platform/base/codepage.h"
#include "platform/base/filesync.h"
#include "platform/base/syserror.h"
#include "platform/report/reportdefinition.h"

namespace vz::report {

namespace {
const QString kBands = QStringLiteral("bands");
const QString kGroups = QStringLiteral("groups");
const QString kElements = QStringLiteral("elements");
const QString kHeight = QStringLiteral("height");
}  // namespace

// One edit: the definition before and after.
class SnapshotCommand : public QUndoCommand {
 public:
  // Holds full copies of the root before and after. QUndoStack::push calls redo immediately, so
  // pushing this command is what applies an edit.
  SnapshotCommand(DesignDocument* doc, QJsonObject before, QJsonObject after, const QString& text)
      : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)) {}
  // Undo and redo both replace the whole root and emit changed through apply.
  void undo() override { m_doc->apply(m_before); }
  void redo() override { m_doc->apply(m_after); }

 private:
  DesignDocument* m_doc;
  QJsonObject m_before, m_after;
};

// Rounds to the nearest grid multiple, then to 0.01 mm, and clamps at 0. 12.7 on a 2 mm grid gives
// round(6.35) × 2 = 12; with grid 0, 12.3456 gives 12.35; −3 gives 0.
double snapToGrid(double v, double grid) {
  if (grid > 0) v = std::round(v / grid) * grid;
  v = std::round(v * 100) / 100;
  return std::max(0.0, v);
}

// Turns a user-entered report name into a file name, or returns an empty string when the name is
// rejected.
QString checkedReportFileName(const QString& name) {
  QString base = name.trimmed();
  // A .rpt suffix in any case is dropped and later added back as .RPT, so "liste.rpt" and "liste"
  // both give "liste.RPT".
  if (base.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive)) base.chop(4);
  // Letters include umlauts; only those the tables' code page keeps, since own printouts store
  // the name in a table.
  static const QRegularExpression allowed(QStringLiteral("^[\\p{L}0-9_-]{1,64}$"));
  bool lossless = false;
  encode(CodePage::Ansi, base, &lossless);
  // The name must match the pattern (1 to 64 letters, digits, underscores or hyphens) and also
  // pass the lossless flag set by encode.
  if (!allowed.match(base).hasMatch() || !lossless) return {};
  return base + QStringLiteral(".RPT");
}

DesignDocument::DesignDocument(QObject* parent) : QObject(parent) {}

// Builds a blank definition of the given kind. The table alias is the table file's name without
// its last extension, upper-cased, so kunden.dbf gives KUNDEN.
QJsonObject DesignDocument::newDefinition(Kind kind, const QString& tableFile) {
  QJsonObject root;
  root.insert(QStringLiteral("format"), QStringLiteral("report-definition"));
  root.insert(QStringLiteral("version"), 1);
  root.insert(QStringLiteral("kind"), kind == Kind::Label      ? QStringLiteral("label")
                                      : kind == Kind::CrossTab ? QStringLiteral("crosstab")
                                                               : QStringLiteral("list"));
  root.insert(QStringLiteral("title"), QString());
  root.insert(QStringLiteral("page"),
              QJsonObject{{QStringLiteral("paper"), QStringLiteral("A4")},
                          {QStringLiteral("orientation"), QStringLiteral("portrait")},
                          {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), 20},
                                                                  {QStringLiteral("top"), 15},
                                                                  {QStringLiteral("right"), 15},
                                                                  {QStringLiteral("bottom"), 15}}}});
  root.insert(QStringLiteral("font"),
              QJsonObject{{QStringLiteral("face"), QStringLiteral("Arial")}, {QStringLiteral("size"), 9}});
  root.insert(QStringLiteral("table"),
              QJsonObject{{QStringLiteral("alias"), QFileInfo(tableFile).completeBaseName().toUpper()},
                          {QStringLiteral("file"), tableFile}});
  QJsonObject bands;
  auto empty = [](double h) { return QJsonObject{{kHeight, h}, {kElements, QJsonArray()}}; };
  switch (kind) {
    case Kind::List:
      bands.insert(QStringLiteral("pageHeader"), empty(10));
      bands.insert(QStringLiteral("detail"), empty(5));
      bands.insert(QStringLiteral("pageFooter"), empty(8));
      break;
    case Kind::Label:
      // Labels replace the page with zero margins and get one detail band as tall as a label, 37
      // mm.
      root.insert(QStringLiteral("page"),
                  QJsonObject{{QStringLiteral("paper"), QStringLiteral("A4")},
                              {QStringLiteral("orientation"), QStringLiteral("portrait")},
                              {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), 0},
                                                                      {QStringLiteral("top"), 0},
                                                                      {QStringLiteral("right"), 0},
                                                                      {QStringLiteral("bottom"), 0}}}});
      root.insert(QStringLiteral("label"), QJsonObject{{QStringLiteral("across"), 3},
                                                       {QStringLiteral("down"), 8},
                                                       {QStringLiteral("width"), 70},
                                                       {QStringLiteral("height"), 37},
                                                       {QStringLiteral("hGap"), 0},
                                                       {QStringLiteral("vGap"), 0}});
      bands.insert(QStringLiteral("detail"), empty(37));
      break;
    case Kind::CrossTab:
      // A cross-tab has no detail band. Row, column and value start empty, and the aggregate is
      // sum.
      root.insert(QStringLiteral("crosstab"), QJsonObject{{QStringLiteral("row"), QString()},
                                                          {QStringLiteral("column"), QString()},
                                                          {QStringLiteral("value"), QString()},
                                                          {QStringLiteral("aggregate"), QStringLiteral("sum")}});
      bands.insert(QStringLiteral("pageHeader"), empty(10));
      bands.insert(QStringLiteral("pageFooter"), empty(8));
      break;
  }
  root.insert(kBands, bands);
  return root;
}

void DesignDocument::reset(const QJsonObject& root, const QString& filePath, bool unsaved) {
  // Clearing the stack and then marking it clean makes the new content the clean state with
  // nothing to undo.
  m_undo.clear();
  m_root = root;
  m_filePath = filePath;
  m_unsaved = unsaved;
  m_undo.setClean();
  emit changed();
}

DesignDocument::Kind DesignDocument::kind() const {
  // A missing or unrecognised kind counts as a list.
  const QString k = m_root.value(QStringLiteral("kind")).toString();
  if (k == QLatin1String("label")) return Kind::Label;
  if (k == QLatin1String("crosstab")) return Kind::CrossTab;
  return Kind::List;
}

QString DesignDocument::tableFile() const {
  return m_root.value(QStringLiteral("table")).toObject().value(QStringLiteral("file")).toString();
}

// Keys in print order from top to bottom. Only bands stored as JSON objects are listed.
QStringList DesignDocument::bandKeys() const {
  const QJsonObject bands = m_root.value(kBands).toObject();
  auto has = [&](const char* k) { return bands.value(QLatin1String(k)).isObject(); };
  QStringList keys;
  // A label always shows exactly its detail band, stored or not.
  if (kind() == Kind::Label) return {QStringLiteral("detail")};
  if (has("reportHeader")) keys << QStringLiteral("reportHeader");
  if (has("pageHeader")) keys << QStringLiteral("pageHeader");
  // Groups count only for lists: headers outermost first, then detail, then footers innermost
  // first, so group 0 encloses the rest. Two groups give group:0:header, group:1:header, detail,
  // group:1:footer, group:0:footer.
  if (kind() == Kind::List) {
    const QJsonArray groups = m_root.value(kGroups).toArray();
    for (int i = 0; i < groups.size(); ++i)
      if (groups[i].toObject().value(QStringLiteral("header")).isObject())
        keys << QStringLiteral("group:%1:header").arg(i);
    if (has("detail")) keys << QStringLiteral("detail");
    for (int i = int(groups.size()) - 1; i >= 0; --i)
      if (groups[i].toObject().value(QStringLiteral("footer")).isObject())
        keys << QStringLiteral("group:%1:footer").arg(i);
  }
  if (has("pageFooter")) keys << QStringLiteral("pageFooter");
  if (has("reportFooter")) keys << QStringLiteral("reportFooter");
  return keys;
}

// Returns the group index from group:<n>:<part>, or -1 for a plain band key.
int DesignDocument::groupOf(const QString& key) {
  if (!key.startsWith(QLatin1String("group:"))) return -1;
  return key.section(QLatin1Char(':'), 1, 1).toInt();
}

QString DesignDocument::bandCaption(const QString& key) const {
  if (key == QLatin1String("reportHeader")) return QStringLiteral("Berichtskopf");
  if (key == QLatin1String("pageHeader")) return QStringLiteral("Seitenkopf");
  if (key == QLatin1String("detail"))
    return kind() == Kind::Label ? QStringLiteral("Etikett") : QStringLiteral("Detailbereich");
  if (key == QLatin1String("pageFooter")) return QStringLiteral("Seitenfuß");
  if (key == QLatin1String("reportFooter")) return QStringLiteral("Berichtsfuß");
  // Captions number groups from 1, so group:0:header with expression Kunde reads "Gruppenkopf 1:
  // Kunde".
  const int g = groupOf(key);
  if (g >= 0) {
    const QString expr =
        m_root.value(kGroups).toArray().at(g).toObject().value(QStringLiteral("expression")).toString();
    return (key.endsWith(QLatin1String("header")) ? QStringLiteral("Gruppenkopf %1: %2")
                                                  : QStringLiteral("Gruppenfuß %1: %2"))
        .arg(g + 1)
        .arg(expr);
  }
  // Unknown keys are shown as themselves.
  return key;
}

QJsonObject DesignDocument::band(const QString& key) const {
  const int g = groupOf(key);
  // The third key section selects header or footer. A missing group or band yields an empty
  // object.
  if (g >= 0)
    return m_root.value(kGroups).toArray().at(g).toObject().value(key.section(QLatin1Char(':'), 2)).toObject();
  return m_root.value(kBands).toObject().value(key).toObject();
}

QJsonArray DesignDocument::elements(const QString& key) const { return band(key).value(kElements).toArray(); }

// An index out of range yields an empty object.
QJsonObject DesignDocument::element(const QString& key, int index) const { return elements(key).at(index).toObject(); }

// Edits a band inside a root copy: reads it, lets the caller change it, writes it back.
namespace {
// Every nesting level must be inserted back, because reading a JSON value returns a copy. An
// out-of-range group leaves root unchanged, while a missing plain band is created by the
// write-back.
void editBand(QJsonObject& root, const QString& key, const std::function<void(QJsonObject&)>& edit) {
  const int g = DesignDocument::groupOf(key);
  if (g >= 0) {
    QJsonArray groups = root.value(kGroups).toArray();
    if (g >= groups.size()) return;
    QJsonObject group = groups[g].toObject();
    const QString part = key.section(QLatin1Char(':'), 2);
    QJsonObject band = group.value(part).toObject();
    edit(band);
    group.insert(part, band);
    groups[g] = group;
    root.insert(kGroups, groups);
    return;
  }
  QJsonObject bands = root.value(kBands).toObject();
  QJsonObject band = bands.value(key).toObject();
  edit(band);
  bands.insert(key, band);
  root.insert(kBands, bands);
}

void editElements(QJsonObject& root, const QString& key, const std::function<void(QJsonArray&)>& edit) {
  editBand(root, key, [&](QJsonObject& band) {
    QJsonArray elements = band.value(kElements).toArray();
    edit(elements);
    band.insert(kElements, elements);
  });
}
}  // namespace

// Edits a copy. An edit that changes nothing adds no undo step and emits nothing; text becomes the
// undo step's label.
void DesignDocument::change(const QString& text, const std::function<void(QJsonObject& root)>& edit) {
  QJsonObject after = m_root;
  edit(after);
  if (after == m_root) return;
  // Pushing runs redo, which applies the new root and emits changed.
  m_undo.push(new SnapshotCommand(this, m_root, after, text));
}

void DesignDocument::apply(const QJsonObject& root) {
  m_root = root;
  emit changed();
}

// Appends to the band and returns the new index, or -1 when the key names a group that does not
// exist.
int DesignDocument::addElement(const QString& band, const QJsonObject& element) {
  int index = -1;
  change(QStringLiteral("Element einfügen"), [&](QJsonObject& root) {
    editElements(root, band, [&](QJsonArray& elements) {
      elements.append(element);
      index = int(elements.size()) - 1;
    });
  });
  return index;
}

void DesignDocument::setElement(const QString& band, int index, const QJsonObject& element, const QString& text) {
  change(text, [&](QJsonObject& root) {
    editElements(root, band, [&](QJsonArray& elements) {
      // An out-of-range index leaves the copy equal, so change() records no step.
      if (index >= 0 && index < elements.size()) elements[index] = element;
    });
  });
}

void DesignDocument::removeElements(const QString& band, QList<int> indexes) {
  // Descending order keeps the remaining indexes valid: [1, 3] removes 3 first, then 1.
  std::sort(indexes.begin(), indexes.end(), std::greater<int>());
  change(QStringLiteral("Löschen"), [&](QJsonObject& root) {
    editElements(root, band, [&](QJsonArray& elements) {
      for (int i : indexes)
        if (i >= 0 && i < elements.size()) elements.removeAt(i);
    });
  });
}

void DesignDocument::moveElements(const QString& band, const QList<int>& indexes, double dx, double dy, double grid) {
  change(QStringLiteral("Verschieben"), [&](QJsonObject& root) {
    editElements(root, band, [&](QJsonArray& elements) {
      for (int i : indexes) {
        if (i < 0 || i >= elements.size()) continue;
        QJsonObject e = elements[i].toObject();
        // Each element's resulting position is snapped, so off-grid elements land on the grid, and
        // positions never go below 0.
        e.insert(QStringLiteral("x"), snapToGrid(e.value(QStringLiteral("x")).toDouble() + dx, grid));
        e.insert(QStringLiteral("y"), snapToGrid(e.value(QStringLiteral("y")).toDouble() + dy, grid));
        elements[i] = e;
      }
    });
  });
}

void DesignDocument::alignElements(const QString& band, const QList<int>& indexes, Align how) {
  // Aligning needs a reference plus at least one other element.
  if (indexes.size() < 2) return;
  const QJsonArray current = elements(band);
  // The first selected element is the reference.
  const QJsonObject ref = current.at(indexes.first()).toObject();
  auto num = [](const QJsonObject& o, const char* k) { return o.value(QLatin1String(k)).toDouble(); };
  change(QStringLiteral("Ausrichten"), [&](QJsonObject& root) {
    editElements(root, band, [&](QJsonArray& elements) {
      for (int i : indexes) {
        if (i < 0 || i >= elements.size()) continue;
        QJsonObject e = elements[i].toObject();
        switch (how) {
          case Align::Left:
            e.insert(QStringLiteral("x"), num(ref, "x"));
            break;
          case Align::Top:
            e.insert(QStringLiteral("y"), num(ref, "y"));
            break;
          case Align::Right:
            // Right edges meet: reference x 10 and width 40 with an element 25 wide gives x 25,
            // never below 0.
            e.insert(QStringLiteral("x"), std::max(0.0, num(ref, "x") + num(ref, "width") - num(e, "width")));
            break;
          case Align::Bottom:
            e.insert(QStringLiteral("y"), std::max(0.0, num(ref, "y") + num(ref, "height") - num(e, "height")));
            break;
          case Align::SameWidth:
            e.insert(QStringLiteral("width"), num(ref, "width"));
            break;
          case Align::SameHeight:
            e.insert(QStringLiteral("height"), num(ref, "height"));
            break;
        }
        elements[i] = e;
      }
    });
  });
}

void DesignDocument::setBandHeight(const QString& band, double height) {
  change(QStringLiteral("Bereichshöhe"), [&](QJsonObject& root) {
    // Heights below 0 become 0; no grid snapping happens here.
    editBand(root, band, [&](QJsonObject& b) { b.insert(kHeight, std::max(0.0, height)); });
  });
}

void DesignDocument::setBandPresent(const QString& band, bool present) {
  // Adding keeps an existing band and its elements. Otherwise a new group band starts at 6 mm and
  // other bands at 8 mm. Removing discards the band together with its elements, which undo
  // restores.
  change(present ? QStringLiteral("Bereich einfügen") : QStringLiteral("Bereich entfernen"), [&](QJsonObject& root) {
    const int g = groupOf(band);
    if (g >= 0) {
      QJsonArray groups = root.value(kGroups).toArray();
      if (g >= groups.size()) return;
      QJsonObject group = groups[g].toObject();
      const QString part = band.section(QLatin1Char(':'), 2);
      if (present && !group.value(part).isObject())
        group.insert(part, QJsonObject{{kHeight, 6}, {kElements, QJsonArray()}});
      else if (!present)
        group.remove(part);
      groups[g] = group;
      root.insert(kGroups, groups);
      return;
    }
    QJsonObject bands = root.value(kBands).toObject();
    if (present && !bands.value(band).isObject())
      bands.insert(band, QJsonObject{{kHeight, 8}, {kElements, QJsonArray()}});
    else if (!present)
      bands.remove(band);
    root.insert(kBands, bands);
  });
}

// Name and expression both start as the given expression, with 6 mm header and footer. Returns the
// new group's index.
int DesignDocument::addGroup(const QString& expression) {
  int index = -1;
  change(QStringLiteral("Gruppe einfügen"), [&](QJsonObject& root) {
    QJsonArray groups = root.value(kGroups).toArray();
    groups.append(QJsonObject{{QStringLiteral("name"), expression},
                              {QStringLiteral("expression"), expression},
                              {QStringLiteral("header"), QJsonObject{{kHeight, 6}, {kElements, QJsonArray()}}},
                              {QStringLiteral("footer"), QJsonObject{{kHeight, 6}, {kElements, QJsonArray()}}}});
    index = int(groups.size()) - 1;
    root.insert(kGroups, groups);
  });
  return index;
}

void DesignDocument::setGroup(int group, const QJsonObject& values) {
  change(QStringLiteral("Gruppe ändern"), [&](QJsonObject& root) {
    QJsonArray groups = root.value(kGroups).toArray();
    if (group < 0 || group >= groups.size()) return;
    QJsonObject g = groups[group].toObject();
    // Keys in values overwrite or add to the group; all other keys stay.
    for (auto it = values.begin(); it != values.end(); ++it) g.insert(it.key(), it.value());
    groups[group] = g;
    root.insert(kGroups, groups);
  });
}

// Later groups move down one index, so their band keys change. Removing the last group deletes the
// groups key altogether.
void DesignDocument::removeGroup(int group) {
  change(QStringLiteral("Gruppe entfernen"), [&](QJsonObject& root) {
    QJsonArray groups = root.value(kGroups).toArray();
    if (group < 0 || group >= groups.size()) return;
    groups.removeAt(group);
    if (groups.isEmpty())
      root.remove(kGroups);
    else
      root.insert(kGroups, groups);
  });
}

// Sets a top-level key of the definition as one undo step.
void DesignDocument::setValue(const QString& key, const QJsonValue& value, const QString& text) {
  change(text, [&](QJsonObject& root) { root.insert(key, value); });
}

QByteArray DesignDocument::toJson() const { return QJsonDocument(m_root).toJson(QJsonDocument::Indented); }

// Validates the current JSON with the definition parser without saving; the parsed result is
// discarded.
bool DesignDocument::check(QString* error) const {
  ReportDefinition d;
  return ReportDefinition::parse(toJson(), &d, error);
}

bool DesignDocument::load(const QString& path, QString* error) {
  ReportDefinition d;
  // The file is parsed and validated first. The document then takes the raw JSON object as stored,
  // not the parsed result.
  if (!ReportDefinition::load(path, &d, error)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                 .arg(QDir::toNativeSeparators(path), systemErrorText(file));
    return false;
  }
  reset(QJsonDocument::fromJson(file.readAll()).object(), path);
  return true;
}

// Writes to path.tmp and replaces the target only after the data have been flushed and read back
// identically. Any failure removes the temporary file, fills error and leaves the target as it
// was.
bool DesignDocument::save(const QString& path, QString* error) {
  const QByteArray data = toJson();
  const QString temp = path + QStringLiteral(".tmp");
  QFile out(temp);
  auto failed = [&](const QString& why) {
    out.close();
    QFile::remove(temp);
    *error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), why);
    return false;
  };
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failed(systemErrorText(out));
  if (out.write(data) != data.size() || !out.flush()) return failed(systemErrorText(out));
  // Flushes the open handle to disk; errno explains a failure.
  if (!flushFile(out.handle())) return failed(systemErrorText(errno));
  out.close();
  // Closing can still surface a write error.
  if (out.error() != QFileDevice::NoError) return failed(systemErrorText(out));
  QFile back(temp);
  // Reads the file back and compares it byte for byte with the intended data.
  if (!back.open(QIODevice::ReadOnly) || back.readAll() != data) {
    back.close();
    return failed(QStringLiteral("die geschriebene Datei weicht ab"));
  }
  back.close();
  // rename replaces the target in one step, so the old file stays until the new one is complete.
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
    return failed(systemErrorText(errno));
  m_filePath = path;
  m_unsaved = false;
  // The current undo position becomes clean, and changed lets views refresh the saved state.
  m_undo.setClean();
  emit changed();
  return true;
}

}  // namespace vz::report
