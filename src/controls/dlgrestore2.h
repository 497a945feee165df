#pragma once

#include <QStringList>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

// The list of the tables the last check adjusted, one line each ("ETAT1: Struktur angepasst"),
// sorted; modal, closed with "&Ok". Its template is dlgRestore2_vo (link vz_resources).
class DlgRestore2 : public gui::DialogWindow {
  Q_OBJECT
 public:
  // The lines of the list under FIXEDFILES.
  static QStringList getFixedFiles();

  explicit DlgRestore2(QWidget* owner, const QStringList& lines = getFixedFiles());

  QStringList lines() const;

  Q_INVOKABLE void pshOk() { endDialog(1); }

 protected:
  void fitToLines(const QStringList& lines);
  gui::ListBox* m_listBox1;
  gui::PushButton* m_pshOk;
};

}  // namespace vz
