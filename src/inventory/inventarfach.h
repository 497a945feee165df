#pragma once

#include <QPointer>

#include "controls/dlgwindow.h"
#include "controls/dtawindow.h"

namespace vz::db {
class DbServer;
}
namespace vz::grid {
class DataBrowser;
}
namespace vz::gui {
class HelpDisplay;
}

namespace vz::inventory {

// The subject definitions "Inventar: Fächerdefinitionen": the subjects of INV_FACH.DBF in a grid;
// new subjects, a new code and name (for the subject's items too), deletion of a subject no item
// carries, the printout and the archive-number length of every subject. "Schließen" and Escape
// refill the defined-subjects list.
class InventarFach : public DtaWindow {
  Q_OBJECT
 public:
  explicit InventarFach(QWidget* owner);

  db::DbServer* server() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }
  // The width of the name column: the grid's data area less the other columns, at least 10.
  void columnWidthAuto(const QString& field);
  void postInit() override;

  Q_INVOKABLE void pshNeu();
  Q_INVOKABLE void pshAendern();
  Q_INVOKABLE void pshNummer();
  Q_INVOKABLE void pshKill();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshHilfe();
  Q_INVOKABLE void pshClose();

 private:
  QWidget* m_owner;
  QPointer<db::DbServer> m_server;
  grid::DataBrowser* m_browser;
  gui::HelpDisplay* m_help;
};

// "Festlegung der Nummernlänge": the current length and the new one (1 to 20).
class DlgNummerNeu : public DlgWindow {
  Q_OBJECT
 public:
  DlgNummerNeu(QWidget* owner, db::DbServer* subjects);
  // The new length; 0 for an empty field.
  int laenge() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();

 private:
  gui::HelpDisplay* m_help;
};

// "Inventar: Fach ändern": the old code and name, the new ones.
class DlgFachAendern : public DlgWindow {
  Q_OBJECT
 public:
  DlgFachAendern(QWidget* owner, const QString& fach, const QString& bez);
  QString fachNeu() const;
  QString fachAlt() const;
  QString bezNeu() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();

 private:
  gui::HelpDisplay* m_help;
};

// "Neue Fachdefinition": a code no subject has and a name, neither blank.
class DlgFachNeu : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgFachNeu(QWidget* owner);
  QString fach() const;
  QString bez() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  QStringList m_codes;
};

}  // namespace vz::inventory
