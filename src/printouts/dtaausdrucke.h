#pragma once

#include "platform/gui/dialogwindow.h"
#include "platform/gui/formwindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}
namespace gui {
class HelpDisplay;
class RadioButtonGroup;
}  // namespace gui
class SleStandard;

// A new own printout: description, report file name without extension, and the table it reads.
class DlgNeuAusdruck : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgNeuAusdruck(QWidget* owner);

  QString beschreibung() const;
  QString datei() const;
  // "Etat1", "Etat2", "Etat3" or "Inventar".
  QString daten() const;
  SleStandard* beschreibField() const { return m_beschreib; }
  SleStandard* dateiField() const { return m_datei; }
  gui::RadioButtonGroup* group() const { return m_group; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();
  // The report file through the file chooser, started in the report directory.
  Q_INVOKABLE void pshPfad();

 private:
  SleStandard* m_beschreib;
  SleStandard* m_datei;
  gui::RadioButtonGroup* m_group;
  gui::HelpDisplay* m_help;
};

// The own printout definitions (Ausdruck_s.dbf): list, add, delete, print. The main window's
// opener binds the grid to the table; the window takes the table over.
class DtaAusdrucke : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit DtaAusdrucke(QWidget* owner);

  grid::DataBrowser* ausdruckeBrowser() const { return m_browser; }
  db::DbServer* server() const;
  void use(db::DbServer* server, const QStringList& fields);

  void goTop();
  void goBottom();
  void skipPrevious();
  void skipNext();

  Q_INVOKABLE void pshNeu();
  Q_INVOKABLE void pshKill();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshClose();
  Q_INVOKABLE void pshHilfe();
  void postInit() override;
  bool dispatch(QEvent* event) override;

 private:
  grid::DataBrowser* m_browser;
  gui::HelpDisplay* m_help;
};

}  // namespace vz
