#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/sidefiles.h"

namespace vz {

// Replacing a set of live files in the data directory by new ones as one job that survives being
// cut off (a rollback journal; src/core/README.md has the order of writes and syncs). Before the
// first rename every new file and its folder are synced and a journal (kSwapJournal, made only
// where none exists, locked while the job runs) names every file; each live file moves into a
// safety folder beside the staging folder and the new one takes its place; when all are in place
// and synced the journal is marked done, the safety folder is kept or removed, the staging folder
// goes and the journal last. A job that fails, or a start that finds one cut off before the done
// mark, puts every file back by renames only, syncs, marks the journal undone and only then
// removes anything; a start that finds either mark only tidies up. So a rollback can be cut off
// and run again any number of times, and the data directory holds the old or the new set.
//
// All names are relative to the data directory (workstations may mount it at different paths).

struct SwapFile {
  QString target;  // where the new file goes; a live file of that name (any case) is replaced
  QString source;  // the new file; empty: the live file only moves into the safety folder
};

struct SwapPlan {
  QString job;      // German, names the job in the message after a cut-off run ("Das Einlesen …")
  QString staging;  // the folder of the new files, removed when through
  QString safety;   // the folder the live files move into (made when missing); never inside staging
  QString keepAs;   // the safety folder's name once through (an older one of that name goes);
                    // empty: the safety folder is removed
  QList<SwapFile> files;
  // Called before each new file takes its place; false fails the swap there (and undoes it).
  std::function<bool(const QString& target)> beforePlacing;
};

struct SwapOutcome {
  bool ok = false;
  QString error;            // German
  QStringList left;         // live files that could not be put back after a failure (the journal stays)
  QString keptIn;           // the folder (absolute) that holds the old files when anything was left, or
                            // the safety copy when it could not be given the name keepAs
  QStringList keptMissing;  // after success: old files that did not arrive in keepAs nor stayed in
                            // the safety folder (error says so); the kept copy is incomplete
};

// Runs the plan; on a failure every file already moved goes back and the journal is removed.
// When even that fails the journal, the staging and the safety folder stay, so the next start
// tries again, and the outcome names what was left and where.
[[nodiscard]] SwapOutcome swapFiles(const QString& dataDir, const SwapPlan& plan);

// A fresh staging folder ".swap-<tag>-XXXXXX/" in the data directory, held through its lock file
// while the object lives, so that the start's tidying leaves it alone. Removed with the object
// unless handed to swapFiles (handOver), which removes or keeps it.
class SwapStaging {
 public:
  SwapStaging(const QString& dataDir, const char* tag);
  ~SwapStaging();
  SwapStaging(const SwapStaging&) = delete;
  SwapStaging& operator=(const SwapStaging&) = delete;

  bool ok() const { return !m_path.isEmpty(); }
  QString path() const { return m_path; }          // absolute, ends with '/'
  QString relative() const { return m_relative; }  // to the data directory, ends with '/'
  QString safety() const;                          // the safety folder beside, relative
  void handOver() { m_handedOver = true; }

 private:
  QString m_dataDir, m_path, m_relative, m_lock;
  int m_fd = -1;
  bool m_handedOver = false;
};

struct SwapRecovery {
  bool found = false;    // a journal was there and no other process holds it
  bool busy = false;     // a journal is held: a job runs, or another start recovers (waitWhileSwapRuns)
  bool ok = true;        // the data directory holds one whole set again
  bool damaged = false;  // the journal could not be read and was moved aside (text says where)
  QString text;          // German, for the box at start
};

// The start's check, before anything in the data directory is written: finishes or undoes a swap
// that was cut off, and removes staging folders that no job holds.
[[nodiscard]] SwapRecovery recoverSwap(const QString& dataDir);

// Returns once no process holds the journal (or none is there), calling `stillWaiting` about ten
// times a second meanwhile; false when that answered false (the user gave up waiting). Then look
// again with recoverSwap: the job may have been cut off meanwhile.
bool waitWhileSwapRuns(const QString& dataDir, const std::function<bool()>& stillWaiting);

// Called before each step of swapFiles and recoverSwap with its running number, so that tests can
// stop a job at every step; no hook in the program.
void setSwapStepHook(std::function<void(int step)> hook);

}  // namespace vz
