#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <functional>

namespace vz::report {

// The definition a designer window edits: the JSON object of the definition format, changed
// only through change(), so that every edit is one step of the undo stack.
//
// Bands are named by keys: "reportHeader", "pageHeader", "detail", "pageFooter",
// "reportFooter" and "group:N:header" / "group:N:footer" (N from 0, outermost first).
class DesignDocument : public QObject {
  Q_OBJECT
 public:
  enum class Kind { List, Label, CrossTab };
  enum class Align { Left, Right, Top, Bottom, SameWidth, SameHeight };

  explicit DesignDocument(QObject* parent = nullptr);

  // A new definition of the kind on the table (file name, without directory).
  static QJsonObject newDefinition(Kind kind, const QString& tableFile);

  // Replaces the whole definition (no undo step; the stack is cleared and clean). `unsaved`: the
  // definition is work of the user's not on disk yet (a wizard's result), so it counts as
  // modified until saved.
  void reset(const QJsonObject& root, const QString& filePath = {}, bool unsaved = false);
  const QJsonObject& root() const { return m_root; }
  Kind kind() const;
  QString filePath() const { return m_filePath; }
  QString tableFile() const;
  bool isModified() const { return m_unsaved || !m_undo.isClean(); }
  QUndoStack* undoStack() { return &m_undo; }

  // ---- bands in the order they stand on a page
  QStringList bandKeys() const;
  QString bandCaption(const QString& key) const;
  QJsonObject band(const QString& key) const;
  QJsonArray elements(const QString& key) const;
  QJsonObject element(const QString& key, int index) const;
  // Group number of a group band key, -1 for the others.
  static int groupOf(const QString& key);

  // ---- edits, each one undo step
  // Runs `edit` on a copy of the definition and pushes the step when it changed anything.
  void change(const QString& text, const std::function<void(QJsonObject& root)>& edit);
  int addElement(const QString& band, const QJsonObject& element);
  void setElement(const QString& band, int index, const QJsonObject& element, const QString& text);
  void removeElements(const QString& band, QList<int> indexes);
  // Moves elements by (dx, dy) millimetres, snapped to `grid` when > 0 (positions not below 0).
  void moveElements(const QString& band, const QList<int>& indexes, double dx, double dy, double grid);
  void alignElements(const QString& band, const QList<int>& indexes, Align how);
  void setBandHeight(const QString& band, double height);
  void setBandPresent(const QString& band, bool present);
  int addGroup(const QString& expression);
  void setGroup(int group, const QJsonObject& values);
  void removeGroup(int group);
  void setValue(const QString& key, const QJsonValue& value, const QString& text);

  // ---- files
  QByteArray toJson() const;
  // Whether the engine reads the definition; *error says why not.
  bool check(QString* error) const;
  // Reads a definition file; false (with a German reason) when it is not a definition.
  bool load(const QString& path, QString* error);
  // Writes the definition: a temporary file beside the target, flushed and read back, then
  // renamed over it. On failure the old file stays.
  bool save(const QString& path, QString* error);

 signals:
  void changed();

 private:
  QJsonObject* bandIn(QJsonObject& root, const QString& key) const;
  void apply(const QJsonObject& root);
  friend class SnapshotCommand;

  QJsonObject m_root;
  QString m_filePath;
  QUndoStack m_undo;
  bool m_unsaved = false;
};

// Snaps v to the grid (0: as it is), never below 0.
double snapToGrid(double v, double grid);

// The name a report file may have: letters, digits, "_" and "-", at most 64 characters, with or
// without the extension ".RPT"; the file name with ".RPT", or empty when the name is refused.
QString checkedReportFileName(const QString& name);

}  // namespace vz::report
