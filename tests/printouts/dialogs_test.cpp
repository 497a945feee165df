/*
 * Tests the print dialogs and the own-printouts window on PrintFixture's data, with message boxes
 * and modal dialogs answered by a scripted UI service. PrintDialogs hides deleted records for the
 * length of each test, and texts() drains the recorded messages as "caption: text" so each check
 * sees only what came after the previous one. OwnPrintouts builds a DtaAusdrucke window over
 * AUSDRUCK_S.DBF and its CDX index, and newEntry scripts the answer to the new-entry dialog. Help
 * pages are checked last: each topic must resolve to a page, and the index must link every page.
 */
#include <QDialog>
#include <QFile>
#include <QTest>

#include "controls/datesle.h"
#include "controls/sle_num.h"
#include "controls/slestandard.h"
#include "platform/db/dbsettings.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"
#include "printouts/dlgausdruck.h"
#include "printouts/dlgausdruckwahl.h"
#include "printouts/dlggrenzen.h"
#include "printouts/dlginvdruck.h"
#include "printouts/dtaausdrucke.h"
#include "printouts/printprotocol.h"
#include "printtest.h"
#include "support/errorbox.h"
#include "support/testsupport.h"

using namespace vz;
using vz::test::PrintFixture;
using vz::test::RecordingPrintService;

namespace {

class PrintDialogs : public PrintFixture {
 protected:
  // The hiding setting is global, so it is switched on after the base setup and back off before
  // the base teardown, and later tests do not inherit it.
  void SetUp() override {
    PrintFixture::SetUp();
    db::setDeletedHidden(true);
  }
  void TearDown() override {
    db::setDeletedHidden(false);
    PrintFixture::TearDown();
  }
  // The messages are cleared after reading, so two calls in a row never report the same box twice.
  QStringList texts() {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.caption + ": " + m.text;
    m_ui.clear();
    return out;
  }
};

}  // namespace

TEST_F(PrintDialogs, DateRangeNeedsTwoValidDatesInOrder) {
  const QString required = "Hinweis: Datumseingabe erforderlich!";
  const QString order = "Hinweis: Fehler (von - bis) in der Datumseingabe!";
  struct Case {
    const char* name;
    const char* von;  // nullptr: as the dialog opens
    const char* bis;
    int result;  // 0: stays open
    QStringList boxes;
    int focus;  // 104 from, 106 to, 0 unchanged
  };
  // A null von or bis leaves the dialog's starting values: von empty and bis today. Confirming at
  // once therefore gives the "required" notice without moving focus.
  const Case cases[] = {
      {"confirmed at once", nullptr, nullptr, 0, {required}, 0},
      {"both empty", "", "", 0, {required}, 104},
      {"end date emptied", "01.03.2025", "", 0, {required}, 106},
      {"one day", "01.03.2025", "01.03.2025", 1, {}, 0},
      {"start one day after the end", "02.03.2025", "01.03.2025", 0, {order}, 104},
      {"across a year boundary", "15.12.2024", "10.01.2025", 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DlgGrenzen d(nullptr);
    EXPECT_EQ(d.caption(), "Ausdruck Inventar");
    EXPECT_EQ(d.bis(), QDate::currentDate());
    EXPECT_FALSE(d.von().isValid());
    d.show();
    QWidget* before = d.focusWidget();
    // ctod turns the dd.mm.yyyy text into a date. An empty string clears the field.
    if (c.von) d.sleVon()->setValue(ctod(QString::fromLatin1(c.von)));
    if (c.bis) d.sleBis()->setValue(ctod(QString::fromLatin1(c.bis)));
    // After OK, result 0 means the dialog is still open and 1 means it was accepted. Each refused
    // case shows exactly one notice.
    d.pshOk();
    EXPECT_EQ(d.result(), c.result);
    EXPECT_EQ(texts(), c.boxes);
    if (c.focus) {
      // The focus target is found by control id: 104 is the from field and 106 the to field.
      EXPECT_EQ(d.focusWidget(), dynamic_cast<QWidget*>(d.control(c.focus)));
    }
    // When the dialog stays open without a focus target, focus must still be where it was before
    // OK.
    if (!c.focus && c.result == 0) {
      EXPECT_EQ(d.focusWidget(), before);
    }
    // Accepted ranges keep von no later than bis. This holds for a single day and for a range
    // across a year's end.
    if (c.result == 1) {
      EXPECT_LE(d.von(), d.bis());
    }
    // Cancel sets result 2 in every case, even after the dialog has been accepted.
    d.pshCancel();
    EXPECT_EQ(d.result(), 2);
  }
}

TEST_F(PrintDialogs, ChoiceDialogsCancelOnEscapeAndFrame) {
  {
    DlgAusdruck d(nullptr);
    EXPECT_EQ(d.caption(), "Abfrage");
    // The own-printouts button accepts the dialog with result 1 and sets ergebnis to 2.
    d.pshEigene();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.ergebnis(), 2);
  }
  // Escape and the window frame must both act as cancel: result 2, ergebnis 0, and an empty report
  // name in the picker. For DlgInvDruck only Escape is tried.
  for (bool escape : {true, false}) {
    DlgAusdruck d(nullptr);
    d.show();
    if (escape)
      QTest::keyClick(&d, Qt::Key_Escape);
    else
      d.close();
    EXPECT_EQ(d.result(), 2);
    EXPECT_EQ(d.ergebnis(), 0);

    DlgAusdruckWahl w(nullptr, "Etat2", data());
    w.show();
    if (escape)
      QTest::keyClick(&w, Qt::Key_Escape);
    else
      w.close();
    EXPECT_EQ(w.result(), 2);
    EXPECT_EQ(w.report(), "");

    DlgInvDruck i(nullptr);
    i.show();
    QTest::keyClick(&i, Qt::Key_Escape);
    EXPECT_EQ(i.result(), 2);
  }
}

TEST_F(PrintDialogs, PickerListsOneSourceByDescription) {
  DlgAusdruckWahl etat2(nullptr, "Etat2", data());
  QStringList shown;
  // The picker's server holds only the Etat2 rows. Walking it gives their descriptions in the
  // order it reads them, which the expected list shows as alphabetical.
  for (etat2.server()->goTop(); !etat2.server()->eof(); etat2.server()->skip())
    shown << etat2.server()->fieldGet(u"BESCHREIB").toString().trimmed();
  EXPECT_EQ(shown, (QStringList{"Buchungen Naturwissenschaften", "Buchungen nach Einkäufer",
                                "Gutschriften und Erstattungen", "Monatsübersicht der Buchungen"}));
  EXPECT_EQ(etat2.browser()->columnCount(), 2);

  // A definition in a sub-folder comes back with its relative name.
  DlgAusdruckWahl inventory(nullptr, "Inventar", data());
  db::DbServer* s = inventory.server();
  // The empty loop body leaves the cursor on the first record whose DATEINAME starts with
  // "eigene". pshDrucken then takes the current record.
  for (s->goTop(); !s->eof() && !s->fieldGet(u"DATEINAME").toString().startsWith("eigene"); s->skip()) {
  }
  inventory.pshDrucken();
  EXPECT_EQ(inventory.result(), 1);
  // The name comes back relative to the report directory and keeps its backslash.
  EXPECT_EQ(inventory.report(), "eigene\\Inventur2025.rpt");

  // Only "Etat1" definitions left: the suppliers' picker is empty and gives ".rpt".
  {
    // The table is opened in a block, so this second handle is gone before the suppliers' picker
    // opens. With deleted records hidden, that picker then sees no rows at all.
    db::DbServer table(data() + "AUSDRUCK_S.DBF");
    for (table.goTop(); !table.eof(); table.skip())
      if (table.fieldGet(u"DATEN").toString().trimmed() != "Etat1") {
        EXPECT_TRUE(table.deleteRecord());
      }
  }
  DlgAusdruckWahl etat3(nullptr, "Etat3", data());
  etat3.pshDrucken();
  EXPECT_EQ(etat3.result(), 1);
  // With no row to take, the picker still accepts, and the name is only the extension.
  EXPECT_EQ(etat3.report(), ".rpt");
}

TEST_F(PrintDialogs, InventoryChoiceAndItsFurtherQuestions) {
  DlgInvDruck d(nullptr);
  // The defaults are print choice "1" with no date limit. DlgWert starts empty, with six integer
  // digits.
  EXPECT_EQ(d.druckwahl(), "1");
  EXPECT_FALSE(d.grenze());
  DlgWert w(nullptr);
  EXPECT_EQ(w.wert(), "");
  EXPECT_EQ(w.field()->nIntLen(), 6);

  // "4" with the date limit (asked first) and an empty value; "6" with a location; "6" with the
  // picker cancelled.
  QStringList asked;
  // Queued answers are used in the order the dialogs open. The later ones return 2 when they meet
  // another dialog type, so a wrong order shows up as a cancel.
  dialog([&asked](gui::DialogWindow& dlg) {
    auto& c = dynamic_cast<DlgInvDruck&>(dlg);
    asked << "Druck";
    c.group()->setValue(QStringLiteral("4"));
    c.checkBox()->setValue(true);
    return 1;
  });
  dialog([&asked](gui::DialogWindow& dlg) {
    auto* r = dynamic_cast<DlgGrenzen*>(&dlg);
    if (!r) return 2;
    asked << "Grenzen";
    // Only the start date is set, so the end stays today, as checked below.
    r->sleVon()->setValue(Date::fromYmd(2020, 1, 1));
    r->pshOk();
    return r->result();
  });
  dialog([&asked](gui::DialogWindow& dlg) {
    if (!dynamic_cast<DlgWert*>(&dlg)) return 2;
    asked << "Wert";
    return 1;
  });
  InventoryChoice choice;
  ASSERT_TRUE(askInventoryPrint(nullptr, choice, {}));
  EXPECT_EQ(asked, QStringList({"Druck", "Grenzen", "Wert"}));
  EXPECT_EQ(choice.druckwahl, "4");
  // The value dialog was accepted with its field empty, and the choice then holds "0".
  EXPECT_EQ(choice.wert, "0");
  EXPECT_EQ(choice.from, QDate(2020, 1, 1));
  EXPECT_EQ(choice.to, QDate::currentDate());

  // Choice "6" calls the location callback. Its return value decides what askInventoryPrint
  // returns, and the location is checked only when one was picked.
  for (bool picked : {true, false}) {
    dialog([](gui::DialogWindow& dlg) {
      dynamic_cast<DlgInvDruck&>(dlg).group()->setValue(QStringLiteral("6"));
      return 1;
    });
    InventoryChoice c;
    const bool ok = askInventoryPrint(nullptr, c, [picked](QString& location) {
      location = "R 103";
      return picked;
    });
    EXPECT_EQ(ok, picked);
    if (picked) {
      EXPECT_EQ(c.location, "R 103");
    }
  }
}

namespace {

class OwnPrintouts : public PrintDialogs {
 protected:
  void SetUp() override {
    PrintDialogs::SetUp();
    // The copy gives the new entries a report file named LiefKdNr inside the report directory.
    QFile::copy(reports() + "ETAT3.RPT", reports() + "LiefKdNr.rpt");
    m_window = std::make_unique<DtaAusdrucke>(nullptr);
    auto* server = new db::DbServer(data() + "AUSDRUCK_S.DBF");
    server->setIndex(data() + "AUSDRUCK_S.CDX");
    // The window gets the server along with the three field names it is to use.
    m_window->use(server, {"BESCHREIB", "DATEINAME", "DATEN"});
  }
  db::DbServer* server() { return m_window->server(); }
  // Counts what a walk of the window's server reaches, so records marked deleted are not counted
  // while hiding is on.
  int visible() {
    int n = 0;
    for (server()->goTop(); !server()->eof(); server()->skip()) ++n;
    return n;
  }
  static std::function<int(gui::DialogWindow&)> newEntry(const QString& description, const QString& file,
                                                         const QString& source) {
    // The dialog must open preset to "Etat1". The answer fills description, file name and source,
    // then returns 1 for OK.
    return [=](gui::DialogWindow& d) {
      auto& n = dynamic_cast<DlgNeuAusdruck&>(d);
      EXPECT_EQ(n.daten(), "Etat1");
      n.beschreibField()->setText(description);
      n.dateiField()->setText(file);
      n.group()->setValue(source);
      return 1;
    };
  }
  std::unique_ptr<DtaAusdrucke> m_window;
};

}  // namespace

TEST_F(OwnPrintouts, NewDefinitionNeedsAReportFileInsideTheReportDirectory) {
  const int before = visible();
  dialog(newEntry("Lieferanten kurz", "LiefKdNr", "Etat3"));
  m_window->pshNeu();
  EXPECT_EQ(visible(), before + 1);
  // A seek by description finds the new entry. QUELLE is set to "R".
  ASSERT_TRUE(server()->seek(QStringLiteral("Lieferanten kurz")));
  EXPECT_EQ(server()->fieldGet(u"DATEN").toString().trimmed(), "Etat3");
  EXPECT_EQ(server()->fieldGet(u"DATEINAME").toString().trimmed(), "LiefKdNr");
  EXPECT_EQ(server()->fieldGet(u"QUELLE").toString(), "R");
  EXPECT_TRUE(texts().isEmpty());

  // Missing, empty and outside names are refused with the notice.
  test::writeFile(data() + "ETAT1.RPT", "{}");
  for (const QString& file : {QStringLiteral(""), QStringLiteral("Fehlt"), QStringLiteral("../ETAT1")}) {
    SCOPED_TRACE(file.toStdString());
    dialog(newEntry("x", file, "Etat1"));
    m_window->pshNeu();
    const QStringList boxes = texts();
    ASSERT_EQ(boxes.size(), 1);
    // The notice gives the upper-cased name with ".rpt" and the upper-cased report directory, with
    // CR LF line breaks.
    EXPECT_TRUE(boxes[0].startsWith("Hinweis: Die Datei " + (file + ".rpt").toUpper() +
                                    " sollte sich im\r\nVerzeichnis " + reports().toUpper() +
                                    " befinden.\r\nDies ist jedoch nicht der Fall!"))
        << boxes[0].toStdString();
    EXPECT_EQ(visible(), before + 1);
  }
  // A cancelled dialog adds nothing.
  dialog([](gui::DialogWindow&) { return 2; });
  m_window->pshNeu();
  EXPECT_EQ(visible(), before + 1);
}

// An entry that cannot be written (the error box answered "&Ignorieren") leaves no blank record.
TEST_F(OwnPrintouts, AnEntryThatCannotBeWrittenLeavesNothing) {
  const test::ProgramErrorBox box;
  QFile file(data() + "AUSDRUCK_S.DBF");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  dialog(newEntry("voll", "LiefKdNr", "Etat3"));
  m_ui.answer(MsgAnswer::Ignore);
  {
    // Writes are refused only inside this block. The error box is answered Ignore, and the
    // expected result is a notice with the file's bytes unchanged.
    const test::WritesRefused full;
    m_window->pshNeu();
  }
  EXPECT_EQ(texts().last(), "Hinweis: Eintrag im Moment nicht möglich!");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(OwnPrintouts, LocksAreReportedAndDeletingOnlyMarks) {
  const std::uint32_t records = server()->recCount();
  const int before = visible();
  {
    db::DbServer other(data() + "AUSDRUCK_S.DBF");
    // A second handle holds the file lock. Both the new entry and the deletion are refused, the
    // deletion after its question was answered Yes.
    ASSERT_TRUE(other.fLock());
    dialog(newEntry("gesperrt", "LiefKdNr", "Etat3"));
    m_window->pshNeu();
    EXPECT_EQ(texts(), QStringList{"Hinweis: Eintrag im Moment nicht möglich!"});
    server()->goTop();
    m_ui.answer(MsgAnswer::Yes);
    m_window->pshKill();
    EXPECT_EQ(texts(),
              (QStringList{"Abfrage: Eintrag tatsächlich löschen?", "Hinweis: Löschen im Moment nicht möglich!"}));
    EXPECT_EQ(visible(), before);
  }
  // Once the lock is released, No keeps the record and Yes deletes it.
  server()->goTop();
  m_ui.answer(MsgAnswer::No);
  m_window->pshKill();
  EXPECT_EQ(visible(), before);
  server()->goTop();
  const QString first = server()->fieldGet(u"BESCHREIB").toString();
  m_ui.answer(MsgAnswer::Yes);
  m_window->pshKill();
  EXPECT_EQ(visible(), before - 1);
  EXPECT_EQ(server()->recCount(), records);  // marked, packed by the reorganisation
  // The deleted record stays in the file but can no longer be found while deleted records are
  // hidden.
  EXPECT_FALSE(server()->seek(first.trimmed()));
}

TEST_F(OwnPrintouts, PrintsTheMarkedDefinition) {
  RecordingPrintService print;
  report::PrintServiceGuard guard(&print);
  // A seek on the start of the description puts the window on that record, and the print takes it
  // from there.
  ASSERT_TRUE(server()->seek(QStringLiteral("Lieferantenliste mit")));
  m_window->pshDrucken();
  ASSERT_EQ(print.jobs.size(), 1u);
  EXPECT_EQ(print.jobs[0].caption, "Eigene Ausdrucke ");
  EXPECT_EQ(print.jobs[0].printFile, "VUZIRE.PRN");
  // The expected title has sixteen trailing spaces after the description.
  EXPECT_EQ(print.jobs[0].title, "Eigene Ausdrucke: Lieferantenliste mit Kundennummern" + QString(16, ' '));
}

// Each window's help topic has its page, and the index links every page.
TEST(PrintHelp, TopicsHaveTheirPagesAndTheIndexListsThem) {
  for (const char* topic :
       {"Ausdruck_Art", "Eigene_Ausdrucke_Wahl", "Datumsbereich", "Inventar-Druck", "Eigene_Listen_erstellen"}) {
    // Each topic resolves to a local file named after the lower-cased topic with ".html".
    const QString page =
        gui::HelpDisplay(QStringLiteral("vuzire.hlp")).resolve(QString::fromLatin1(topic)).toLocalFile();
    EXPECT_TRUE(page.endsWith(QString::fromLatin1(topic).toLower() + ".html")) << page.toStdString();
  }
  const QDir help(gui::HelpDisplay::defaultHelpDirectory());
  const QString index = QString::fromUtf8(test::readFile(help.filePath("index.html")));
  // Every page in the help directory except the index itself must appear as an href in index.html.
  for (const QString& page : help.entryList({"*.html"}, QDir::Files))
    if (page != "index.html") {
      EXPECT_TRUE(index.contains("href=\"" + page + "\"")) << page.toStdString();
    }
}
