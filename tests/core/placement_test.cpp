#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "core/placement.h"
#include "platform/base/privateprofile.h"
#include "platform/gui/qtuiservice.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

class FakeWindow : public PlacementWindow {
 public:
  std::optional<WindowPlacement> current;
  int applied = 0;

  std::optional<WindowPlacement> windowPlacement() const override { return current; }
  bool setWindowPlacement(const WindowPlacement& p) override {
    ++applied;
    current = p;
    return true;
  }
};

class PlacementFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setGlobal(Symbol("CINIPFAD"), m_tmp.path() + QLatin1Char('/'));
    setGlobal(Symbol("QXINIDATEI"), QStringLiteral("VUZIRE.INI"));
  }
  PrivateProfile ini() const { return PrivateProfile(m_tmp.filePath(QStringLiteral("VUZIRE.INI"))); }
  std::optional<QString> position(const QString& section) const {
    return ini().readString(section, QStringLiteral("Position"));
  }

  QTemporaryDir m_tmp;
};

}  // namespace

TEST(Placement, SplitStringAndToken2) {
  struct Split {
    const char* text;
    const char* sep;
    QStringList pieces;
  };
  const Split splits[] = {
      {"", ",", {}},
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a,b,c,", ",", {"a", "b", "c"}},
      {"a,,c", ",", {"a", "", "c"}},
      {",a", ",", {"", "a"}},
      {"a,b,  ", ",", {"a", "b"}},
      {"   ", ",", {}},
      {"a::b::c", "::", {"a", "b", "c"}},
  };
  for (const Split& s : splits)
    EXPECT_EQ(splitString(QString::fromLatin1(s.text), QString::fromLatin1(s.sep)), s.pieces) << s.text;

  EXPECT_EQ(token2(u"a,b,c", 2), "b");
  EXPECT_EQ(token2(u"a,b,c", 3), "c");
  EXPECT_EQ(token2(u"a,b,c", 4), "");
  EXPECT_EQ(token2(u" a , b", 2), " b");
  EXPECT_EQ(token2(u"a,,c", 2), "");
  EXPECT_EQ(token2(u"a;b", u";", 2), "b");
  EXPECT_EQ(token2(u"a::b", u"::", 2), "b");
}

TEST(Placement, ValueFormatAndChecks) {
  const WindowPlacement p{2, WindowPlacement::kShowMaximized, -1, -1, -8, -8, 10, 20, 810, 620};
  EXPECT_EQ(formatWindowPlacement(p), "2,3,-1,-1,-8,-8,10,20,810,620");
  EXPECT_EQ(parseWindowPlacement(formatWindowPlacement(p)), p);

  EXPECT_FALSE(checkWindowPlacement("1,1,0,0,0,0,1,2,3"));
  EXPECT_FALSE(checkWindowPlacement("1,1,0,0,0,0,1,2,3,4,5"));
  EXPECT_FALSE(checkWindowPlacement(""));
  // A trailing comma is accepted; an empty piece counts and reads as 0; blanks do not matter.
  EXPECT_TRUE(checkWindowPlacement("0,1,0,0,0,0,1,2,3,4,"));
  const auto spaced = parseWindowPlacement(" 0 , 1,,0,0,0, 1 ,2,3,4");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(*spaced, (WindowPlacement{0, 1, 0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(parseWindowPlacement("0,1,0,0,0,0,x,2,3,4")->left, 0);
}

TEST_F(PlacementFixture, RoundTripOfAMaximisedChild) {
  FakeWindow closing;
  closing.current = WindowPlacement{2, WindowPlacement::kShowMaximized, -1, -1, -4, -4, 15, 25, 615, 425};
  saveFenster(QStringLiteral("Etat"), closing);
  EXPECT_EQ(position("Etat"), "2,3,-1,-1,-4,-4,15,25,615,425");

  FakeWindow opening;
  restoreFenster(QStringLiteral("Etat"), opening);
  EXPECT_EQ(opening.current, closing.current);

  // Two windows that share a section take over each other's last placement.
  FakeWindow suppliers;
  suppliers.current = WindowPlacement{0, 1, 0, 0, 0, 0, 5, 5, 300, 200};
  saveFenster(QStringLiteral("Lieferant"), suppliers);
  FakeWindow browser;
  restoreFenster(QStringLiteral("Lieferant"), browser);
  EXPECT_EQ(browser.current, suppliers.current);
}

TEST_F(PlacementFixture, InvalidOrMissingValuesAreRemoved) {
  PrivateProfile file = ini();
  for (const char* value : {"1,1,0,0,0,0,1,2,3", "1,1,0,0,0,0,1,2,3,4,5", ""}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(file.writeString(QStringLiteral("Journal"), QStringLiteral("Position"), QString::fromLatin1(value)));
    FakeWindow w;
    EXPECT_FALSE(loadWindowPlacement(w, QStringLiteral("Journal")));
    EXPECT_EQ(w.applied, 0);
    EXPECT_FALSE(position("Journal"));
  }

  // A window opened for the first time leaves no key; closing it writes ten numbers.
  FakeWindow fresh;
  restoreFenster(QStringLiteral("Inventar"), fresh);
  EXPECT_EQ(fresh.applied, 0);
  EXPECT_FALSE(position("Inventar"));
  fresh.current = WindowPlacement{};
  saveFenster(QStringLiteral("Inventar"), fresh);
  EXPECT_EQ(splitString(*position("Inventar"), u",").size(), 10);

  // A window whose placement cannot be read is not saved.
  FakeWindow unreadable;
  EXPECT_FALSE(saveWindowPlacement(unreadable, QStringLiteral("Buchung")));
  EXPECT_FALSE(position("Buchung"));
}

TEST_F(PlacementFixture, ResetDeletesThePlacementSections) {
  PrivateProfile file = ini();
  for (const QString& s : placementSections()) file.writeString(s, QStringLiteral("Position"), QStringLiteral("1"));
  file.writeString(QStringLiteral("Setup"), QStringLiteral("Maximized"), QStringLiteral("1"));
  EXPECT_TRUE(deletePlacementSections());
  EXPECT_EQ(file.sectionNames(), QStringList{QStringLiteral("Setup")});
  EXPECT_TRUE(deletePlacementSections());  // missing sections are skipped
}

TEST(Placement, WaitCursor) {
  gui::QtUiService qt;
  UiServiceGuard guard(&qt);
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    WaitCursor wait;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    sandUhr(0);  // already showing: nothing stacks up
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
