#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>

namespace vz::db {
class DbServer;
}

namespace vz {

// A button that opens a dialog or changes data is off while it works and keeps no default frame.
class ButtonAtWork {
 public:
  explicit ButtonAtWork(QWidget* button) : m_button(qobject_cast<QPushButton*>(button)) {
    if (m_button) m_button->setEnabled(false);
  }
  ~ButtonAtWork() {
    if (!m_button) return;
    m_button->setDefault(false);
    m_button->setEnabled(true);
  }
  ButtonAtWork(const ButtonAtWork&) = delete;
  ButtonAtWork& operator=(const ButtonAtWork&) = delete;

 private:
  QPointer<QPushButton> m_button;
};

// The bookings (ETAT2.DBF) of the data directory opened shared, deleted records hidden, with their
// index in the order DATUM; a stop box says so when the table cannot be opened (then the server
// returned is not used).
db::DbServer* openBookingsTable(QObject* parent);

}  // namespace vz
