/*
 * Drives the inventory definition windows and dialogs through a scripted UI service. Message boxes
 * take answers queued beforehand with ui.answer, one for each message expected, and their texts
 * are recorded. Modal dialogs are handed to a runner callback installed with DialogRunnerGuard;
 * the callback fills controls, presses buttons and returns the dialog's result. The tests cover
 * the subject window's rename and delete, the number length dialog, the new-name and room-rename
 * dialogs, the choice dialog that opens a definition window, the pickers, and optional
 * screenshots.
 */
#include "invtest.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

#include "inventory/definitionen.h"
#include "inventory/inventarfach.h"
#include "inventory/inventarraum.h"
#include "inventory/numbering.h"
#include "inventory/pickers.h"
#include "platform/base/uiservice.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

class DefinitionWindows : public SchoolData {
 protected:
  // Texts of all messages shown so far, in the order they appeared.
  QStringList texts() const {
    QStringList t;
    for (const MessageRequest& m : ui.messages()) t << m.text;
    return t;
  }
  // Unlike on() in the definitions tests, a missing value records a failure and leaves the server
  // at eof.
  void goTo(db::DbServer& s, const char* name, const QString& value) {
    for (s.goTop(); !s.eof(); s.skip(1))
      if (field(s, name) == value) return;
    ADD_FAILURE() << value.toStdString();
  }
  ScriptedUiService ui;
  // Declared after ui, so the service exists before it is installed and is uninstalled before it
  // is destroyed.
  UiServiceGuard guard{&ui};
};

void setText(gui::Window& w, const char* name, const QString& text) {
  w.control(QString::fromLatin1(name))->setText(text);
}

TEST_F(DefinitionWindows, SubjectWindowRenamesThroughItsDialogAndDeletesOnlyUnusedSubjects) {
  InventarFach w(nullptr);
  w.resize(700, 400);
  w.show();
  QApplication::processEvents();
  grid::DataBrowser* grid = w.browser();
  // Columns are numbered from 1, so columns 1 and 4 are the first and the last of the four.
  ASSERT_EQ(grid->columnCount(), 4);
  EXPECT_EQ(grid->column(1).caption, "Fach");
  EXPECT_EQ(grid->column(4).caption, "Nummern-Länge");
  db::DbServer* s = w.server();

  // A blank code keeps the dialog open; the new code goes to the subject and its items.
  goTo(*s, "FACH", "PH   ");
  bool stayedOpen = false;
  {
    // Runs in place of showing the dialog; its return value becomes the dialog's result.
    const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
      auto& dlg = dynamic_cast<DlgFachAendern&>(d);
      EXPECT_EQ(dlg.fachAlt(), "PH   ");
      return runModal(dlg, [&] {
        setText(dlg, "SLEBEZNEU", QStringLiteral("Physik"));
        // No code yet, so the first Ok is refused with the blank-definition message and the dialog
        // stays open.
        dlg.pshOk();
        stayedOpen = dlg.isVisible();
        setText(dlg, "SLEFACHNEU", QStringLiteral("PX"));
        dlg.pshOk();
      });
    });
    // One answer for the refusal and one for the closing confirmation.
    ui.answer(MsgAnswer::Ok);
    ui.answer(MsgAnswer::Ok);
    w.pshAendern();
  }
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(texts(), (QStringList{"Leerdefinition nicht möglich!", "Änderungen wurden durchgeführt!"}));
  EXPECT_EQ(field(*s, "FACH"), "PX   ");
  EXPECT_TRUE(subjectInUse("PX   "));
  ui.clear();

  // In use: refused. ETH had no items when the window opened, but has one now: refused too.
  auto inv = open("INVENTAR.DBF");
  ASSERT_TRUE(inv->append());
  EXPECT_TRUE(inv->fieldPut(QStringLiteral("FACH"), QStringLiteral("ETH")));
  EXPECT_TRUE(inv->commit());
  inv->unlock();
  for (const char* fach : {"PX   ", "ETH  "}) {
    goTo(*s, "FACH", QString::fromLatin1(fach));
    // One Ok for each refusal message; texts().value(1) below is the refusal for ETH.
    ui.answer(MsgAnswer::Ok);
    w.pshKill();
    EXPECT_FALSE(s->deleted());
  }
  EXPECT_EQ(texts().value(1), "Löschen nicht möglich, da unter diesem\r\nFach bereits Inventar eingeben ist!");
  ui.clear();
  // Unused: asked with the code as stored; Yes deletes it.
  inv->goBottom();
  EXPECT_TRUE(inv->deleteRecord());
  EXPECT_TRUE(inv->commit());
  goTo(*s, "FACH", "ETH  ");
  ui.answer(MsgAnswer::Yes);
  w.pshKill();
  // The code appears as stored, padded to 5 characters, followed by the separating blank.
  EXPECT_EQ(texts(), QStringList{"Soll die Fachdefinition ETH   tatsächlich gelöscht werden?"});
  std::unique_ptr<db::DbServer> fresh = open("INV_FACH.DBF");
  // Deleted records are hidden, so the count is the 18 subjects less ETH.
  fresh->setDeletedHidden(true);
  int subjects = 0;
  for (fresh->goTop(); !fresh->eof(); fresh->skip(1)) ++subjects;
  EXPECT_EQ(subjects, 17);

  // Closing through its button refills the subjects the pickers show.
  w.pshClose();
  // The subject list is refilled on close, so it shows the rename and the deletion.
  EXPECT_TRUE(defFaecher().contains("PX   "));
  EXPECT_FALSE(defFaecher().contains("ETH  "));
}

TEST_F(DefinitionWindows, NumberLengthDialogTakesOneToTwenty) {
  InventarFach w(nullptr);
  int step = 0;
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
    auto& dlg = dynamic_cast<DlgNummerNeu&>(d);
    EXPECT_EQ(dlg.control(u"SLENRALT")->text(), "5");
    return runModal(dlg, [&] {
      // An empty entry, 0 and 21 are each refused and keep the dialog visible, one queued Ok
      // apiece.
      for (const char* n : {"", "0", "21"}) {
        setText(dlg, "SLENRNEU", QString::fromLatin1(n));
        dlg.pshOk();
        if (dlg.isVisible()) ++step;
      }
      setText(dlg, "SLENRNEU", QStringLiteral("12"));
      dlg.pshOk();
    });
  });
  for (int i = 0; i < 3; ++i) ui.answer(MsgAnswer::Ok);
  w.pshNummer();
  EXPECT_EQ(step, 3);
  // The accepted 12 is written to the settings file.
  EXPECT_EQ(IniFile(data() + "QXuser.INI").getString("Inventar", "NummerLaenge"), "12");
}

TEST_F(DefinitionWindows, NewNameDialogRefusesBlankAndExistingNames) {
  struct Case {
    const char* name;
    int mode;
    bool accepted;
  };
  // Mode 1 checks against rooms and mode 2 against kinds: Aula is a duplicate only in mode 1,
  // Globus only in mode 2. "aula" passes, so the comparison keeps case, while blanks around " Aula
  // " are trimmed.
  const Case cases[] = {
      {"   ", 1, false},    {" Aula ", 1, false}, {"Aula 1", 1, true}, {"aula", 1, true},
      {"Globus", 2, false}, {"Globus", 1, true},  {"Glob", 2, true},
  };
  for (const Case& c : cases) {
    DlgRaumNeu dlg(nullptr, c.mode);
    // Queued for the refusal message; a case that is accepted leaves it unused, and clear()
    // discards it.
    ui.answer(MsgAnswer::Ok);
    const int result = runModal(dlg, [&] {
      setText(dlg, "SLEBEZNEU", QString::fromLatin1(c.name));
      dlg.pshOk();
    });
    // A result of 1 means the dialog accepted the name.
    EXPECT_EQ(result == 1, c.accepted) << c.name << " " << c.mode;
    ui.clear();
  }
}

TEST_F(DefinitionWindows, RoomWindowRenamesItsItemsAndRefusesADuplicate) {
  InventarRaum w(nullptr);
  db::DbServer* s = w.server();
  goTo(*s, "RAUM", padded("Aula", 20));
  // Builds a runner that types the given name into the rename dialog and presses Ok.
  const auto answer = [](const char* name) {
    return [name](gui::DialogWindow& d) {
      auto& dlg = dynamic_cast<DlgRaumAendern&>(d);
      return runModal(dlg, [&dlg, name] {
        setText(dlg, "SLEBEZNEU", QString::fromLatin1(name));
        dlg.pshOk();
      });
    };
  };
  {
    // Mensa exists already, so the first rename is refused and Aula stays; the second, to
    // Festsaal, is carried out.
    const gui::DialogRunnerGuard runner(answer("Mensa"));
    ui.answer(MsgAnswer::Ok);
    w.pshAendern();
  }
  {
    const gui::DialogRunnerGuard runner(answer("Festsaal"));
    ui.answer(MsgAnswer::Ok);
    w.pshAendern();
  }
  EXPECT_EQ(texts(), (QStringList{"Definition bereits vorhanden!", "Änderungen wurden durchgeführt!"}));
  EXPECT_EQ(field(*s, "RAUM"), padded("Festsaal", 20));
  // The rename field keeps the 20 characters of the name fields.
  DlgRaumAendern dlg(nullptr, padded("Aula", 20));
  // The rename field is limited to the 20 characters of the name fields.
  EXPECT_EQ(dlg.control<gui::SingleLineEdit>(u"SLEBEZNEU")->textLimit(), 20);
}

TEST_F(DefinitionWindows, DefinitionChoiceOpensTheChosenWindowAndCancelNone) {
  DlgDefWahl wahl(nullptr);
  // The choice starts on 1.
  EXPECT_EQ(wahl.auswahl(), "1");
  struct Case {
    const char* choice;
    int result;
    const char* className;
  };
  // Choices 1, 2 and 3 open the subject, room and kind windows. Results 2 and -1 open no window.
  const Case cases[] = {{"2", 1, "vz::inventory::InventarRaum"},
                        {"3", 1, "vz::inventory::InventarArt"},
                        {"1", 1, "vz::inventory::InventarFach"},
                        {"2", 2, nullptr},
                        {"2", -1, nullptr}};  // the frame
  for (const Case& c : cases) {
    const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
      dynamic_cast<DlgDefWahl&>(d).group()->setValue(QString::fromLatin1(c.choice));
      return c.result;
    });
    // The test takes ownership of whatever window comes back.
    std::unique_ptr<QWidget> w(openDefinitionen(nullptr));
    if (c.className)
      EXPECT_EQ(QString::fromLatin1(w ? w->metaObject()->className() : ""), c.className);
    else
      EXPECT_EQ(w, nullptr) << c.result;
  }
}

TEST_F(DefinitionWindows, PickersEndOnAClickAndCancelThroughEscape) {
  getDefRaum();
  {
    CmbArt pick(nullptr);
    // The kinds picker lists 20 kinds.
    EXPECT_EQ(pick.list()->itemCount(), 20);
    // Only a row is selected, with no button pressed, yet the picker ends with 1: a selection
    // alone closes it.
    const int result = runModal(pick, [&] { pick.list()->setCurrentRow(pick.list()->findItem(padded("Globus", 20))); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pick.art(), padded("Globus", 20));
  }
  {
    CmbRaum pick(nullptr);
    // Rejecting, as Escape or the frame does, ends the picker with 2.
    EXPECT_EQ(runModal(pick, [&] { static_cast<QDialog&>(pick).reject(); }), 2);  // Escape, the frame
  }
  {
    DlgRaumWahl pick(nullptr);
    EXPECT_EQ(pick.list()->currentIndex(), 0);  // the first line
    const int result = runModal(pick, [&] {
      pick.list()->setCurrentRow(pick.list()->findItem(padded("Mensa", 20)));
      // Unlike CmbArt, this picker stays open after a selection until Ok is pressed.
      EXPECT_TRUE(pick.isVisible());  // a click only selects
      pick.pshOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pick.auswahl(), padded("Mensa", 20));
  }
}

TEST_F(DefinitionWindows, Screenshots) {
  // Runs only when the variable names an output folder, which is created if absent.
  const QString out = QString::fromLocal8Bit(qgetenv("VZ_INV_SHOTS"));
  if (out.isEmpty()) GTEST_SKIP() << "VZ_INV_SHOTS not set";
  QDir().mkpath(out);
  InventarFach fach(nullptr);
  fach.resize(640, 380);
  fach.show();
  // Pending events are processed before each grab, so the window is captured as shown.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_TRUE(fach.grab().save(out + QStringLiteral("/inventarfach.png")));
  InventarRaum raum(nullptr);
  raum.resize(420, 380);
  raum.show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_TRUE(raum.grab().save(out + QStringLiteral("/inventarraum.png")));
}

}  // namespace
}  // namespace vz::test
