/*
 * The start's main window. The constructor takes the caption from the global QXTITEL, turns on the
 * status bar and its clock, and colours the MDI background. expose paints the product name from
 * QXPRGNAME and a subtitle into the empty area. queryClose asks before quitting and logs the
 * workstation off.
 */
#include "app/startshell.h"

#include <QMdiArea>
#include <QPainter>

#include "core/globalstore.h"
#include "platform/gui/textbox.h"
#include "users/dlgpwneu.h"
#include "users/logtable.h"
#include "users/workstation.h"

namespace vz {

StartShell::StartShell(QWidget* parent) : ShellWindow(parent) {
  setCaption(getGlobal(Symbol(QStringLiteral("QXTITEL"))).toString());
  enableStatusBar();
  displayTime();
  mdiArea()->setBackground(QColor(58, 96, 138));
  resize(1024, 720);
}

void StartShell::expose(QPainter& painter, const QRect&) {
  const QRect area = mdiArea()->viewport()->rect();
  QFont name = font();
  name.setPointSize(40);
  name.setBold(true);
  painter.setFont(name);
  // White at alpha 70 of 255, so the name shows faintly on the background.
  painter.setPen(QColor(255, 255, 255, 70));
  // The name ends just below the middle: the bottom edge lies 10 px under half the height, e.g.
  // 700 px high gives a bottom at 360, and the text is aligned to that edge.
  const QRect top = area.adjusted(0, 0, 0, -area.height() / 2 + 10);
  painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, getGlobal(Symbol(QStringLiteral("QXPRGNAME"))).toString());
  QFont line = font();
  line.setPointSize(14);
  painter.setFont(line);
  painter.setPen(QColor(255, 255, 255, 110));
  // The subtitle starts 18 px below the middle, at 368 for an area 700 px high.
  painter.drawText(area.adjusted(0, area.height() / 2 + 18, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Etat- und Inventarverwaltung in der Schule"));
}

void StartShell::neuPasswort() { neuPasswortCommand(this); }

bool StartShell::queryClose() {
  gui::TextBox box(getGlobal(Symbol(QStringLiteral("QXPRGNAME"))).toString(),
                   QStringLiteral("Programm wirklich beenden?"), MsgButtons::YesNo, MsgIcon::Question);
  // No is the default, so pressing Enter does not quit.
  box.setDefault(MsgAnswer::No);
  // Any answer other than Yes keeps the window open.
  if (box.show() != MsgAnswer::Yes) return false;
  // The menu goes first, then logAus and abmeldung run, and closeChildren decides last whether the
  // close goes on; the log-off has already happened by the time it answers.
  setMenu(nullptr);
  logAus();
  abmeldung();
  return closeChildren();
}

}  // namespace vz
