#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "budget/budgetyears.h"
#include "core/globalstore.h"
#include "data/dbjahr.h"
#include "data/tablerebuild.h"
#include "platform/base/date.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

class BudgetYears : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    axitGlobal();
    setGlobal(Symbol("CDATPFAD"), data());
  }
  void TearDown() override { axitGlobal(); }

  QString data() const { return m_dir.path() + "/"; }
  QString year() const { return QString::number(Date::today().year()); }
  // Jahr.dbf with the given years; a "-" in front marks the record deleted.
  void years(const std::vector<std::pair<const char*, bool>>& rows) {
    ASSERT_TRUE(db::DbServer::create(data() + "Jahr.dbf", fieldDesc2Struct(DbJahr_vo::fieldDescription())));
    db::DbServer s(data() + "Jahr.dbf");
    for (const auto& [jahr, aktiv] : rows) {
      const QString text = QString::fromLatin1(jahr);
      ASSERT_TRUE(s.append());
      EXPECT_TRUE(s.fieldPut(u"JAHR", text.startsWith('-') ? text.mid(1) : text));
      EXPECT_TRUE(s.fieldPut(u"AKTIV", aktiv));
      if (text.startsWith('-')) {
        EXPECT_TRUE(s.deleteRecord());
      }
    }
  }
  std::uint32_t records() const { return db::DbServer(data() + "Jahr.dbf").recCount(); }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_guard{&m_ui};
};

}  // namespace

// A data directory without the school's tables (the user declined to create them) stays empty;
// once they are there, the first start registers the current year.
TEST_F(BudgetYears, FirstStartRegistersTheCurrentYear) {
  EXPECT_EQ(getRechnungsJahr(), "");  // no table yet, and no complaint
  checkJahr();
  EXPECT_TRUE(m_ui.messages().empty());
  EXPECT_TRUE(QDir(data()).entryList(QDir::Files).isEmpty());

  test::writeFile(data() + "INVENTAR.DBF", "items");
  checkJahr();
  EXPECT_TRUE(m_ui.messages().empty());
  db::DbServer s(data() + "Jahr.dbf");
  ASSERT_TRUE(s.used());
  EXPECT_EQ(s.dbStruct(), fieldDesc2Struct(DbJahr_vo::fieldDescription()));
  EXPECT_EQ(s.recCount(), 1u);
  ASSERT_TRUE(s.setOrder(QStringLiteral("Jahr")));  // the index came with the table
  EXPECT_EQ(s.orderKey().toUpper(), "JAHR");
  EXPECT_TRUE(s.seek(year()));
  s.close();
  EXPECT_EQ(getRechnungsJahr(), year());

  checkJahr();  // the next start changes nothing
  EXPECT_EQ(records(), 1u);
}

// A year record that cannot be written is reported; no copies of the live tables are made.
TEST_F(BudgetYears, FirstStartThatCannotWriteTheYearSaysSo) {
  years({});
  ASSERT_TRUE(QFile::copy(test::fixture("school/ETAT1.DBF"), data() + "Etat1.dbf"));
  {
    const test::WritesRefused full;
    checkJahr();
  }
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].text, "Das Rechnungsjahr " + year() + " lässt sich nicht in Jahr.dbf eintragen!");
  EXPECT_EQ(records(), 0u);
  EXPECT_FALSE(QFile::exists(data() + year() + "_1.dbf"));
}

TEST_F(BudgetYears, CopiesOfTheLiveTablesForTheNewYear) {
  test::writeFile(data() + "ETAT1.DBF", "accounts");
  test::writeFile(data() + "Etat2.dbf", "bookings");
  test::writeFile(data() + year() + "_2.dbf", "kept");
  checkJahr();
  EXPECT_EQ(test::readFile(data() + year() + "_1.dbf"), "accounts");
  EXPECT_EQ(test::readFile(data() + year() + "_2.dbf"), "kept");
}

TEST_F(BudgetYears, OnlyRecordsNotDeletedCount) {
  years({{"-2013", true}});
  checkJahr();
  EXPECT_EQ(records(), 2u);
  EXPECT_EQ(getRechnungsJahr(), year());

  // Years without an active one are left alone.
  years({{"2013", false}, {"2014", false}});
  checkJahr();
  EXPECT_EQ(records(), 2u);
  EXPECT_EQ(getRechnungsJahr(), "");
}

TEST_F(BudgetYears, ActiveYearIsTheFirstActiveLiveRecord) {
  years({{"2013", false}, {"-2014", true}, {"2015", true}, {"2016", true}});
  EXPECT_EQ(getRechnungsJahr(), "2015");
}

TEST_F(BudgetYears, TableThatCannotBeOpened) {
  years({});
  db::DbServer holder(data() + "Jahr.dbf", db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(holder.used());
  checkJahr();
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].text, "Zugang zu Rechnungsjahr nicht möglich!");
  EXPECT_EQ(m_ui.messages()[0].caption, "Hinweis");
  EXPECT_EQ(m_ui.messages()[0].icon, MsgIcon::Exclamation);
  holder.close();
  EXPECT_EQ(records(), 0u);
}
