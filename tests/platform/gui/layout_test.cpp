#include <gtest/gtest.h>

#include "guitest.h"

#include <QRegularExpression>
#include <memory>

#include "platform/gui/dialogwindow.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/layoutcheck.h"

namespace vz::test {
namespace {

// Every template of the program (and of these tests), built as its window would be: no control
// overlaps another and every caption fits, at the screen's scale (this runs once more at 1.5).
TEST(Layout, EveryTemplateBuildsWithoutOverlapsOrCutCaptions) {
  const QList<const gui::DialogTemplate*> all = gui::allTemplates();
  ASSERT_FALSE(all.isEmpty());
  for (const gui::DialogTemplate* t : all) {
    const QString name = QString::fromUtf8(t->name);
    std::unique_ptr<QWidget> w;
    gui::Window* window = nullptr;
    if (t->style & gui::dlg::Page) {
      auto* f = new gui::FormWindow(nullptr, name);
      window = f;
      w.reset(f);
    } else {
      auto* d = new gui::DialogWindow(nullptr, name);
      window = d;
      w.reset(d);
    }
    w->ensurePolished();
    EXPECT_EQ(gui::checkLayout(*window), QStringList()) << t->name;
  }
}

// A caption reads as a sentence: no two blanks between its words (wider gaps line up examples).
TEST(Layout, NoCaptionHasTwoBlanksBetweenWords) {
  static const QRegularExpression twoBlanks(QStringLiteral("\\S  \\S"));
  for (const gui::DialogTemplate* t : gui::allTemplates())
    for (const gui::ControlTemplate& c : t->controls)
      EXPECT_FALSE(twoBlanks.match(QString::fromUtf8(c.text)).hasMatch()) << t->name << " " << c.name << ": " << c.text;
}

TEST(Layout, FindsOverlapsAndCutCaptions) {
  static const gui::DialogTemplate bad{"testBadLayout",
                                       {0, 0, 100, 50},
                                       "",
                                       {"MS Shell Dlg", 8},
                                       0,
                                       {{1, gui::dlg::PushButton, "PSHA", "Ein viel zu langer Text", {5, 5, 20, 14}},
                                        {2, gui::dlg::PushButton, "PSHB", "B", {20, 10, 20, 14}},
                                        {3, gui::dlg::FixedText, "FTC", "Text", {90, 30, 40, 8}}}};
  gui::DialogWindow d(nullptr, bad);
  const QStringList found = gui::checkLayout(d);
  EXPECT_EQ(found.size(), 3) << found.join("\n").toStdString();
}

}  // namespace
}  // namespace vz::test
