/*
 * Runs copy, move, delete and rename requests on the paths in `files` against `folder`, with
 * optional confirmations, progress reporting and an undo record. execute expands wildcards, hands
 * the resulting list to one run function, then drops the progress window and sets the success
 * flag. Every change on disk is appended to m_pending while the operation runs, and execute moves
 * the list to m_undo at the end; undo() replays it backwards. Progress goes to the `progress`
 * callback when one is set, otherwise to a dialog made on first need that lives until execute
 * ends.
 */
#include "util/utlshellfileoperation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <memory>

#include "platform/base/uiservice.h"
#include "util/utltrash.h"

namespace vz {

// Made on first need in reportProgress and deleted at the end of execute.
class UtlShellFileOperation::ProgressWindow : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
};

namespace {

// A directory gives the recursive sum of its contents, hidden and system entries included; a
// symlink is never descended into.
qint64 bytesOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.isDir() || info.isSymLink()) return info.size();
  qint64 sum = 0;
  for (const QFileInfo& e :
       QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    sum += bytesOf(e.filePath());
  return sum;
}

bool hasWildcard(const QString& name) { return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')); }

}  // namespace

// Without a given owner, the active window is used only when a widget application exists; in a
// core-only application the owner stays null.
UtlShellFileOperation::UtlShellFileOperation(QWidget* owner)
    : m_owner(owner ? owner
                    : (qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow()
                                                                                 : nullptr)) {}

// Only the last path component may hold a wildcard; it is expanded in its folder, sorted by name,
// with folders included unless filesOnly(). A plain entry that does not exist is dropped and
// clears *ok, while a wildcard matching nothing leaves *ok alone; a dangling symlink counts as
// present.
QStringList UtlShellFileOperation::expandSources(bool* ok) const {
  QStringList out;
  *ok = true;
  for (const QString& entry : files) {
    const QFileInfo info(entry);
    if (hasWildcard(info.fileName())) {
      QDir dir(info.absolutePath());
      QDir::Filters filter = QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
      if (!filesOnly()) filter |= QDir::Dirs;
      for (const QString& name : dir.entryList({info.fileName()}, filter, QDir::Name)) out.append(dir.filePath(name));
    } else if (info.exists() || info.isSymLink()) {
      out.append(info.absoluteFilePath());
    } else {
      *ok = false;
    }
  }
  return out;
}

// Gives true without asking under noConfirmation(). With `cancelled`, a Cancel button is offered,
// so the caller can tell "skip this one" (No) from "stop everything" (Cancel).
bool UtlShellFileOperation::confirm(const QString& text, bool* cancelled) {
  if (noConfirmation()) return true;
  MessageRequest r;
  r.icon = MsgIcon::Question;
  r.caption = caption.isEmpty() ? QStringLiteral("Dateien") : caption;
  r.text = text;
  r.buttons = cancelled ? MsgButtons::YesNoCancel : MsgButtons::YesNo;
  const MsgAnswer a = UiService::instance().message(r);
  if (cancelled) *cancelled = a == MsgAnswer::Cancel;
  return a == MsgAnswer::Yes;
}

// A false result means stop. A callback takes over entirely; the dialog appears only when not
// silent, the total reaches kProgressThreshold and widgets exist. The bar runs 0..1000: 3 MiB done
// of 12 MiB shows 250. processEvents lets the cancel button be seen.
bool UtlShellFileOperation::reportProgress(const QString& file, qint64 done, qint64 total) {
  if (progress) return progress(file, done, total);
  if (silent() || total < kProgressThreshold || !qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  if (!m_window) {
    m_window = new ProgressWindow(m_owner);
    m_window->setWindowTitle(caption.isEmpty() || !simpleProgress() ? QStringLiteral("Kopieren") : caption);
    m_window->setCancelButtonText(QStringLiteral("Abbrechen"));
    m_window->setRange(0, 1000);
    m_window->setMinimumDuration(0);
    m_window->setAutoClose(false);
  }
  if (!simpleProgress()) m_window->setLabelText(QFileInfo(file).fileName());
  m_window->setValue(static_cast<int>(total > 0 ? done * 1000 / total : 0));
  QCoreApplication::processEvents();
  return !m_window->wasCanceled();
}

// Tries "Kopie von x", then "Kopie (2) von x", "Kopie (3) von x" and so on until no such entry
// exists in `dir`.
QString UtlShellFileOperation::freeName(const QString& dir, const QString& name) const {
  for (int n = 1;; ++n) {
    const QString candidate =
        n == 1 ? QStringLiteral("Kopie von %1").arg(name) : QStringLiteral("Kopie (%1) von %2").arg(n).arg(name);
    if (!QFileInfo::exists(dir + QLatin1Char('/') + candidate)) return candidate;
  }
}

// With allowUndo() the path goes to the trash and the trash's name is recorded for restoring;
// otherwise it is removed for good and nothing is recorded.
bool UtlShellFileOperation::removeForUndo(const QString& path) {
  if (allowUndo()) {
    const auto name = UtlTrash::put(path);
    if (!name) return false;
    m_pending.push_back({UndoStep::Trashed, QFileInfo(path).absoluteFilePath(), *name});
    return true;
  }
  return utlRemovePath(path);
}

// Empty `files`, or an empty `folder` for anything but Delete, fails without touching the undo
// record. For Rename, `folder` is the new name.
UtlShellFileOperation& UtlShellFileOperation::execute(Operation op) {
  m_operation = op;
  if (files.isEmpty() || (op != Delete && folder.isEmpty())) {
    m_success = false;
    return *this;
  }
  m_aborted = false;
  m_pending.clear();
  bool complete = true;
  const QStringList sources = expandSources(&complete);
  bool ok = false;
  switch (op) {
    case Copy:
      ok = runCopyOrMove(sources, false);
      break;
    case Move:
      ok = runCopyOrMove(sources, true);
      break;
    case Delete:
      ok = runDelete(sources);
      break;
    case Rename:
      ok = runRename(sources);
      break;
  }
  delete m_window;
  m_window = nullptr;
  m_success = ok && complete && !m_aborted;
  // The earlier undo record survives an operation that changed nothing; the moved-from m_pending
  // is cleared to leave it in a known state.
  if (allowUndo() && !m_pending.empty()) m_undo = std::move(m_pending);
  m_pending.clear();
  return *this;
}

bool UtlShellFileOperation::runCopyOrMove(const QStringList& sources, bool move) {
  // Nothing to copy or move (a missing file counts against success in execute): no target folder
  // is made for it.
  if (sources.isEmpty()) return true;
  const QString target = QFileInfo(folder).absoluteFilePath();
  // Declining to create the folder aborts the whole operation; a folder made here is recorded so
  // undo can remove it once it is empty again.
  if (!QFileInfo(target).isDir()) {
    if (!noConfirmMkDir() &&
        !confirm(QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden.\n\nSoll er erstellt werden?").arg(target))) {
      m_aborted = true;
      return false;
    }
    if (!QDir().mkpath(target)) return false;
    m_pending.push_back({UndoStep::MadeFolder, target, {}});
  }
  qint64 total = 0;
  for (const QString& s : sources) total += bytesOf(s);
  qint64 done = 0;
  bool ok = true;
  for (const QString& source : sources) {
    const QFileInfo info(source);
    QString name = info.fileName();
    QString dest = target + QLatin1Char('/') + name;
    // The trailing "/" keeps "/a/bc" from counting as inside "/a/b". Source /a/b with target
    // /a/b/c gives dest /a/b/c/b, and "/a/b/c/b/" starts with "/a/b/", so it is refused; a file
    // onto itself, under renameOnCollision(), goes on to be copied as "Kopie von …".
    if (QFileInfo(dest).absoluteFilePath() == info.absoluteFilePath() ||
        (info.isDir() && (dest + QLatin1Char('/')).startsWith(info.absoluteFilePath() + QLatin1Char('/')))) {
      if (!renameOnCollision() || info.isDir()) {
        ok = false;  // a file onto itself, or a folder into itself
        continue;
      }
    }
    // Answering No skips only this source; Cancel aborts the rest.
    if (QFileInfo::exists(dest)) {
      if (renameOnCollision()) {
        dest = target + QLatin1Char('/') + freeName(target, name);
      } else {
        bool cancelled = false;
        if (!confirm(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\n\nSoll sie ersetzt werden?").arg(dest),
                     &cancelled)) {
          if (cancelled) {
            m_aborted = true;
            return false;
          }
          continue;
        }
      }
    }
    if (!reportProgress(source, done, total)) {
      m_aborted = true;
      return false;
    }
    // The copy is written beside the target under a passing name and put in place when complete,
    // so that a failure leaves the old target as it was.
    const QString part = target + QLatin1Char('/') + QStringLiteral(".%1.vzpart").arg(QFileInfo(dest).fileName());
    // A part file left from an earlier failed run would otherwise be copied into or block the new
    // one.
    utlRemovePath(part);
    bool copied = false;
    // A plain rename is tried first and recorded so undo moves it back; when it fails (for
    // instance across file systems) the move goes on as copy plus delete.
    if (move && !QFileInfo::exists(dest) && QFile::rename(source, dest)) {
      m_pending.push_back({UndoStep::Moved, dest, source});
      done += bytesOf(dest);
      continue;
    }
    // Folders and small totals are copied in one call; larger files go through in 1 MiB chunks
    // with progress after each.
    if (info.isDir() || total < kProgressThreshold) {
      copied = utlCopyPath(source, part);
    } else {
      QFile in(source);
      QSaveFile out(part);
      copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
      while (copied) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) break;
        copied = out.write(chunk) == chunk.size();
        done += chunk.size();
        if (copied && !reportProgress(source, done, total)) {
          out.cancelWriting();
          m_aborted = true;
          return false;
        }
      }
      // A read error also ends the loop through an empty chunk, so it is checked here; the copy
      // then gets the source's modification time.
      copied = copied && in.error() == QFile::NoError && out.commit();
      if (copied) {
        QFile f(part);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
      }
      // Takes back the chunk bytes counted in the loop, since bytesOf(dest) below adds the file
      // once more: a 5 MiB file adds 5, subtracts 5, then adds 5.
      done -= info.size();
    }
    if (!copied) {
      utlRemovePath(part);
      ok = false;
      continue;
    }
    // The old target is removed (to the trash when undo is allowed) only once the copy is
    // complete; if that fails, the target stays and the part file goes.
    if (QFileInfo::exists(dest) && !removeForUndo(dest)) {
      utlRemovePath(part);
      ok = false;
      continue;
    }
    if (!QFile::rename(part, dest)) {
      utlRemovePath(part);
      ok = false;
      continue;
    }
    m_pending.push_back({UndoStep::Created, dest, {}});
    done += bytesOf(dest);
    // A move removes the source only once its copy is in place.
    if (move && !removeForUndo(source)) ok = false;
  }
  // Brings the bar to full; a cancel at this point is ignored.
  reportProgress(QString(), total, total);
  return ok;
}

// Unlike copy, an empty list fails here. One confirmation covers all items, and a failure on one
// item does not stop the rest.
bool UtlShellFileOperation::runDelete(const QStringList& sources) {
  if (sources.isEmpty()) return false;
  const QString what = sources.size() == 1 ? QStringLiteral("\"%1\"").arg(QFileInfo(sources.first()).fileName())
                                           : QStringLiteral("diese %1 Elemente").arg(sources.size());
  const QString text = allowUndo() ? QStringLiteral("Sollen %1 in den Papierkorb verschoben werden?").arg(what)
                                   : QStringLiteral("Sollen %1 endgültig gelöscht werden?").arg(what);
  if (!confirm(text)) {
    m_aborted = true;
    return false;
  }
  bool ok = true;
  for (const QString& s : sources)
    if (!removeForUndo(s)) ok = false;
  return ok;
}

// Exactly one source is renamed; a `folder` with "/" is taken as a full path, otherwise as a name
// in the source's folder. An existing destination refuses.
bool UtlShellFileOperation::runRename(const QStringList& sources) {
  if (sources.size() != 1) return false;
  const QFileInfo info(sources.first());
  const QString dest = folder.contains(QLatin1Char('/')) ? QFileInfo(folder).absoluteFilePath()
                                                         : info.absolutePath() + QLatin1Char('/') + folder;
  if (QFileInfo::exists(dest) || !QFile::rename(info.absoluteFilePath(), dest)) return false;
  m_pending.push_back({UndoStep::Moved, dest, info.absoluteFilePath()});
  return true;
}

// Reverse order matters: copies go to the trash before their created folder is checked for
// emptiness, and a trashed old target is restored only after its replacement has gone. The record
// is cleared even when steps fail, so a second call gives false.
bool UtlShellFileOperation::undo() {
  if (m_undo.empty()) return false;
  bool ok = true;
  for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
    switch (it->kind) {
      case UndoStep::Created:
        // What a copy made goes to the trash, not away for good.
        if (!UtlTrash::put(it->path)) ok = false;
        break;
      case UndoStep::MadeFolder:
        // A folder made for the target goes only when it is empty again.
        if (QDir(it->path).isEmpty() && !QDir().rmdir(it->path)) ok = false;
        break;
      case UndoStep::Trashed:
        if (!UtlTrash::restore(it->other)) ok = false;
        break;
      case UndoStep::Moved:
        if (!utlMovePath(it->path, it->other)) ok = false;
        break;
    }
  }
  m_undo.clear();
  return ok;
}

}  // namespace vz
