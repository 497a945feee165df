#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "core/sidefiles.h"

namespace vz {

// Replacing a set of live files in the data directory by new ones as one job that survives being
// cut off. Before the first rename a journal (kSwapJournal of core/sidefiles.h, synced, held
// under a lock while the job runs) names every file; each live file moves into a safety folder and
// the new one takes its place; when all are in place the journal is marked done, the safety
// folder is kept or removed, the staging folder goes and the journal last. A process killed on
// the way leaves the journal; the next start (recoverSwap) finishes a job marked done and puts
// the old files back for any other, so the data directory holds either the old or the new set.
//
// All names are relative to the data directory (workstations may mount it at different paths).

struct SwapFile {
  QString target;  // where the new file goes; a live file of that name (any case) is replaced
  QString source;  // the new file; empty: the live file only moves into the safety folder
};

struct SwapPlan {
  QString job;      // German, names the job in the message after a cut-off run ("Das Einlesen …")
  QString staging;  // the folder of the new files, removed when through
  QString safety;   // the folder the live files move into (made when missing)
  QString keepAs;   // the safety folder's name once through (an older one of that name goes);
                    // empty: the safety folder is removed
  QList<SwapFile> files;
  // Called before each new file takes its place; false fails the swap there (and undoes it).
  std::function<bool(const QString& target)> beforePlacing;
};

struct SwapOutcome {
  bool ok = false;
  QString error;  // German
};

// Runs the plan; on a failure every file already moved goes back and the journal is removed.
// When even that fails the journal stays, so the next start tries again, and the error says so.
[[nodiscard]] SwapOutcome swapFiles(const QString& dataDir, const SwapPlan& plan);

struct SwapRecovery {
  bool found = false;  // a journal was there and no other process holds it
  bool ok = true;      // the data directory holds one whole set again
  QString text;        // German, for the box at start
};

// The start's check, before any table opens: finishes or undoes a swap that was cut off.
[[nodiscard]] SwapRecovery recoverSwap(const QString& dataDir);

// Called before each step of swapFiles with its running number, so that tests can stop a job
// at every step; no hook in the program.
void setSwapStepHook(std::function<void(int step)> hook);

}  // namespace vz
