/*
 * Shows the change history. postInit puts the file's text into the MLTEXT control in black on
 * white, and printing splits that control's current text at newlines into the lines of the report.
 */
#include "shell/dlgshowpatches.h"

#include <QFile>
#include <QFileInfo>

#include "core/calltrace.h"
#include "core/messageboxes.h"
#include "core/programfacts.h"
#include "shell/rptbittelesen.h"
#include "platform/base/codepage.h"
#include "platform/base/pathresolver.h"
#include "platform/gui/control.h"
#include "platform/base/syserror.h"

namespace vz {

DlgShowPatches::DlgShowPatches(QWidget* owner) : DialogWindow(owner, u"dlgShowPatches_vo") {}

void DlgShowPatches::pshPrint() {
  gui::Control* text = control(u"MLTEXT");
  // Without the control, an empty list of lines is printed.
  const QStringList lines = text ? text->text().split(QLatin1Char('\n')) : QStringList();
  RptBitteLesen(this, false, lines, QStringLiteral("BitteLesen-Datei"));
}

QString DlgShowPatches::changeHistoryText() {
  VZ_TRACE();
  const QString path = resolvePath(globalText("CUPDATEPFAD") + QStringLiteral("BitteLesen.txt"));
  const QFileInfo info(path);
  // If the file is missing, a notice is shown in place of the text.
  if (!info.isFile()) return QStringLiteral("BitteLesen.txt nicht gefunden!");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    utlMessageAlert(systemErrorText(file), QStringLiteral("Fehler"));
    // For a file that cannot be opened, the user sees the system error, and the text area gets as
    // many spaces as the file has bytes.
    return QString(info.size(), QLatin1Char(' '));
  }
  // The bytes are decoded from the ANSI code page, then Windows line breaks become newlines, so
  // the split in pshPrint gives one entry per line.
  QString text = fromAnsi(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

void DlgShowPatches::postInit() {
  if (gui::Control* text = control(u"MLTEXT")) {
    text->setText(changeHistoryText());
    text->setBackground(Qt::white);
    text->setTextColor(Qt::black);
  }
}

}  // namespace vz
