/*
 * Passes READONLY through to the owner and switches window-level modality by hand: setModal(true)
 * disables the enabled siblings of the frame (or of this window when it has no frame) and
 * remembers them, and setModal(false) enables just those again.
 */
#include "controls/dtawindow.h"

#include <QApplication>
#include <QMdiSubWindow>

#include "controls/ownerproperty.h"

namespace vz {

bool DtaWindow::readOnly() const {
  if (const auto v = ownerProperty(owner(), u"READONLY")) return v->toBool();
  qWarning("the owner of %s has no READONLY property", qPrintable(objectName()));
  return false;
}

void DtaWindow::setReadOnly(bool on) {
  if (!setOwnerProperty(owner(), u"READONLY", on))
    qWarning("the owner of %s has no READONLY property", qPrintable(objectName()));
}

QWidget* DtaWindow::levelWidget() const {
  if (frame()) return frame();
  return const_cast<DtaWindow*>(this);
}

DtaWindow& DtaWindow::setModal(bool modal) {
  QWidget* self = levelWidget();
  if (modal) {
    QList<QWidget*> siblings;
    // A top-level window stands among all top-level windows; an MDI child stands only among the
    // other child widgets of its parent.
    if (self->isWindow()) {
      siblings = QApplication::topLevelWidgets();
    } else if (QWidget* parent = self->parentWidget()) {
      for (QObject* o : parent->children())
        if (o->isWidgetType()) siblings << static_cast<QWidget*>(o);
    }
    for (QWidget* w : std::as_const(siblings)) {
      if (w == self || !w->isEnabled()) continue;
      // Hidden and popup top-level windows are left alone, and a second true call skips whatever
      // is already disabled.
      if (self->isWindow() && (!w->isVisible() || w->windowType() == Qt::Popup)) continue;
      w->setEnabled(false);
      m_disabledByModal << w;
    }
  } else {
    // Only what the modal switch disabled: a window disabled for another reason stays disabled.
    for (const QPointer<QWidget>& w : std::as_const(m_disabledByModal))
      if (w) w->setEnabled(true);
    m_disabledByModal.clear();
  }
  self->setEnabled(true);
  return *this;
}

}  // namespace vz
