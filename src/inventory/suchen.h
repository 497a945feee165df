#pragma once

#include <cstdint>
#include <functional>

#include "controls/dlgwindow.h"

namespace vz::db {
class DbServer;
}
namespace vz::gui {
class HelpDisplay;
class RadioButtonGroup;
}  // namespace vz::gui

namespace vz::inventory {

// What to search for: "1" keyword in the title (preset), "2" subject, "3" number.
class DlgSuchWahl : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgSuchWahl(QWidget* owner);
  QString suchWahl() const;
  gui::RadioButtonGroup* group() const { return m_group; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }

 private:
  gui::RadioButtonGroup* m_group;
};

// "Suchen": the keyword, as typed.
class DlgInvSuchen : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgInvSuchen(QWidget* owner);
  QString suchString() const;

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  Q_INVOKABLE void pshHilfe();

 private:
  gui::HelpDisplay* m_help;
};

// A one-line text question: the caller sets caption and prompt (anzeigeText).
class DlgText : public DlgWindow {
  Q_OBJECT
 public:
  explicit DlgText(QWidget* owner);
  void setAnzeigeText(const QString& text);
  QString cText() const;
  void setCText(const QString& text);

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
};

// From the server's position on, the first item of the view whose TITEL contains `text`
// (case-sensitive): its record number, or 0 at the end of the view. `step` returns false to stop
// (then 0 as well); the server stands on the hit or past the end.
std::uint32_t titelSuche(db::DbServer& server, const QString& text, const std::function<bool()>& step = {});

// The window's search button: asks what and for what, then searches its table server. A hit is
// shown through `showField` with the field that matched, before the user is asked about it.
void inventarSuchen(QWidget* owner, db::DbServer& server, const std::function<void(const QString&)>& showField = {});

}  // namespace vz::inventory
