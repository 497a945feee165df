#pragma once

#include <QLineEdit>
#include <functional>

#include "app/guistart.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "core/myapp.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/guitest.h"
#include "shell/dlghinweis.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"

namespace vz::test {

// What a user types into a field of the dialog.
inline void typeInto(gui::DialogWindow& d, const char* name, const QString& text) {
  dynamic_cast<QLineEdit*>(d.control(QString::fromLatin1(name))->asWidget())->setText(text);
}

// The answers of a start's road, given inside the dialog's loop: the notice read, the first
// password "Schule1" set, the log-on as "Anna", the backup target as offered. False for any other
// dialog.
inline bool answerStartDialog(gui::DialogWindow& d) {
  if (auto* notice = dynamic_cast<DlgHinweis*>(&d)) {
    notice->pshOk();
  } else if (auto* first = dynamic_cast<DlgPwNeu*>(&d)) {
    typeInto(d, "SLEPWNEU", QStringLiteral("Schule1"));
    typeInto(d, "SLEPWNEU2", QStringLiteral("Schule1"));
    first->pshOk();
  } else if (auto* login = dynamic_cast<DlgPasswort*>(&d)) {
    typeInto(d, "SLEBENUTZER", QStringLiteral("Anna"));
    typeInto(d, "SLEPASSWORT", QStringLiteral("Schule1"));
    login->pshOk();
  } else if (auto* target = dynamic_cast<DlgKopierziel*>(&d)) {
    target->pshOk();
  } else {
    return false;
  }
  return true;
}

// The restore dialog with the drive of that letter and the radio button of that name chosen, then OK.
inline void restoreFrom(DlgRestore& restore, const char* letter, const QString& radio) {
  auto* combo = restore.control<gui::ComboBox>(u"CMBDRIVES");
  for (int i = 0; i < combo->itemCount(); ++i)
    if (combo->itemValue(i).toString() == QLatin1String(letter)) combo->selectItem(i);
  gui::ControlEvent e;
  e.control = combo;
  restore.listBoxSelect(e);
  restore.control<gui::RadioButton>(radio)->setChecked(true);
  restore.pshOk();
}

// One real start of the program: every dialog goes to `answer`, and the main loop runs `inLoop`
// once and ends.
inline StartEnd startProgram(const std::function<void(GuiStart&)>& inLoop,
                             const std::function<int(gui::DialogWindow&)>& answer) {
  GuiStart gui;
  gui.setSplashTimes(0, 3000);
  gui.setMainLoop([&] {
    inLoop(gui);
    return 0;
  });
  const gui::DialogRunnerGuard runner(answer);
  MyApp app({QStringLiteral("vuzire")}, gui.hooks());
  return app.start();
}

}  // namespace vz::test
