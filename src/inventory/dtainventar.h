#pragma once

#include <QPointer>
#include <cstdint>

#include "platform/gui/datawindow.h"

namespace vz::grid {
class DataBrowser;
}
namespace vz::gui {
class TabControl;
}

namespace vz::inventory {

class DtaInventar;
class MenData2;

// The list page: one grid over the window's table server.
class TabControl1_Tabelle : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit TabControl1_Tabelle(QWidget* owner);
  void use(db::DbServer* server, const QStringList& fields);
  grid::DataBrowser* invBrowser() const { return m_browser; }
  void cellDoubleClick(const gui::ControlEvent& event) override;

 private:
  grid::DataBrowser* m_browser;
};

// The form page: the thirteen fields of the current item on the window's table server. What the
// user types stays in the fields until the item is saved.
class TabControl1_Formular : public gui::DataWindow {
  Q_OBJECT
 public:
  explicit TabControl1_Formular(QWidget* owner);

  void editModus(bool on);
  void numerisch();
  void setCEscape(bool visible);
  // The texts as the fields show them.
  QString archNr() const;
  QString fach() const;
  QString preis() const;
  QString datum1() const;
  QString datum2() const;
  QString menge() const;

  Q_INVOKABLE void pshEscape();
  // The pickers: the window fills the item being edited.
  Q_INVOKABLE void pshRaum();
  Q_INVOKABLE void pshArt();
  Q_INVOKABLE void pshLieferant();
  void editChange(const gui::ControlEvent& event) override;
  void editFocusChange(const gui::ControlEvent& event) override;

 private:
  DtaInventar* inventar() const;
  void preisGeaendert(const gui::ControlEvent& event);
  QString textOf(QStringView name) const;
};

// The inventory window: list page and form page on one table server of "Inventar.DBF", the
// browse and edit states, new items with their archive numbers, sort, filter and delete.
class DtaInventar : public gui::DataWindow {
  Q_OBJECT
 public:
  explicit DtaInventar(QWidget* owner);

  bool bearbeitung() const { return m_bearbeitung; }
  // The record of the item being edited, 0 in browse mode.
  std::uint32_t editRecno() const { return m_editRecno; }
  db::DbServer* inventar() const { return m_server; }
  grid::DataBrowser* allgBrowser() const;
  TabControl1_Formular* formular() const { return m_formular; }
  TabControl1_Tabelle* tabelle() const { return m_tabelle; }
  gui::TabControl* tabs() const { return m_tabs; }
  MenData2* menu2() const { return m_menu; }

  void arbeitsModus();
  void escape2();
  // Shows the items again as the file holds them (after a rename in the definitions windows).
  void reread();
  void doubleClick(int column);
  // The list's filter in the user's words ("nur Standort Aula"); empty when it shows every item.
  const QString& filterAnzeige() const { return m_filterAnzeige; }

  Q_INVOKABLE void pshNeu();
  Q_INVOKABLE void pshEdit();
  Q_INVOKABLE void pshClose();
  Q_INVOKABLE void pshHilfe();
  Q_INVOKABLE void pshSortier();
  Q_INVOKABLE void pshFilter();
  Q_INVOKABLE void pshKill();
  Q_INVOKABLE void pshDrucken();
  Q_INVOKABLE void pshExcel();
  Q_INVOKABLE void pshDefinition();
  Q_INVOKABLE void pshSuchen();
  Q_INVOKABLE void pshRaum();
  Q_INVOKABLE void pshArt();
  Q_INVOKABLE void pshLieferant();
  // The menu's moves.
  Q_INVOKABLE bool goTop();
  Q_INVOKABLE bool skipPrevious();
  Q_INVOKABLE bool skipNext();
  Q_INVOKABLE bool goBottom();

  void postInit() override;
  bool queryClose() override;
  void tabSelectionChanging(const gui::ControlEvent& event) override;
  void tabSelect(const gui::ControlEvent& event) override;

 private:
  void enableButton(const char* name, bool on);
  void pick(QStringView field, const QString& text);
  void setButtonCaption(const char* name, const QString& caption);
  void beginEdit();
  void save(int length);
  void endEdit();
  void killRetired();
  void refreshGrid();

  QPointer<db::DbServer> m_server;
  gui::TabControl* m_tabs = nullptr;
  TabControl1_Tabelle* m_tabelle = nullptr;
  TabControl1_Formular* m_formular = nullptr;
  MenData2* m_menu = nullptr;
  bool m_bearbeitung = false;
  bool m_neu = false;  // the item in edit was appended by "&Neu"
  bool m_reselecting = false;
  std::uint32_t m_editRecno = 0;
  QString m_savedCaption;
  QString m_filterAnzeige;
};

// Every open inventory window shows the items again as the file holds them.
void rereadInventoryWindows();

}  // namespace vz::inventory
