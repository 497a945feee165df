#include "invtest.h"

#include <QLineEdit>
#include <QProcess>
#include <cstdio>
#include <iostream>
#include <string>

#include "inventory/dlgfachwahl.h"
#include "inventory/dtainventar.h"
#include "inventory/numbering.h"
#include "platform/base/uiservice.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"
#include "platform/gui/tabcontrol.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

void say(const char* text) {
  std::fputs(text, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void typeInto(DtaInventar& w, const char* field, const QString& text) {
  auto* edit = dynamic_cast<QLineEdit*>(w.formular()->control(QString::fromLatin1(field))->asWidget());
  edit->setText(text);
  emit edit->textEdited(text);
}

// A second workstation: the inventory window in a process of its own, driven through stdin.
TEST(InventoryChild, Helper) {
  const QByteArray mode = qgetenv("VZ_INV_CHILD");
  if (mode.isEmpty()) GTEST_SKIP() << "runs only as a child of the two-workstation tests";
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), QString::fromLocal8Bit(qgetenv("VZ_INV_DATA")));
  setGlobal(Symbol(QStringLiteral("CINIPFAD")), QString::fromLocal8Bit(qgetenv("VZ_INV_DATA")));
  db::setDeletedHidden(true);
  ScriptedUiService ui;  // every question takes its default answer (the last number: Yes)
  UiServiceGuard guard(&ui);
  DtaInventar w(nullptr);
  w.tabs()->selectTab(u"TABCONTROL1_FORMULAR");
  std::string line;
  if (mode == "edit") {
    w.inventar()->goTo(7);
    w.pshEdit();
    ASSERT_TRUE(w.bearbeitung());
    typeInto(w, "TITEL", QStringLiteral("in Arbeit"));
    say("ready");
    std::getline(std::cin, line);
    return;
  }
  const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgFachWahl&>(dialog);
    return runModal(d, [&d] {
      auto* list = d.control<gui::ListBox>(u"LSTFACH");
      list->selectItem(list->findItem(QStringLiteral("PH   "), false));
      d.pshOk();
    });
  });
  w.pshNeu();
  ASSERT_TRUE(w.bearbeitung());
  // Both workstations take the number after the subject's last one.
  typeInto(w, "ARCH_NR", QStringLiteral("00260"));
  say("ready");
  std::getline(std::cin, line);
  // As a user would: refused while the other workstation holds the number lock, try again;
  // refused because it saved the number first, take the next one. Bounded, never only once.
  for (int attempt = 0; attempt < 60 && w.bearbeitung(); ++attempt) {
    const std::size_t before = ui.messages().size();
    w.pshEdit();
    const auto messages = ui.messages();
    if (w.bearbeitung() && messages.size() > before && messages.back().text.contains(QLatin1String("vergeben")))
      typeInto(w, "ARCH_NR", QStringLiteral("00261"));
  }
  ASSERT_FALSE(w.bearbeitung());
  say("saved");
}

class TwoWorkstations : public SchoolData {
 protected:
  std::unique_ptr<QProcess> child(const char* mode) {
    return startChildTest(
        QStringLiteral("InventoryChild.Helper"),
        {{QStringLiteral("VZ_INV_CHILD"), QString::fromLatin1(mode)}, {QStringLiteral("VZ_INV_DATA"), data()}});
  }
  static void finish(QProcess& p) {
    p.write("\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) p.kill();
  }
};

TEST_F(TwoWorkstations, AnItemInEditElsewhereIsRefusedAndLeftAlone) {
  auto other = child("edit");
  ASSERT_TRUE(waitForOutput(*other, "ready"));
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  DtaInventar w(nullptr);
  w.inventar()->goTo(7);
  const QString title = w.inventar()->fieldGet(QStringLiteral("TITEL")).toString();
  w.tabs()->selectTab(u"TABCONTROL1_FORMULAR");
  w.pshEdit();
  EXPECT_FALSE(w.bearbeitung());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Datensatz bereits in Bearbeitung!"));
  EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Hinweis"));
  finish(*other);
  auto inv = open("INVENTAR.DBF");
  inv->goTo(7);
  EXPECT_EQ(field(*inv, "TITEL"), title);  // neither wrote
}

TEST_F(TwoWorkstations, NewItemsOfOneSubjectGetDifferentNumbers) {
  auto first = child("new");
  auto second = child("new");
  ASSERT_TRUE(waitForOutput(*first, "ready"));
  ASSERT_TRUE(waitForOutput(*second, "ready"));
  // Both save the same number at once.
  first->write("save\n");
  second->write("save\n");
  first->waitForBytesWritten(60000);
  second->waitForBytesWritten(60000);
  EXPECT_TRUE(waitForOutput(*first, "saved"));
  EXPECT_TRUE(waitForOutput(*second, "saved"));
  finish(*first);
  finish(*second);

  auto inv = open("INVENTAR.DBF");
  inv->setDeletedHidden(true);
  QStringList numbers;
  for (inv->goTop(); !inv->eof(); inv->skip(1))
    if (field(*inv, "FACH") == QLatin1String("PH   ") && field(*inv, "ARCH_NR").trimmed() >= QLatin1String("00260"))
      numbers << field(*inv, "ARCH_NR").trimmed();
  numbers.sort();
  EXPECT_EQ(numbers, QStringList({"00260", "00261"}));
  EXPECT_EQ(getLast("PH   ").trimmed(), QStringLiteral("00261"));
}

}  // namespace
// A workstation killed while it enters a new item ("Neu", nothing saved) leaves no item behind:
// the lists, printouts and exports of everyone see what they saw before.
TEST_F(TwoWorkstations, AKilledNewItemLeavesNoTrace) {
  const auto visible = [this] {
    auto inv = open("INVENTAR.DBF");
    inv->setDeletedHidden(true);
    int n = 0;
    for (inv->goTop(); !inv->eof(); inv->skip(1)) ++n;
    return n;
  };
  const int before = visible();
  auto other = child("new");
  ASSERT_TRUE(waitForOutput(*other, "ready"));
  other->kill();
  other->waitForFinished(30000);
  EXPECT_EQ(visible(), before);
}

}  // namespace vz::test
