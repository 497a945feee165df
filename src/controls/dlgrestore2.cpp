#include "controls/dlgrestore2.h"

#include "data/fixedfiles.h"
#include "data/maintenanceui.h"

namespace vz {

QStringList DlgRestore2::getFixedFiles() { return dlgRestore2Lines(); }

DlgRestore2::DlgRestore2(QWidget* owner, const QStringList& lines) : gui::DialogWindow(owner, u"dlgRestore2_vo", true) {
  m_listBox1 = control<gui::ListBox>(u"LISTBOX1");
  m_pshOk = control<gui::PushButton>(u"PSHOK");
  for (const QString& line : lines) m_listBox1->addItem(line);
  setCaption(QString::fromUtf8(kAdjustedTablesCaption));
}

QStringList DlgRestore2::lines() const {
  QStringList out;
  for (int i = 0; i < m_listBox1->itemCount(); ++i) out << m_listBox1->itemText(i);
  return out;
}

}  // namespace vz
