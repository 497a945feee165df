#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/helpdisplay.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

QString helpDir() { return QStringLiteral(VZ_SOURCE_DIR) + QStringLiteral("/help"); }

QString topicOf(const char* templateName) {
  QString name = QString::fromUtf8(templateName).toLower();
  if (name.endsWith("_vo")) name.chop(3);
  return name;
}

}  // namespace

// Every window of the program has its German help page (its own, or one that names it among its
// windows), the index links each page, and every page is German with a heading.
TEST(HelpPages, EveryWindowHasItsPageAndTheIndexIsComplete) {
  const QString index = QString::fromUtf8(test::readFile(helpDir() + "/index.html"));
  ASSERT_FALSE(index.isEmpty());
  gui::HelpDisplay::setHelpDirectory(helpDir());
  const gui::HelpDisplay help(QString{});
  // Windows no command of the program shows have no page: a page describes only what a user
  // can reach (the calculator of the calculator fields no window has, the large-fonts and
  // desktop-indexer notices, the library's input line, the diskette-set writer without a menu item).
  const QStringList unreachable{"popupcalc", "dlgschrift", "dlgmsi", "utlinputdlg", "backupwnd"};
  QStringList topics{"hauptfenster"};
  for (const gui::DialogTemplate* t : gui::allTemplates())
    if (!unreachable.contains(topicOf(t->name))) topics << topicOf(t->name);
  for (const QString& topic : topics) {
    const QString file = help.resolve(topic).toLocalFile();
    EXPECT_FALSE(file.isEmpty() || QFileInfo(file).fileName() == "index.html") << topic.toStdString();
    EXPECT_TRUE(index.contains("href=\"" + QFileInfo(file).fileName() + "\"")) << topic.toStdString();
    const QString page = QString::fromUtf8(test::readFile(file));
    EXPECT_TRUE(page.contains("lang=\"de\"") && page.contains("<h1>")) << topic.toStdString();
  }
  gui::HelpDisplay::setHelpDirectory({});
  // No page is left out of the index.
  for (const QString& f : QDir(helpDir()).entryList({"*.html"}, QDir::Files)) {
    if (f == "index.html") continue;
    EXPECT_TRUE(index.contains("href=\"" + f + "\"")) << f.toStdString();
  }
}

// Opened while a modal dialog runs, the help window belongs to the dialog and takes input (a
// blocked window would drop the keys); when the dialog ends it stands on its own again.
TEST(HelpPages, HelpIsUsableBesideAModalDialog) {
  QTemporaryDir dir;
  QString text = "<html><body><h1>Lang</h1>";
  for (int i = 0; i < 300; ++i) text += QStringLiteral("<p>Zeile %1</p>").arg(i);
  test::writeFile(dir.filePath("index.html"), text.toUtf8() + "</body></html>");
  gui::HelpDisplay::setHelpDirectory(dir.path());

  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

  gui::HelpDisplay help(QStringLiteral("vuzire.chm"));
  ASSERT_TRUE(help.show());
  auto* viewer = qobject_cast<QTextBrowser*>(help.window());
  ASSERT_NE(viewer, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(viewer->isWindow());
  EXPECT_EQ(viewer->parentWidget(), &dialog);
  viewer->activateWindow();
  viewer->setFocus();
  QApplication::processEvents();
  QTest::keyClick(viewer->windowHandle(), Qt::Key_PageDown);
  EXPECT_GT(viewer->verticalScrollBar()->value(), 0);

  dialog.hide();
  EXPECT_EQ(viewer->parentWidget(), nullptr);
  EXPECT_TRUE(viewer->isVisible());

  // Help that was open before a dialog comes follows the dialog too.
  QDialog later;
  later.setWindowModality(Qt::ApplicationModal);
  later.show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(viewer->parentWidget(), &later);
  EXPECT_TRUE(viewer->isVisible());
  later.hide();
  help.close();
  gui::HelpDisplay::setHelpDirectory({});
}

// The handbook is the index and every page it links to, printed to one PDF with a page each.
TEST(HelpPages, HandbookIsAPdfOfThePages) {
  QTemporaryDir out;
  gui::HelpDisplay::setHelpDirectory(helpDir());
  const gui::HelpDisplay help(QStringLiteral("vuzire.chm"));
  QString why;
  const QString pdf = out.filePath("Handbuch.pdf");
  ASSERT_TRUE(help.writeHandbook(pdf, &why)) << why.toStdString();
  const QByteArray bytes = test::readFile(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]"));
  const qsizetype linked = QDir(helpDir()).entryList({"*.html"}, QDir::Files).size();
  EXPECT_GE(pages, linked);
  gui::HelpDisplay::setHelpDirectory(out.filePath("fehlt"));
  EXPECT_FALSE(help.writeHandbook(pdf, &why));
  EXPECT_FALSE(why.isEmpty());
  gui::HelpDisplay::setHelpDirectory({});
}
