#pragma once

#include "platform/db/dbserver.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/fieldbinding.h"
#include "platform/gui/formwindow.h"

namespace vz::gui {

// A window bound to a table server: controls named after fields show the current record, a
// changed control is written back when the user leaves it (under the record lock), navigation
// and the server's notifications show the new record. The server is not owned.
class DataWindow : public FormWindow {
  Q_OBJECT
 public:
  explicit DataWindow(QWidget* owner, QStringView templateName = {});

  // Call after the window's own control classes are in place.
  void use(db::DbServer* server);
  db::DbServer* server() const { return m_binding.server(); }
  FieldBinding& binding() { return m_binding; }

  // Navigation writes pending changes first; false when they could not be written.
  bool skipNext();
  bool skipPrevious();
  bool goTop();
  bool goBottom();
  void scatter() { m_binding.scatter(); }
  bool gather() { return m_binding.gather(); }

 protected:
  // The record is locked by someone else: by default a box "Eintrag im Moment nicht möglich!".
  virtual void lockFailed();
  // Pending changes are written before the window asks queryClose(); when they cannot be, the
  // user decides whether to close and lose them.
  void closeEvent(QCloseEvent* e) override;

 private:
  FieldBinding m_binding;
};

// The dialog twin: a modal (or modeless) dialog bound to a table server. Changes are written
// only when it ends with 1 (OK); ending with 2 leaves the record as it was.
class DataDialog : public DialogWindow {
  Q_OBJECT
 public:
  DataDialog(QWidget* owner, QStringView templateName, bool modal = true);

  void use(db::DbServer* server);
  db::DbServer* server() const { return m_binding.server(); }
  FieldBinding& binding() { return m_binding; }
  void scatter() { m_binding.scatter(); }
  bool gather() { return m_binding.gather(); }

  // Ending with 1 writes the changes first and stays open when they cannot be written.
  void done(int result) override;

 protected:
  virtual void lockFailed();

 private:
  FieldBinding m_binding;
};

}  // namespace vz::gui
