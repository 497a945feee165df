#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace vz {

// Copies, moves, deletes or renames a list of files and folders (names or patterns such as
// "/data/*.dbf") with the questions, progress and collision handling the flags ask for. With
// allowUndo, deleted and replaced items go to the desktop's trash and undo() takes the last
// operation back. The outcome is read from success() and aborted().
class UtlShellFileOperation {
 public:
  enum Operation { Move = 1, Copy = 2, Delete = 3, Rename = 4 };

  static constexpr quint16 kSilent = 0x4;
  static constexpr quint16 kRenameOnCollision = 0x8;
  static constexpr quint16 kNoConfirmation = 0x10;
  static constexpr quint16 kAllowUndo = 0x40;
  static constexpr quint16 kFilesOnly = 0x80;
  static constexpr quint16 kSimpleProgress = 0x100;
  static constexpr quint16 kNoConfirmMkDir = 0x200;

  // Copies of more bytes than this show a progress window (unless silent).
  static constexpr qint64 kProgressThreshold = 8 * 1024 * 1024;

  explicit UtlShellFileOperation(QWidget* owner = nullptr);

  QStringList files;  // the sources
  QString folder;     // the target folder, or the new name for rename
  QString caption;    // title of the simple progress window

  UtlShellFileOperation& copy() { return execute(Copy); }
  UtlShellFileOperation& move() { return execute(Move); }
  UtlShellFileOperation& deleteFiles() { return execute(Delete); }
  UtlShellFileOperation& rename() { return execute(Rename); }

  bool success() const { return m_success; }
  bool aborted() const { return m_aborted; }
  int operation() const { return m_operation; }
  quint16 flags() const { return m_flags; }

  bool silent() const { return flag(kSilent); }
  bool setSilent(bool on) { return setFlag(kSilent, on); }
  bool renameOnCollision() const { return flag(kRenameOnCollision); }
  bool setRenameOnCollision(bool on) { return setFlag(kRenameOnCollision, on); }
  bool noConfirmation() const { return flag(kNoConfirmation); }
  bool setNoConfirmation(bool on) { return setFlag(kNoConfirmation, on); }
  bool allowUndo() const { return flag(kAllowUndo); }
  bool setAllowUndo(bool on) { return setFlag(kAllowUndo, on); }
  bool filesOnly() const { return flag(kFilesOnly); }
  bool setFilesOnly(bool on) { return setFlag(kFilesOnly, on); }
  bool simpleProgress() const { return flag(kSimpleProgress); }
  bool setSimpleProgress(bool on) { return setFlag(kSimpleProgress, on); }
  bool noConfirmMkDir() const { return flag(kNoConfirmMkDir); }
  bool setNoConfirmMkDir(bool on) { return setFlag(kNoConfirmMkDir, on); }

  // Takes back the last operation made with allowUndo: removes what it created and brings back
  // from the trash what it replaced or deleted. False when there is nothing to take back or a
  // step failed.
  bool undo();
  bool canUndo() const { return !m_undo.empty(); }

  // Progress of long copies: (file, bytes done, bytes in all); false cancels. When unset, a
  // progress window is shown for copies above kProgressThreshold.
  std::function<bool(const QString& file, qint64 done, qint64 total)> progress;

 private:
  struct UndoStep {
    enum Kind { Created, MadeFolder, Trashed, Moved } kind;
    QString path;   // created or original path, or the move's target
    QString other;  // the trash name, or the move's source
  };

  bool flag(quint16 bit) const { return (m_flags & bit) != 0; }
  bool setFlag(quint16 bit, bool on) {
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
    return flag(bit);
  }
  UtlShellFileOperation& execute(Operation op);
  QStringList expandSources(bool* ok) const;
  bool confirm(const QString& text, bool* cancelled = nullptr);
  bool runCopyOrMove(const QStringList& sources, bool move);
  bool runDelete(const QStringList& sources);
  bool runRename(const QStringList& sources);
  bool removeForUndo(const QString& path);
  QString freeName(const QString& dir, const QString& name) const;
  bool reportProgress(const QString& file, qint64 done, qint64 total);

  QWidget* m_owner;
  int m_operation = Copy;
  quint16 m_flags = 0;
  bool m_success = false;
  bool m_aborted = false;
  std::vector<UndoStep> m_undo;
  std::vector<UndoStep> m_pending;
  class ProgressWindow;
  ProgressWindow* m_window = nullptr;
};

}  // namespace vz
