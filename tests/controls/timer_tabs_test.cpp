/*
 * Tests two things. TimerSleClock is a stopwatch whose elapsed time sleTimer returns in one of
 * several styles. TabStandardState is a tab list that tracks one selected tab and a set of
 * disabled tabs, and moves the selection on navigation keys. FakeClock injects both the
 * millisecond counter and the time of day, so pass() sets the elapsed time exactly. The tab tests
 * build the tabs A to D, disable some of them, and check where Left, Right, Home and End move the
 * selection, along with the enable, disable and delete rules.
 */
#include <gtest/gtest.h>

#include "controls/keyevent.h"
#include "controls/tabstandardstate.h"
#include "controls/timersleclock.h"

using namespace vz;

namespace {

struct FakeClock {
  std::int64_t ms = 1'000'000;
  // The lambda captures this, so a FakeClock must outlive every TimerSleClock it makes. The time
  // of day is fixed at 13:05:09.
  TimerSleClock make() {
    return TimerSleClock([this] { return ms; }, [] { return QTime(13, 5, 9); });
  }
  // Seconds become whole milliseconds, truncated: 9.9 gives 9900.
  void pass(double seconds) { ms += static_cast<std::int64_t>(seconds * 1000); }
};

}  // namespace

TEST(TimerSleClock, RunsAddUp) {
  FakeClock clock;
  TimerSleClock t = clock.make();
  EXPECT_TRUE(t.start());
  clock.pass(3);
  // While running, start returns false and keeps the original start point, so 3 + 7 seconds read
  // as 10.
  EXPECT_FALSE(t.start());  // a second start keeps the first one's time
  clock.pass(7);
  EXPECT_TRUE(t.stop());
  EXPECT_FALSE(t.stop());
  EXPECT_EQ(t.sleTimer(), Value(10));
  clock.pass(100);  // stopped time does not count
  t.start();
  clock.pass(5);
  // The 10 seconds of the first run carry over: 10 + 5.
  EXPECT_EQ(t.sleTimer(), Value(15));
  t.reset();
  EXPECT_FALSE(t.running());
  EXPECT_EQ(t.sleTimer(), Value(0));
  t.start();
  clock.pass(70'000);  // beyond 18 hours
  // The long run reads back whole as 70 000 seconds.
  EXPECT_EQ(t.sleTimer(), Value(70'000));
}

TEST(TimerSleClock, Styles) {
  struct Case {
    int style;
    double seconds;
    std::optional<Value> shown;
  } cases[] = {
      {TimerSleClock::Seconds, 9.9, Value(9)},
      {TimerSleClock::Minutes, 119, Value(1)},
      {TimerSleClock::Minutes, 120, Value(2)},
      {TimerSleClock::DecimalMinutes, 90, Value(1.5)},
      {TimerSleClock::DecimalMinutes, 100, Value(1.67)},
      {TimerSleClock::TimeOfDayText, 500, Value(QStringLiteral("13:05:09"))},
      {7, 10, std::nullopt},
  };
  // Seconds truncates 9.9 to 9. Minutes truncates 119 s to 1. DecimalMinutes gives two places, so
  // 100 s, which is 1.666 minutes, shows as 1.67. The unknown style 7 yields no value at all.
  for (const auto& c : cases) {
    FakeClock clock;
    TimerSleClock t = clock.make();
    t.setStyle(c.style);
    t.start();
    clock.pass(c.seconds);
    EXPECT_EQ(t.sleTimer(), c.shown) << c.style << " " << c.seconds;
  }
}

TEST(TimerSleClock, IntervalTakesEffectAtTheNextStart) {
  FakeClock clock;
  TimerSleClock t = clock.make();
  t.start();
  // 500 ms is the interval in force when none was set.
  EXPECT_EQ(t.runningInterval(), 500);
  t.setInterval(1000);
  // setInterval only stores the value. The running timer keeps 500 until it is started again.
  EXPECT_EQ(t.runningInterval(), 500);
  t.stop();
  t.start();
  EXPECT_EQ(t.runningInterval(), 1000);
}

namespace {
// The tabs are appended in the order A, B, C, D, all enabled, and the named one is selected.
TabStandardState fourTabs(const char* selected) {
  TabStandardState s;
  for (const char* n : {"A", "B", "C", "D"}) s.appendTab(Symbol(QString::fromLatin1(n)));
  s.selectTab(Symbol(QString::fromLatin1(selected)));
  return s;
}
Symbol sym(const char* n) { return Symbol(QString::fromLatin1(n)); }
}  // namespace

TEST(TabStandardState, NavigationOverDisabledTabs) {
  struct Case {
    const char* selected;
    std::vector<const char*> disabled;
    int key;
    const char* expect;
    bool changed;
  } cases[] = {
      {"B", {"C"}, vk::Right, "D", true}, {"B", {"C"}, vk::Home, "A", true},
      {"B", {"C"}, vk::End, "D", true},   {"B", {"C", "D"}, vk::Right, "B", false},  // nothing enabled after B
      {"D", {}, vk::Right, "D", false},                                              // no wrap-around
      {"A", {}, vk::Left, "A", false},    {"D", {"B", "C"}, vk::Left, "A", true},
      {"C", {"A"}, vk::Home, "B", true},  // the first tab disabled: the next enabled one
      {"A", {"D"}, vk::End, "C", true},
  };
  for (const auto& c : cases) {
    TabStandardState s = fourTabs(c.selected);
    for (const char* d : c.disabled) s.disable(sym(d));
    // Right and Left step to the nearest enabled tab in that direction and never wrap around. Home
    // and End pick the first or last enabled tab. When no enabled tab lies in that direction, the
    // key is still consumed but the selection stays.
    const auto r = s.keyDown(c.key);
    EXPECT_TRUE(r.consumed);
    EXPECT_EQ(r.selectionChanged, c.changed) << c.selected << " key " << c.key;
    EXPECT_EQ(s.selectedTab(), sym(c.expect)) << c.selected << " key " << c.key;
  }
  TabStandardState s = fourTabs("B");
  // Up and Down are passed on, and so is Right when no tab is selected.
  EXPECT_FALSE(s.keyDown(vk::Up).consumed);
  EXPECT_FALSE(s.keyDown(vk::Down).consumed);
  EXPECT_FALSE(TabStandardState().keyDown(vk::Right).consumed);  // no selected tab
}

TEST(TabStandardState, DisablingAndEnabling) {
  TabStandardState s = fourTabs("B");
  // Disabling the selected tab moves the selection to an enabled one, here A.
  EXPECT_TRUE(s.disable(sym("b")));  // names are case-insensitive
  EXPECT_EQ(s.selectedTab(), sym("A"));
  // A second disable of the same tab returns false and adds no duplicate entry.
  EXPECT_FALSE(s.disable(sym("B")));
  EXPECT_EQ(s.disabledTabs().size(), 1);
  EXPECT_FALSE(s.clickAllowed(sym("B")));
  // An empty symbol passes the click check.
  EXPECT_TRUE(s.clickAllowed(Symbol()));
  EXPECT_TRUE(s.selectTab(sym("B")));  // the program may select a disabled tab

  // The Ex variants leave the selected tab B as it is. enableAllEx keeps B disabled, and
  // disableAllEx adds the other three to it, making four.
  s.enableAllEx();
  EXPECT_TRUE(s.disabledTabs().contains(sym("B")));  // the selected tab keeps its state
  s.disableAllEx();
  EXPECT_EQ(s.disabledTabs().size(), 4);
  // Once B is enabled again, disableAllEx leaves it out, and the disabled list keeps the tabs in
  // their order.
  s.enable(sym("B"));
  s.disableAllEx();
  EXPECT_EQ(s.disabledTabs(), (QList<Symbol>{sym("A"), sym("C"), sym("D")}));
  EXPECT_TRUE(s.isEnabled(sym("B")));

  // Every tab disabled: disabling the selected one keeps the selection.
  EXPECT_FALSE(s.disable(sym("B")));
  EXPECT_EQ(s.selectedTab(), sym("B"));
  // With every other tab disabled, the search for the next tab lands on the selected tab itself.
  EXPECT_EQ(s.searchTab(TabStandardState::Next), sym("B"));

  // Deleting a tab also drops it from the disabled list. A second delete finds nothing and returns
  // false.
  EXPECT_TRUE(s.deleteTab(sym("C")));
  EXPECT_FALSE(s.disabledTabs().contains(sym("C")));
  EXPECT_FALSE(s.deleteTab(sym("C")));
  s.deleteAllTabs();
  EXPECT_TRUE(s.disabledTabs().isEmpty());
  // With no tabs left, the empty symbol counts as not enabled.
  EXPECT_FALSE(s.isEnabled(Symbol()));
}
