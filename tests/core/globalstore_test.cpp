#include <gtest/gtest.h>

#include <QFont>
#include <memory>

#include "core/globalstore.h"

using namespace vz;

namespace {

struct Counted {
  explicit Counted(int* counter) : destroyed(counter) {}
  Counted(const Counted&) = delete;
  ~Counted() { ++*destroyed; }
  int* destroyed;
};

Symbol sym(const char* name) { return Symbol(QString::fromLatin1(name)); }

class GlobalStore : public ::testing::Test {
 protected:
  void SetUp() override { axitGlobal(); }
  void TearDown() override { axitGlobal(); }
};

}  // namespace

TEST_F(GlobalStore, ReturnValuesOfTheFourFunctions) {
  EXPECT_TRUE(getGlobal(sym("CDATPFAD")).isNil());

  EXPECT_EQ(setGlobal(sym("CDATPFAD"), "/daten/"), Value("/daten/"));   // appended: the new value
  EXPECT_EQ(setGlobal(sym("cdatpfad"), "/anders/"), Value("/daten/"));  // replaced: the previous value
  EXPECT_EQ(getGlobal(sym("CDatPfad")), Value("/anders/"));             // keys ignore case
  EXPECT_EQ(addGlobal(sym("ETATOPEN"), 0), Value(0));
  EXPECT_EQ(addGlobal(sym("ETATOPEN"), 1), Value(0));  // add replaces, no second entry
  EXPECT_EQ(getGlobal(sym("ETATOPEN")), Value(1));
  EXPECT_EQ(globalKeys(), QStringList({"CDATPFAD", "ETATOPEN"}));
  EXPECT_EQ(setGlobal(sym("ISBACKUP"), Value()), Value());  // nil can be stored

  EXPECT_EQ(funGlobal(sym("ETATOPEN"), {}, sym("KILL")), Value(1));  // removed value
  EXPECT_TRUE(getGlobal(sym("ETATOPEN")).isNil());
  EXPECT_TRUE(funGlobal(sym("FEHLT"), {}, sym("KILL")).isNil());
  EXPECT_EQ(funGlobal(sym("CDATPFAD"), "x", sym("OTHER")), Value("/anders/"));  // other actions only read
  EXPECT_EQ(getGlobal(sym("CDATPFAD")), Value("/anders/"));

  axitGlobal();
  EXPECT_TRUE(getGlobal(sym("CDATPFAD")).isNil());
  EXPECT_TRUE(globalKeys().isEmpty());
  axitGlobal();  // releasing an empty store is harmless
}

TEST_F(GlobalStore, ReleaseDropsTheObjectsItHolds) {
  int destroyed = 0;
  setGlobal(sym("EDITFONT"), ObjectRef(std::make_shared<QFont>(QStringLiteral("Courier New"), 9)));
  setGlobal(sym("BRUSHFOCUS"), ObjectRef(std::make_shared<Counted>(&destroyed)));
  setGlobal(sym("BRUSHNOTFOCUS"), ObjectRef(std::make_shared<Counted>(&destroyed)));
  auto keptElsewhere = std::make_shared<Counted>(&destroyed);
  setGlobal(sym("HELP"), ObjectRef(keptElsewhere));

  funGlobal(sym("BRUSHNOTFOCUS"), {}, sym("KILL"));
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(getGlobal(sym("BRUSHNOTFOCUS")).isNil());

  axitGlobal();
  EXPECT_EQ(destroyed, 2);                  // the brush went with the store
  EXPECT_EQ(keptElsewhere.use_count(), 1);  // an object someone still holds stays valid for them
  keptElsewhere.reset();
  EXPECT_EQ(destroyed, 3);
}
