#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "data/maintenanceui.h"
#include "data/tableclass.h"
#include "platform/base/uiservice.h"

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vz::datatest {

// A temporary data directory, stored as CDATPFAD while the object lives; the scripted UI
// service and a recording maintenance UI are installed for the same time.
class DataDir;

// Records what the maintenance showed: one line per event, e.g. "progress caption Datenbank
// überprüfen", "progress message …", "busy …", "step 3 Jahr.dbf", "list ETAT1: …"; percentages are
// counted, not listed.
class RecordingUi : public MaintenanceUi {
 public:
  std::unique_ptr<ProgressWin> callProgresWin() override;
  std::unique_ptr<BusyBox> dlgAnzeige() override;
  std::unique_ptr<ProgressDialog> dlgProgress() override;
  void dlgRestore2(const QStringList& lines) override;

  QStringList events;
  int percents = 0;
  double lastPercent = -1;
  QStringList listShown;  // the last list of adjusted tables
  bool listWasShown = false;
};

class DataDir {
 public:
  DataDir();
  ~DataDir();
  QString path(const QString& name = {}) const;
  ScriptedUiService& ui() { return m_ui; }
  RecordingUi& boxes() { return m_boxes; }

 private:
  QTemporaryDir m_tmp;
  ScriptedUiService m_ui;
  RecordingUi m_boxes;
  std::unique_ptr<UiServiceGuard> m_uiGuard;
  std::unique_ptr<MaintenanceUiGuard> m_boxesGuard;
};

// Creates the table of every class the check covers, empty, with its orders, in `dir`.
void createAllTables(const QString& dir);
// Sets every account's B_BETR to the sum of its bookings (not deleted) and R_BETR to V_BETR minus
// it, so that generated accounts and bookings agree as the check wants them to.
void agreeTotals(const QString& dir);
// Appends `count` records to the table with generated values for every field, so that each
// record differs (character fields "<field> <n>" cut to the width, numbers n, dates and logical
// values from n). Every `deleteEvery`-th record is marked deleted (0: none).
void fillTable(const QString& path, int count, int deleteEvery = 0);

// The same values as fillTable, written straight into the file (for large tables).
void fillTableFast(const QString& path, int count, int deleteEvery = 0);

// The table's index holds every order of the class with one key per record, and the first order
// visits every record once, in the order of its keys.
void expectIndexConsistent(const QString& path, const TableClassInfo& info);

// Every record of a table as one line "D|FIELD=value|…" (deleted flag, fields in the given
// order, or in file order; character values trimmed on the right), in record order.
QStringList dumpRecords(const QString& path, const QStringList& fields = {}, bool withDeleted = true);
// "NAME T L D,…" of the table's structure, or of a structure.
QString structureText(const QString& path);
QString structureText(const db::DbStructure& fields);
// A table class's field names, and its structure as structureText gives it.
QStringList classFields(const TableClassInfo& info);
QString classStructure(const TableClassInfo& info);
// What an interrupted rebuild leaves in a data directory: files starting with "~" or ".".
QStringList strayFiles(const QString& dir);
// The same as Perl's XBase module reads it; empty when it cannot run.
QString perlStructureText(const QString& path);

// Runs this test program again as a child that runs `mode` (see DataChild.Helper) on `dir`; wait
// for what it says with test::waitForOutput.
std::unique_ptr<QProcess> startChild(const QString& mode, const QString& dir, const QString& arg = {});

}  // namespace vz::datatest
