/*
 * Stands in for formatting a drive: it shows a notice, looks for gnome-disks or partitionmanager
 * on the search path and offers to start the one found, then records kCannotFormat, so show() and
 * success() report failure.
 */
#include "util/utlformatdialog.h"

#include <QStandardPaths>

#include "platform/base/uiservice.h"
#include "platform/desk/shellopen.h"

namespace vz {

UtlFormatDialog::UtlFormatDialog(QWidget* owner, const QString& d) : drive(d), m_owner(owner) {}

bool UtlFormatDialog::success() const {
  // kError, kCancelled, kCannotFormat and any code with a non-zero high word count as failure; 0,
  // the start value, counts as success.
  return m_lastReturnCode != kError && m_lastReturnCode != kCancelled && m_lastReturnCode != kCannotFormat &&
         (m_lastReturnCode >> 16) == 0;
}

QString UtlFormatDialog::diskTool() {
  // Tries the names in this order and returns the first one found.
  for (const char* name : {"gnome-disks", "partitionmanager"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return path;
  }
  return {};
}

bool UtlFormatDialog::show() {
  const QString letter = drive.left(1).toUpper();
  // An empty drive returns before any message and leaves lastReturnCode unchanged.
  if (letter.isEmpty()) return false;
  const QString tool = diskTool();
  MessageRequest r;
  r.caption = QStringLiteral("Datenträger formatieren");
  const QString notice =
      QStringLiteral("Dieses Programm formatiert unter Linux keine Datenträger (Laufwerk %1:).").arg(letter);
  if (tool.isEmpty()) {
    r.icon = MsgIcon::Information;
    r.text = notice + QStringLiteral(
                          "\r\n\r\nBitte formatieren Sie den Datenträger mit der Datenträgerverwaltung "
                          "Ihres Systems.");
    UiService::instance().message(r);
  } else {
    r.icon = MsgIcon::Question;
    r.buttons = MsgButtons::YesNo;
    r.text = notice + QStringLiteral("\r\n\r\nSoll die Datenträgerverwaltung des Systems geöffnet werden?");
    if (UiService::instance().message(r) == MsgAnswer::Yes) desk::startProgram(tool);
  }
  // Recorded whatever the user answered, so show() returns false every time it gets this far.
  m_lastReturnCode = kCannotFormat;
  return success();
}

}  // namespace vz
