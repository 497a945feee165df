#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include "core/globalstore.h"
#include "platform/base/date.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"
#include "users/logtable.h"

using namespace vz;

namespace {

// One slot (or the header) of a log table as text.
struct LogSlot {
  QString sdatum, stzeit, edatum, ezeit, benutzer, tag;
};

class LogTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    axitGlobal();
    setGlobal(Symbol("CDATPFAD"), data());
    setGlobal(Symbol("COMP"), "QX1");
  }
  void TearDown() override { axitGlobal(); }

  QString data() const { return m_dir.path() + "/"; }
  QString log() const { return data() + "QX1LOG.DBF"; }
  LogSlot slot(std::uint32_t recno) const {
    db::DbServer s(log(), db::OpenOptions(db::ShareMode::Shared, true));
    EXPECT_TRUE(s.used());
    s.goTo(recno);
    const auto text = [&](const char* f) {
      const Value v = s.fieldGet(QString::fromLatin1(f));
      return v.type() == Value::Type::Date ? dtos(v.toDate()) : v.toString();
    };
    return {text("SDATUM"),       text("STZEIT"), text("EDATUM"), text("EZEIT"), text("BENUTZER").trimmed(),
            text("TAG").trimmed()};
  }
  std::uint32_t records() const {
    db::DbServer s(log(), db::OpenOptions(db::ShareMode::Shared, true));
    return s.recCount();
  }
  QStringList captions() {
    QStringList out;
    for (const MessageRequest& m : m_ui.messages()) out << m.caption;
    m_ui.clear();
    return out;
  }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_guard{&m_ui};
};

}  // namespace

TEST_F(LogTable, MadeWithItsHeaderAndEmptySlotsInOnePiece) {
  ASSERT_TRUE(log_Anl(100));
  db::DbServer s(log());
  ASSERT_TRUE(s.used());
  EXPECT_EQ(s.dbStruct(), logTableStructure());
  EXPECT_EQ(s.recCount(), 101u);
  s.close();
  const LogSlot header = slot(1);
  EXPECT_EQ(header.stzeit, "    2");
  EXPECT_EQ(header.ezeit, "  100");
  EXPECT_EQ(header.sdatum.trimmed(), "");
  EXPECT_EQ(header.benutzer, "");
  const LogSlot last = slot(101);
  EXPECT_EQ(last.stzeit.trimmed(), "");
  EXPECT_EQ(last.ezeit.trimmed(), "");
  // Only the log itself is left in the directory.
  EXPECT_EQ(QDir(data()).entryList(QDir::Files | QDir::Hidden), QStringList{"QX1LOG.DBF"});

  // Made anew it replaces the old one, also one whose name is spelled otherwise.
  writeLogOn("Anna");
  ASSERT_TRUE(QFile::rename(log(), data() + "qx1log.dbf"));
  ASSERT_TRUE(log_Anl(3));
  EXPECT_EQ(QDir(data()).entryList(QDir::Files | QDir::Hidden), QStringList{"qx1log.dbf"});
  setGlobal(Symbol("CDATPFAD"), data());
  db::DbServer again(data() + "qx1log.dbf");
  EXPECT_EQ(again.recCount(), 4u);
  again.goTo(2);
  EXPECT_EQ(again.fieldGet(u"BENUTZER").toString().trimmed(), "");
}

TEST_F(LogTable, RunsFillTheSlotsAndAnUncleanEndIsTold) {
  writeLogOn("Anna");  // a missing log is made first
  EXPECT_TRUE(captions().isEmpty());
  const LogSlot first = slot(2);
  EXPECT_EQ(first.sdatum, dtos(Date::today()));
  EXPECT_EQ(first.stzeit.size(), 5);
  EXPECT_EQ(first.stzeit[2], ':');
  EXPECT_EQ(first.ezeit, "     ");
  EXPECT_EQ(first.benutzer, "Anna");
  EXPECT_EQ(first.tag, germanWeekday(Date::today().dayOfWeek()));
  EXPECT_EQ(slot(1).stzeit, "    3");

  logAus();
  EXPECT_EQ(slot(2).edatum, dtos(Date::today()));
  EXPECT_EQ(slot(2).ezeit.size(), 5);
  EXPECT_EQ(slot(1).stzeit, "    3");  // the log-off leaves the header

  writeLogOn("Ein sehr langer Benutzername");
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_EQ(slot(3).benutzer, "Ein sehr langer");

  // The run of slot 3 never logged off.
  writeLogOn("Ben");
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].text,
            "1. Programm wurde letztes Mal nicht korrekt beendet!\r\n-> Datenreorganisation eventuell notwendig.\r\n"
            "ODER:\r\n2. Benutzerprotokoll ist voll!\r\n-> Benutzerprotokoll ausdrucken / löschen.");
  EXPECT_EQ(captions(), QStringList{"Hinweis"});
  EXPECT_EQ(slot(4).benutzer, "Ben");
}

// A log-on that cannot be written says so and leaves the log as it was: the next start takes the
// same slot.
TEST_F(LogTable, ALogOnThatCannotBeWrittenIsToldAndKeepsTheSlot) {
  ASSERT_TRUE(log_Anl(3));
  QFile file(log());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  {
    const test::WritesRefused full;
    writeLogOn("Anna");
  }
  EXPECT_EQ(captions(), QStringList{"Benutzerprotokoll"});
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  writeLogOn("Anna");
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_EQ(slot(2).benutzer, "Anna");
  EXPECT_EQ(slot(1).stzeit, "    3");
}

// A log of two slots: the third start finds it full, the fourth finds no slot before its own.
TEST_F(LogTable, FullLogDoesNotWrap) {
  ASSERT_TRUE(log_Anl(2));
  const struct {
    const char* user;
    QStringList boxes;
    const char* nextAfter;
  } starts[] = {
      {"A", {}, "    3"}, {"B", {}, "    4"}, {"C", {"Benutzerprotokoll"}, "    5"}, {"D", {"Hinweis"}, "    6"}};
  for (const auto& s : starts) {
    SCOPED_TRACE(s.user);
    writeLogOn(s.user);
    EXPECT_EQ(captions(), s.boxes);
    EXPECT_EQ(slot(1).stzeit, s.nextAfter);
    logAus();
  }
  EXPECT_EQ(records(), 3u);
  EXPECT_EQ(slot(2).benutzer, "A");
  EXPECT_EQ(slot(3).benutzer, "B");
}

TEST_F(LogTable, LogOffWithoutALogOnRecord) {
  // The log was made anew during the run (or is missing at the exit): slot 2 is marked.
  logAus();
  const LogSlot s = slot(2);
  EXPECT_EQ(s.benutzer, "--> Protokoll");
  EXPECT_EQ(s.edatum, dtos(Date::today()));
  EXPECT_EQ(slot(1).stzeit, "    2");
  // The next start writes its own record over it.
  writeLogOn("Anna");
  EXPECT_EQ(slot(2).benutzer, "Anna");
  EXPECT_EQ(slot(2).ezeit, "     ");
}

TEST_F(LogTable, OneTablePerWorkstationName) {
  const struct {
    const char* comp;
    const char* table;
  } cases[] = {{"QX3", "QX3LOG.DBF"}, {"qx5", "QX5LOG.DBF"}, {"QX7", "QX1LOG.DBF"}, {"", "QX1LOG.DBF"}};
  for (const auto& c : cases) EXPECT_EQ(logTableName(c.comp), c.table) << c.comp;
  setGlobal(Symbol("COMP"), "QX3");
  writeLogOn("Anna");
  EXPECT_TRUE(QFile::exists(data() + "QX3LOG.DBF"));
  EXPECT_FALSE(QFile::exists(log()));
}
