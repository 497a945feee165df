#pragma once

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <optional>
#include <vector>

#include "app/guistart.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "core/myapp.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"
#include "platform/base/uiservice.h"
#include "platform/desk/volumes.h"
#include "platform/gui/guitest.h"
#include "shell/dlghinweis.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"

namespace vz::test {

// The school's account of the head's office, as its key is stored.
inline const QString kSchulleitung = QStringLiteral("0200.5200       Schulleit. ");

// What a user types into a field of the dialog.
inline void typeInto(gui::DialogWindow& d, const char* name, const QString& text) {
  dynamic_cast<QLineEdit*>(d.control(QString::fromLatin1(name))->asWidget())->setText(text);
}

// How a start's dialogs are answered; the defaults are the school's road: the first password
// "Schule1", the log-on as "Anna" with it.
struct StartAnswers {
  std::optional<QString> firstPassword = QStringLiteral("Schule1");  // none: that dialog cancelled
  // How the first password is confirmed (its OK when empty).
  std::function<void(gui::DialogWindow&)> confirmFirst;
  QStringList passwords = {QStringLiteral("Schule1")};  // typed at the log-on in turn; none: cancelled
  // How the text goes into a field (typeInto when empty).
  std::function<void(gui::DialogWindow&, const char* field, const QString& text)> type;
  QStringList* shown = nullptr;  // where each dialog answered is noted by its name
};

// The answers of a start's road, given inside the dialog's loop: the notice read, the first
// password set, the log-on, the backup target as offered. False for any other dialog.
inline bool answerStartDialog(gui::DialogWindow& d, const StartAnswers& a = {}) {
  const auto type = [&](const char* field, const QString& text) {
    if (a.type)
      a.type(d, field, text);
    else
      typeInto(d, field, text);
  };
  const auto note = [&](const QString& name) {
    if (a.shown) *a.shown << name;
  };
  if (auto* notice = dynamic_cast<DlgHinweis*>(&d)) {
    note(QStringLiteral("Hinweis"));
    notice->pshOk();
  } else if (auto* first = dynamic_cast<DlgPwNeu*>(&d)) {
    note(QStringLiteral("PasswortNeu"));
    if (!a.firstPassword) {
      first->pshCancel();
      return true;
    }
    type("SLEPWNEU", *a.firstPassword);
    type("SLEPWNEU2", *a.firstPassword);
    if (a.confirmFirst)
      a.confirmFirst(d);
    else
      first->pshOk();
  } else if (auto* login = dynamic_cast<DlgPasswort*>(&d)) {
    note(QStringLiteral("Login ") + login->caption());
    if (a.passwords.isEmpty()) {
      login->pshCancel();
      return true;
    }
    type("SLEBENUTZER", QStringLiteral("Anna"));
    for (qsizetype i = 0; i < a.passwords.size(); ++i) {
      if (i > 0 && !login->isVisible()) break;
      type("SLEPASSWORT", a.passwords[i]);
      login->pshOk();
    }
  } else if (auto* target = dynamic_cast<DlgKopierziel*>(&d)) {
    note(QStringLiteral("Kopierziel ") + target->zielDisk());
    target->pshOk();
  } else {
    return false;
  }
  return true;
}

// The start's questions answered by their text: Yes to the empty tables and to quitting, No to
// the backup offered at quitting, Yes to any question that holds one of `alsoYes`.
inline void answerStartQuestions(ScriptedUiService& ui, const QStringList& alsoYes = {}) {
  ui.onMessage = [&ui, alsoYes](const MessageRequest& m) {
    for (const QString& yes : QStringList{QStringLiteral("Sollen leere Tabellen angelegt werden?"),
                                          QStringLiteral("Programm wirklich beenden?")} +
                                  alsoYes)
      if (m.text.contains(yes)) ui.answer(MsgAnswer::Yes);
    if (m.text.startsWith(QStringLiteral("Wollen Sie eine Sicherheitskopie anlegen?"))) ui.answer(MsgAnswer::No);
  };
}

// The one drive: a stick E at `folder`. Returns the drives before, to be put back.
inline std::function<std::vector<desk::Volume>()> stickAsDriveE(const QString& folder) {
  return desk::setVolumeProvider([folder] {
    return std::vector<desk::Volume>{
        {QLatin1Char('E'), folder, QStringLiteral("STICK"), desk::DriveType::Removable, QStringLiteral("E")}};
  });
}

// The program's window of that class, the first in the main window; null when none is open.
template <class T>
T* childWindow(GuiStart& gui) {
  for (QMdiSubWindow* s : gui.shell()->mdiArea()->subWindowList())
    if (auto* w = dynamic_cast<T*>(s->widget())) return w;
  return nullptr;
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

// One real start of the program with `args`: every dialog goes to `answer`, and the main loop
// runs `inLoop` once and ends; `hooks`, when given, may change the start's hooks first.
inline StartEnd startProgram(const std::function<void(GuiStart&)>& inLoop,
                             const std::function<int(gui::DialogWindow&)>& answer, const QStringList& args = {},
                             const std::function<void(StartHooks&)>& hooks = {}) {
  GuiStart gui;
  gui.setSplashTimes(0, 3000);
  gui.setMainLoop([&] {
    inLoop(gui);
    return 0;
  });
  StartHooks h = gui.hooks();
  if (hooks) hooks(h);
  const gui::DialogRunnerGuard runner(answer);
  MyApp app(QStringList{QStringLiteral("vuzire")} + args, h);
  return app.start();
}

}  // namespace vz::test
