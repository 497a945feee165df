/*
 * Checks how HelpDisplay turns a help file name and a topic into a page URL, shows that page, and
 * answers F1 in a dialog. The fixture writes a small help tree into a temporary folder and points
 * the static help directory at it. Every expected URL is built by page() from that folder, so
 * results compare as plain strings. The directory setting is shared by all HelpDisplay objects, so
 * each test puts it back to empty when it ends.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include <QDir>
#include <QTest>
#include <QTemporaryDir>

#include "platform/gui/dialogwindow.h"
#include "platform/gui/helpdisplay.h"
#include "support/testsupport.h"

namespace vz::test {
namespace {

struct HelpFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The anchor named Buchungen inside index.html is what the topic "buchungen" is expected to
    // reach.
    writeFile(dir.filePath("index.html"), "<html><body><h1>Hilfe</h1><a name=\"Buchungen\"></a></body></html>");
    writeFile(dir.filePath("Etat.html"), "<html><body>Etat</body></html>");
    QDir(dir.path()).mkdir("ReportPro2");
    writeFile(dir.filePath("ReportPro2/index.html"), "<html><body>Report</body></html>");
    gui::HelpDisplay::setHelpDirectory(dir.path());
  }
  void TearDown() override { gui::HelpDisplay::setHelpDirectory({}); }
  QString page(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)).toString(); }
  QTemporaryDir dir;
};

TEST_F(HelpFixture, ATopicOpensItsPageItsAnchorOrTheIndex) {
  const gui::HelpDisplay help(QStringLiteral("/opt/vuzire/vuzire.chm"));
  struct Case {
    const char* topic;
    QString url;
  };
  // Topics match page names regardless of case. A topic that only names an anchor in index.html
  // gets the index with that anchor. Anything else, including an empty topic or one holding a
  // path, falls back to the index.
  const Case cases[] = {
      {"Etat", page("Etat.html")},
      {"ETAT", page("Etat.html")},
      {"buchungen", page("index.html") + "#Buchungen"},
      {"Lieferanten", page("index.html")},  // missing topic
      {"", page("index.html")},
      {"../Etat", page("index.html")},  // topics are names, not paths
  };
  // Streaming the topic puts the failing case into the message.
  for (const Case& c : cases) EXPECT_EQ(help.resolve(QString::fromUtf8(c.topic)).toString(), c.url) << c.topic;
  // A help file whose base name matches a subfolder, here reportpro2 against ReportPro2, is
  // expected to read its pages from that folder.
  EXPECT_EQ(gui::HelpDisplay(QStringLiteral("reportpro2.chm")).resolve({}).toString(), page("ReportPro2/index.html"));
}

TEST_F(HelpFixture, TheHelpWindowShowsThePage) {
  gui::HelpDisplay help(QStringLiteral("vuzire.hlp"));
  EXPECT_TRUE(help.show(QStringLiteral("Etat")));
  EXPECT_EQ(help.shownPage().toString(), page("Etat.html"));
  // Closing the window keeps it from outliving the temporary folder.
  help.close();
}

// F1 in a window that no control takes opens the page named after the window's layout.
TEST_F(HelpFixture, F1OpensTheWindowsPage) {
  writeFile(dir.filePath("testkopierziel.html"), "<html><body>Kopierziel</body></html>");
  gui::DialogWindow dialog(nullptr, u"testKopierziel");
  // The topic is the layout name in lower case, which is why the page was written as
  // testkopierziel.html.
  EXPECT_EQ(dialog.helpTopic(), "testkopierziel");
  dialog.show();
  // Letting the show events run first makes the dialog ready to take the key press.
  QApplication::processEvents();
  QTest::keyClick(&dialog, Qt::Key_F1);
  // F1 goes through the shared instance, not a local one, so that is where the page is looked up.
  EXPECT_EQ(gui::HelpDisplay::shared().shownPage().toString(), page("testkopierziel.html"));
  gui::HelpDisplay::shared().close();
}

TEST(Help, NoHelpAtAllIsReportedNotShown) {
  QTemporaryDir empty;
  gui::HelpDisplay::setHelpDirectory(empty.path());
  gui::HelpDisplay help(QStringLiteral("vuzire.chm"));
  // An empty help folder has no index to fall back to, so show reports false instead of opening a
  // window.
  EXPECT_FALSE(help.show(QStringLiteral("Etat")));
  gui::HelpDisplay::setHelpDirectory({});
}

}  // namespace
}  // namespace vz::test
