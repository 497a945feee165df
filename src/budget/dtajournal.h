#pragma once

#include <functional>

#include "controls/dtawindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}

// The booking journal: every booking of the active year ("ETAT2.DBF") in a grid, read only. The
// sort button steps through the seven orders of "ETAT2.CDX"; a double click on a cell selects by
// that column (account parts, payee, service, buyer, day, ISO week or month of the booking
// date); "Su&mmen" adds up the listed amounts; "&Drucken" runs the list print sequence; the
// spreadsheet export goes through the procedure the printouts lend (setExporter; unset, its
// button is off).
class DtaJournal : public DtaWindow {
  Q_OBJECT
 public:
  explicit DtaJournal(QWidget* owner);
  ~DtaJournal() override;

  using Exporter = std::function<void(QWidget* window, grid::DataBrowser* grid)>;
  static void setExporter(Exporter exporter);

  db::DbServer* server() const { return m_server; }
  // ALLGBROWSER: the grid, read by the spreadsheet export.
  grid::DataBrowser* allgBrowser() const { return m_browser; }
  QString selektion() const;
  QString sortierung() const;

  Q_INVOKABLE void pshSortier();
  Q_INVOKABLE void pshSumme();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshExcel();
  Q_INVOKABLE void pshHilfe();
  Q_INVOKABLE void pshClose();
  void cellDoubleClick(const gui::ControlEvent& event) override;
  // Filters by a column of the current booking, as a double click on it does.
  void filterByColumn(int column);
  void textAnzeige(const QString& text);

  void postInit() override;

 private:
  QWidget* button(const char* name) const;

  QWidget* m_owner;
  db::DbServer* m_server = nullptr;
  grid::DataBrowser* m_browser;
};

}  // namespace vz
