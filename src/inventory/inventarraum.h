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
class ListBox;
class RadioButtonGroup;
}  // namespace vz::gui

namespace vz::inventory {

// The rooms ("Inventar: Standortdefinitionen", INV_RAUM.DBF, items' ORT) and the kinds
// ("Inventar: Artdefinitionen", INV_ART.DBF, items' ART): a grid of names, new names, a new name
// for a name and its items, deletion and the printout. Rooms: "Schließen" and Escape refill the
// defined-rooms list.
class InventarNamen : public DtaWindow {
  Q_OBJECT
 public:
  enum class Kind { Raum, Art };
  InventarNamen(QWidget* owner, Kind kind);

  Kind kind() const { return m_kind; }
  db::DbServer* server() const { return m_server; }
  grid::DataBrowser* browser() const { return m_browser; }

  Q_INVOKABLE void pshNeu();
  Q_INVOKABLE void pshAendern();
  Q_INVOKABLE void pshKill();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshHilfe();
  Q_INVOKABLE void pshClose();

 private:
  QString field() const;
  QWidget* m_owner;
  Kind m_kind;
  QPointer<db::DbServer> m_server;
  grid::DataBrowser* m_browser;
  gui::HelpDisplay* m_help;
};

class InventarRaum : public InventarNamen {
  Q_OBJECT
 public:
  explicit InventarRaum(QWidget* owner) : InventarNamen(owner, Kind::Raum) {}
};

class InventarArt : public InventarNamen {
  Q_OBJECT
 public:
  explicit InventarArt(QWidget* owner) : InventarNamen(owner, Kind::Art) {}
};

// A new room (mode 1) or kind (mode 2): not blank, no existing name (compared trimmed, case
// counts). Ends with 1 on OK, 2 on "Abbruch".
class DlgRaumNeu : public DlgWindow {
  Q_OBJECT
 public:
  DlgRaumNeu(QWidget* owner, int mode);
  QString neuerRaum() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  QStringList m_names;
};

// A room's or kind's new name: not blank, at most 20 characters like the fields it goes to.
class DlgRaumAendern : public DlgWindow {
  Q_OBJECT
 public:
  DlgRaumAendern(QWidget* owner, const QString& name);
  QString raum() const;

  Q_INVOKABLE void pshOk();
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();

 private:
  gui::HelpDisplay* m_help;
};

// "Inventar: Definitionen": subjects "1", rooms "2" or kinds "3" ("1" preset).
class DlgDefWahl : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgDefWahl(QWidget* owner);
  QString auswahl() const;
  gui::RadioButtonGroup* group() const { return m_group; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  gui::RadioButtonGroup* m_group;
};

// Opens the definitions window the user picks; nullptr when he cancelled.
QWidget* openDefinitionen(QWidget* owner);

}  // namespace vz::inventory
