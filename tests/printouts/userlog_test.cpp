/*
 * Checks that printing computer 2's user log through a scripted PDF service holds the log table
 * during the preview and releases it before the question, and that only a Yes makes the log anew.
 * The fixture opens the table shared to read the header record's STZEIT and a record's BENUTZER,
 * and tries an exclusive open to see whether anyone holds it. Callbacks on the print service and
 * the UI take that probe at the moment each is reached.
 */
#include <QRegularExpression>

#include "platform/report/reporttestutil.h"
#include "printouts/printoutcommands.h"
#include "printtest.h"
#include "users/logtable.h"

using namespace vz;
using vz::test::PrintFixture;

namespace {

class UserLogPrint : public PrintFixture {
 protected:
  QString log() const { return data() + "QX2LOG.DBF"; }
  QString header() const {
    db::DbServer s(log(), db::OpenOptions(db::ShareMode::Shared, true));
    s.goTo(1);
    return s.fieldGet(u"STZEIT").toString();
  }
  QString user(std::uint32_t recno) const {
    db::DbServer s(log(), db::OpenOptions(db::ShareMode::Shared, true));
    s.goTo(recno);
    return s.fieldGet(u"BENUTZER").toString().trimmed();
  }
  bool heldByAnyone() const {
    // An exclusive open fails while any other open of the table exists, so an unused server means
    // the table is held.
    db::DbServer s(log(), db::OpenOptions(db::ShareMode::Exclusive));
    return !s.used();
  }
};

}  // namespace

// The log is printed with a preview; the question comes once the preview has released the table,
// so that Yes makes the log anew; No keeps it as it is.
TEST_F(UserLogPrint, PreviewThenYesMakesTheLogAnewWhileNoTableIsHeld) {
  report::ScriptedPrintService pdfs(m_dir.path(), 96);
  report::PrintServiceGuard guard(&pdfs);
  setGlobal(Symbol("COMP"), QStringLiteral("qx2"));
  ASSERT_TRUE(log_Anl());
  writeLogOn(QStringLiteral("Herr Maier"));
  logAus();
  writeLogOn(QStringLiteral("Frau Kunz"));
  ASSERT_EQ(header(), "    4");
  m_ui.clear();

  // Each flag starts opposite to what the test expects, so a callback that never runs fails the
  // check.
  bool heldInPreview = false;
  bool heldAtQuestion = true;
  pdfs.onRun = [&](const report::PrintJob&) { heldInPreview = heldByAnyone(); };
  m_ui.onMessage = [&](const MessageRequest&) { heldAtQuestion = heldByAnyone(); };

  m_ui.answer(MsgAnswer::No);
  protokoll(nullptr);
  ASSERT_EQ(pdfs.jobs().size(), 1u);
  EXPECT_EQ(pdfs.jobs()[0].title, "Computer 2: Benutzerprotokoll");
  EXPECT_EQ(pdfs.jobs()[0].caption, "Benutzerprotokoll drucken");
  const QString text = report::test::pdfPages(pdfs.jobs()[0].pdfPath).join("\n");
  EXPECT_TRUE(text.contains("Herr Maier"));
  EXPECT_TRUE(text.contains("Frau Kunz"));
  EXPECT_TRUE(text.contains(QRegularExpression("Einträge: +100")))
      << text.toStdString();  // the header record is left out
  EXPECT_TRUE(heldInPreview);
  EXPECT_FALSE(heldAtQuestion);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].caption, "Benutzerprotokoll");
  EXPECT_EQ(m_ui.messages()[0].defaultButton, MsgAnswer::No);
  // After No, the header and the second record are unchanged.
  EXPECT_EQ(header(), "    4");
  EXPECT_EQ(user(2), "Herr Maier");

  heldInPreview = false;
  heldAtQuestion = true;
  m_ui.clear();
  m_ui.answer(MsgAnswer::Yes);
  protokoll(nullptr);
  EXPECT_EQ(pdfs.jobs().size(), 2u);
  EXPECT_TRUE(heldInPreview);
  EXPECT_FALSE(heldAtQuestion);
  // After Yes, the header reads "    2" and record 2 no longer holds a user.
  EXPECT_EQ(header(), "    2");
  EXPECT_EQ(user(2), "");
  EXPECT_FALSE(heldByAnyone());
}
