#pragma once

#include <QList>
#include <QPointer>

#include "platform/gui/datawindow.h"

namespace vz {

// The base of the master-data windows bound to a table server (the subject, room and kind
// windows, the own-printouts window, the free table browser): a DataWindow, so controls named
// after fields show and write the record of the server given to use(). It keeps no read-only
// state of its own: READONLY is its owner's.
class DtaWindow : public gui::DataWindow {
  Q_OBJECT
  Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
 public:
  explicit DtaWindow(QWidget* owner, QStringView templateName = {}) : gui::DataWindow(owner, templateName) {}

  // The owner's READONLY; false (with a warning in the log) when the owner has none.
  bool readOnly() const;
  void setReadOnly(bool on);

  // True leaves this window the only enabled one among its siblings (for an MDI child: the
  // other MDI children); false enables again exactly the windows that the true call disabled.
  DtaWindow& setModal(bool modal = true);

 private:
  QWidget* levelWidget() const;
  QList<QPointer<QWidget>> m_disabledByModal;
};

}  // namespace vz
