#pragma once

#include "controls/dlgwindow.h"

namespace vz::gui {
class ListBox;
}

namespace vz::inventory {

// "Art wählen": the kinds of INV_ART.DBF (20 characters with their blanks). A click on a line or
// OK ends it with 1; the frame and Escape with 2. art() is the chosen line, empty without one.
class CmbArt : public DlgWindow {
  Q_OBJECT
 public:
  explicit CmbArt(QWidget* owner, const QString& preset = {});
  QString art() const;
  gui::ListBox* list() const { return m_list; }
  // The kinds, in the index order of INV_ART.
  static QStringList getArt();

  Q_INVOKABLE void pshOk() { endDialog(1); }
  void listBoxSelect(const gui::ControlEvent& event) override;

 private:
  gui::ListBox* m_list;
};

// "Standort wählen": the defined-rooms list (getDefRaum() fills it first). Like CmbArt.
class CmbRaum : public DlgWindow {
  Q_OBJECT
 public:
  explicit CmbRaum(QWidget* owner, const QString& preset = {});
  QString raum() const;
  gui::ListBox* list() const { return m_list; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  void listBoxSelect(const gui::ControlEvent& event) override;

 private:
  gui::ListBox* m_list;
};

// "Standortwahl": the defined-rooms list, the given room preselected, else the first line; a
// click only selects. OK ends with 1, "&Abbruch", the frame and Escape with 2.
class DlgRaumWahl : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgRaumWahl(QWidget* owner, const QString& preselect = {});
  QString auswahl() const;
  gui::ListBox* list() const { return m_list; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  gui::ListBox* m_list;
};

}  // namespace vz::inventory
