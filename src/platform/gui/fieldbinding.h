#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

#include "platform/db/dbserver.h"

namespace vz::gui {

class Control;
class Window;

// Binds the controls of a window that bear the name of a field (any case) to the current record
// of a table server: scatter() shows the record, gather() writes what the user changed back
// under the record lock. The binding follows the server's notifications: another record, a
// changed field or a new filter shows at once; a control the user is changing keeps its text.
//
// Bound kinds: single- and multi-line edits, check boxes, combo boxes, list boxes, radio button
// groups, fixed texts (shown only).
class FieldBinding : public QObject {
  Q_OBJECT
 public:
  explicit FieldBinding(Window* window, QObject* parent = nullptr);

  void use(db::DbServer* server);
  db::DbServer* server() const { return m_server; }
  QList<Control*> boundControls() const { return m_bound; }

  // Writes on leaving a changed control (a data window) or only when asked (a data dialog).
  void setWriteOnFocusChange(bool on) { m_writeOnFocus = on; }
  // Called when gather() finds the record locked by someone else.
  void setLockFailedHandler(std::function<void()> handler) { m_lockFailed = std::move(handler); }

  void scatter();
  // True when nothing was changed or every change went to the record; false (the changes stay in
  // the controls) when the record lock or a write failed.
  bool gather();
  bool isModified() const;
  // Forgets the user's changes and shows the record again.
  void discard();

 private:
  void bind();
  void markDirty(Control* c);
  // Typed into, or marked modified by the control itself, since the record was shown.
  bool changed(Control* c) const;
  void notified(db::DbServer::Notify kind, quint32 recno);
  bool writeTo(std::uint32_t recno);

  Window* m_window;
  QPointer<db::DbServer> m_server;
  QList<Control*> m_bound;
  QSet<Control*> m_dirty;
  QList<QMetaObject::Connection> m_connections;
  std::function<void()> m_lockFailed;
  std::uint32_t m_recno = 0;  // the record the controls show
  bool m_scattering = false;
  bool m_writeOnFocus = true;
  bool m_writing = false;
};

}  // namespace vz::gui
