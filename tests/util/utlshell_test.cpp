/*
 * Tests the shell-style helpers: file operations with trash and undo, the folder and file
 * choosers, the format and input dialogs, the message pump and the tray icon. Most tests install a
 * ScriptedUiService through UiServiceGuard, so questions and file dialogs get queued answers and
 * are recorded for checking. Some then install gui::QtUiService to drive real Qt dialogs from a
 * hook or timer. File operations run in temporary directories, and TrashHome points the trash at a
 * temporary XDG data home. Tests that run a modal loop queue their actions with a zero-delay
 * timer, which fires once the loop is running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/base/uiservice.h"
#include "platform/desk/shellopen.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/qtuiservice.h"
#include "support/testsupport.h"
#include "util/utlchoosefolder.h"
#include "util/utlfiledialog.h"
#include "util/utlformatdialog.h"
#include "platform/gui/helpdisplay.h"
#include "util/utlinputdlg.h"
#include "util/utlmessagepump.h"
#include "util/utlshellfileoperation.h"
#include "util/utltrash.h"
#include "util/utltrayobject.h"

using namespace vz;

namespace {

// A temporary home for the trash, for the lifetime of the test.
class TrashHome {
 public:
  // Saves the old XDG_DATA_HOME and points it at the temporary directory, so the trash lands under
  // its Trash folder.
  TrashHome() : m_old(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", m_dir.path().toUtf8()); }
  ~TrashHome() {
    // A null saved value is taken as an unset variable, so it is removed rather than set to empty.
    if (m_old.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", m_old);
  }
  // This is the freedesktop trash layout: trashed files go in files, with one .trashinfo record
  // each in info.
  QString files() const { return m_dir.path() + "/Trash/files"; }
  QString info() const { return m_dir.path() + "/Trash/info"; }

 private:
  QTemporaryDir m_dir;
  QByteArray m_old;
};

}  // namespace

// A copy over an existing file keeps the replaced file in the trash; undo brings it back.
TEST(UtlShellFileOperation, CopyThenUndoRestoresTheReplacedFile) {
  TrashHome home;
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("src"));
  QDir().mkpath(dir.filePath("dst"));
  test::writeFile(dir.filePath("src/a.txt"), "new");
  test::writeFile(dir.filePath("src/b.txt"), "only");
  test::writeFile(dir.filePath("dst/a.txt"), "old");

  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  // Answers Yes to the overwrite question for a.txt; b.txt has no counterpart in dst and raises no
  // question.
  ui.answer(MsgAnswer::Yes);
  UtlShellFileOperation op;
  // A wildcard source, so both .txt files of src are copied.
  op.files = {dir.filePath("src/*.txt")};
  op.folder = dir.filePath("dst");
  // Returns the state just set, so a repeated call gives the same answer.
  EXPECT_TRUE(op.setAllowUndo(true));
  EXPECT_TRUE(op.setAllowUndo(true));
  op.copy();
  EXPECT_TRUE(op.success());
  EXPECT_FALSE(op.aborted());
  ASSERT_EQ(ui.messages().size(), 1u) << "one question for the file that is there";
  EXPECT_TRUE(ui.messages()[0].text.contains("a.txt"));
  EXPECT_EQ(test::readFile(dir.filePath("dst/a.txt")), "new");
  EXPECT_EQ(test::readFile(dir.filePath("dst/b.txt")), "only");
  // The replaced file went into the trash under its own name.
  EXPECT_EQ(test::readFile(home.files() + "/a.txt"), "old");
  const QByteArray record = test::readFile(home.info() + "/a.txt.trashinfo");
  // The record starts with the original path, percent-encoded but with slashes kept.
  EXPECT_TRUE(record.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(dir.filePath("dst/a.txt"), "/")));
  EXPECT_TRUE(record.contains("\nDeletionDate="));

  // Undo puts the old a.txt back from the trash, removes the newly copied b.txt and drops the
  // trash record.
  ASSERT_TRUE(op.undo());
  EXPECT_EQ(test::readFile(dir.filePath("dst/a.txt")), "old");
  EXPECT_FALSE(QFile::exists(dir.filePath("dst/b.txt")));
  EXPECT_FALSE(QFile::exists(home.info() + "/a.txt.trashinfo"));
  EXPECT_EQ(test::readFile(dir.filePath("src/a.txt")), "new") << "the sources stay";
  EXPECT_FALSE(op.undo()) << "nothing left to take back";

  // A copied folder goes to the trash on undo; the target folder itself stays.
  QDir().mkpath(dir.filePath("src/sub"));
  test::writeFile(dir.filePath("src/sub/c.txt"), "c");
  op.files = {dir.filePath("src/sub")};
  // The copy reuses the same folder; only the source changes, to a directory.
  op.copy();
  ASSERT_TRUE(op.success());
  EXPECT_EQ(test::readFile(dir.filePath("dst/sub/c.txt")), "c");
  ASSERT_TRUE(op.undo());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("dst/sub")));
  EXPECT_TRUE(QFileInfo(dir.filePath("dst")).isDir());
  EXPECT_EQ(test::readFile(home.files() + "/sub/c.txt"), "c");
}

TEST(UtlShellFileOperation, DeleteMoveRenameAndEarlyExits) {
  TrashHome home;
  QTemporaryDir dir;
  test::writeFile(dir.filePath("x.dbf"), "x");
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);

  UtlShellFileOperation op;
  // With no files the copy fails at once, without any question.
  op.copy();
  EXPECT_FALSE(op.success()) << "no files";
  op.files = {dir.filePath("x.dbf")};
  op.copy();
  EXPECT_FALSE(op.success()) << "no target";
  // Neither early exit asked the UI anything.
  EXPECT_TRUE(ui.requests().empty());

  // A delete needs no target; the question's No keeps the file.
  ui.answer(MsgAnswer::No);
  op.setAllowUndo(true);
  // No answers the confirmation, so the delete counts as aborted and not only as failed.
  op.deleteFiles();
  EXPECT_FALSE(op.success());
  EXPECT_TRUE(op.aborted());
  EXPECT_TRUE(QFile::exists(dir.filePath("x.dbf")));
  op.setNoConfirmation(true);
  op.deleteFiles();
  EXPECT_TRUE(op.success());
  EXPECT_FALSE(QFile::exists(dir.filePath("x.dbf")));
  // With undo on, the deleted file comes back from the trash.
  EXPECT_TRUE(op.undo());
  EXPECT_EQ(test::readFile(dir.filePath("x.dbf")), "x");

  // A move into a folder that is not there yet, created without asking.
  op.setNoConfirmMkDir(true);
  op.folder = dir.filePath("new/sub");
  // files still names x.dbf, which undo restored.
  op.move();
  EXPECT_TRUE(op.success());
  EXPECT_EQ(test::readFile(dir.filePath("new/sub/x.dbf")), "x");
  EXPECT_FALSE(QFile::exists(dir.filePath("x.dbf")));

  // Copy onto a name that is there, with a new name for the copy.
  op.files = {dir.filePath("new/sub/x.dbf")};
  // A copy onto its own name now gets a new name, with the prefix shown below.
  op.setRenameOnCollision(true);
  op.copy();
  EXPECT_TRUE(op.success());
  EXPECT_TRUE(QFile::exists(dir.filePath("new/sub/Kopie von x.dbf")));

  op.files = {dir.filePath("new/sub/x.dbf")};
  // For a rename, folder holds the new name, which lands in the file's own directory.
  op.folder = "y.dbf";
  op.rename();
  EXPECT_TRUE(op.success());
  EXPECT_TRUE(QFile::exists(dir.filePath("new/sub/y.dbf")));
  // A copy of nothing fails and makes no target folder.
  op.files = {dir.filePath("missing.dbf")};
  op.folder = dir.filePath("kopien");
  op.copy();
  EXPECT_FALSE(op.success());
  // The copy fails before the target folder is made.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("kopien")));

  EXPECT_FALSE(op.setAllowUndo(false));
  EXPECT_FALSE(op.setAllowUndo(false));
  // The undo bit is gone, and the three flags set above remain.
  EXPECT_EQ(op.flags(), UtlShellFileOperation::kNoConfirmation | UtlShellFileOperation::kNoConfirmMkDir |
                            UtlShellFileOperation::kRenameOnCollision);
}

// Long copies report their progress; a cancel there ends the copy and leaves no part behind.
TEST(UtlShellFileOperation, ProgressAndCancel) {
  QTemporaryDir dir;
  const QString big = dir.filePath("big.bin");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is 3 MiB beyond the threshold, so the copy reports progress several times.
    ASSERT_TRUE(f.resize(UtlShellFileOperation::kProgressThreshold + 3 * 1024 * 1024));
  }
  QDir().mkpath(dir.filePath("to"));
  UtlShellFileOperation op;
  op.files = {big};
  op.folder = dir.filePath("to");
  std::vector<qint64> seen;
  op.progress = [&](const QString&, qint64 done, qint64 total) {
    EXPECT_EQ(total, QFileInfo(big).size());
    seen.push_back(done);
    // On the fourth call seen.size() is 4, so that call returns false and cancels the copy.
    return seen.size() < 4;
  };
  op.copy();
  EXPECT_FALSE(op.success());
  EXPECT_TRUE(op.aborted());
  EXPECT_EQ(seen.size(), 4u);
  // Hidden files are listed too, so no temporary part may survive the cancel.
  EXPECT_TRUE(QDir(dir.filePath("to")).entryList(QDir::Files | QDir::Hidden).isEmpty());

  seen.clear();
  op.progress = [&](const QString&, qint64 done, qint64) {
    seen.push_back(done);
    return true;
  };
  op.copy();
  EXPECT_TRUE(op.success());
  // The last report covers the whole file.
  EXPECT_EQ(seen.back(), QFileInfo(big).size());
  EXPECT_EQ(QFileInfo(dir.filePath("to/big.bin")).size(), QFileInfo(big).size());
}

TEST(UtlChooseFolder, AsksThroughTheUiService) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  UtlChooseFolder chooser(nullptr, 16);
  // Returns the state just set; with folders wanted, the start is 0.
  EXPECT_TRUE(chooser.setWantFolders(true));
  EXPECT_EQ(chooser.startFolder, 0);
  chooser.caption = "Sicherung wählen";
  chooser.show();
  // The scripted service has no file answer queued, so the choice ends as a cancel.
  EXPECT_EQ(chooser.folder(), "") << "cancelled";
  ASSERT_EQ(ui.requests().size(), 1u);
  EXPECT_EQ(ui.requests()[0].file.kind, FileDialogKind::Folder);
  EXPECT_EQ(ui.requests()[0].file.caption, "Sicherung wählen");
  EXPECT_EQ(ui.requests()[0].file.directory, QDir::homePath());

  // path drops the trailing slash, and folder is its last part.
  ui.answerFiles({"/media/stick/Backup/"});
  chooser.show();
  EXPECT_EQ(chooser.folder(), "Backup");
  EXPECT_EQ(chooser.path(), "/media/stick/Backup");
  ui.answerFiles({"/"});
  chooser.show();
  // The root stays a single slash.
  EXPECT_EQ(chooser.path(), "/");

  // Wanting printers sets the start to 4, and show then asks nothing.
  EXPECT_TRUE(chooser.setWantPrinters(true));
  EXPECT_EQ(chooser.startFolder, 4);
  chooser.show();
  EXPECT_EQ(ui.requests().size(), 3u) << "no chooser for the printers";
  chooser.setWantPrinters(false);
  EXPECT_EQ(chooser.startFolder, 0);
}

TEST(UtlFileDialog, FiltersNamesAndResults) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  UtlOpenDialog open;
  open.setFilter("*.txt", "Text");
  // Description and pattern each end in NUL, and an extra NUL closes the block.
  EXPECT_EQ(open.filterBlock(), QByteArray("Text\0*.txt\0\0", 12));
  // Three names for two patterns, so the lists are refused and the earlier filter stays.
  open.setFilter(QStringList{"*.a", "*.b"}, QStringList{"A", "B", "C"}, 2);
  EXPECT_EQ(open.filterList(), (QStringList{"Text", "*.txt"})) << "lists of different lengths";
  EXPECT_EQ(open.filterIndex(), 2);
  open.setFilter(QStringList{"*.dbf", "*.ntx;*.cdx"}, QStringList{"Tabellen", "Indizes"}, 2);
  EXPECT_FALSE(open.show());
  EXPECT_TRUE(open.fileNames().isEmpty());
  const FileRequest& r = ui.requests().back().file;
  EXPECT_EQ(r.fileName, "*.*");
  // The chosen second filter comes first, and patterns split at ';' are joined with spaces.
  EXPECT_EQ(r.filters, (QStringList{"Indizes (*.ntx *.cdx)", "Tabellen (*.dbf)"}));

  open.setStyle(UtlStandardFileDialog::kAllowMultiSelect);
  ui.answerFiles({"/d/a.dbf", "/d/b.dbf"});
  EXPECT_TRUE(open.show());
  EXPECT_TRUE(ui.requests().back().file.multiple);
  // With multiple choice, the result is the directory followed by the bare names, and fileName is
  // empty.
  EXPECT_EQ(open.fileNames(), (QStringList{"/d", "a.dbf", "b.dbf"}));
  EXPECT_EQ(open.fileName(), "");

  UtlSaveDialog save(nullptr, "liste");
  // A save dialog hides the read-only box by default.
  EXPECT_TRUE(save.style() & UtlStandardFileDialog::kHideReadOnly);
  save.defExt = "csv";
  ui.answerFiles({"/d/liste"});
  EXPECT_TRUE(save.show());
  // The default extension is added to a name that has none.
  EXPECT_EQ(save.fileName(), "/d/liste.csv");
  EXPECT_EQ(ui.requests().back().file.kind, FileDialogKind::Save);
}

namespace {
// An open dialog that notes the events its hook hands on.
struct WatchedOpenDialog : UtlOpenDialog {
  QStringList seen;
  std::function<void(const FileDialogEvent&)> onEvent;
  std::function<bool(const QString& name)> refuse;  // asked for each choice

 protected:
  // Each override records its call in seen, so the order of hook calls can be checked.
  void initDlg(const FileDialogEvent&) override { seen << "init"; }
  void endInitDlg(const FileDialogEvent& e) override {
    seen << "shown";
    if (onEvent) onEvent(e);
  }
  bool dispatch(const FileDialogEvent& e) override {
    if (e.kind == FileDialogEvent::Kind::CurrentChanged) seen << "current " + QFileInfo(e.value).fileName();
    // Returning true refuses the chosen file, and the dialog is asked again.
    if (e.kind == FileDialogEvent::Kind::FileOk && refuse) return refuse(QFileInfo(e.value).fileName());
    return false;
  }
  bool help() override {
    seen << "help";
    return true;
  }
  void onClose(const FileDialogEvent&) override { seen << "close"; }
};
}  // namespace

// The captions of the controls, the read-only box and the hook reach the dialog that the UI
// service shows; the box's state comes back in the style.
TEST(UtlFileDialog, CaptionsReadOnlyBoxAndHook) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  WatchedOpenDialog open;
  open.editText = "Dateiname:";
  open.comboFiltersText = "Dateityp:";
  open.okText = "Ö&ffnen";
  open.cancelText = "Abbrechen";
  open.comboDriveText = "Suchen in:";
  open.checkText = "Nur lesen";
  open.helpText = "&Hilfe";
  ui.answerFiles({"/d/a.dbf"});
  ui.readOnlyAnswer = true;
  ASSERT_TRUE(open.show());
  const FileRequest& r = ui.requests().back().file;
  // The labels go in the order: drive, edit, filters, ok, cancel, file list. No list text was set,
  // so the last one is empty.
  EXPECT_EQ(r.labels, (FileDialogLabels{"Suchen in:", "Dateiname:", "Dateityp:", "Ö&ffnen", "Abbrechen", ""}));
  EXPECT_TRUE(r.readOnlyBox);
  EXPECT_EQ(r.readOnlyText, "Nur lesen");
  EXPECT_TRUE(r.helpButton);
  EXPECT_EQ(r.helpText, "&Hilfe");
  // The ticked box comes back as kReadOnly in the style.
  EXPECT_TRUE(open.style() & UtlStandardFileDialog::kReadOnly);
  // The hook sees init, shown, the current file, then close, in that order.
  EXPECT_EQ(open.seen, (QStringList{"init", "shown", "current a.dbf", "close"}));

  // Hidden box, no hook: nothing of them in the request.
  open.setStyle(UtlStandardFileDialog::kHideReadOnly | UtlStandardFileDialog::kEnableHook, true);
  open.setStyle(UtlStandardFileDialog::kEnableHook, false);
  open.seen.clear();
  ui.answerFiles({"/d/b.dbf"});
  ASSERT_TRUE(open.show());
  EXPECT_FALSE(ui.requests().back().file.readOnlyBox);
  EXPECT_FALSE(ui.requests().back().file.hook);
  // With the hook off, none of the overrides run.
  EXPECT_TRUE(open.seen.isEmpty());
  UtlSaveDialog save;
  save.show();
  EXPECT_FALSE(ui.requests().back().file.readOnlyBox);

  // Qt's own dialog shows the captions and the box; the hook sees it and chooses.
  QTemporaryDir dir;
  test::writeFile(dir.filePath("liste.dbf"), "x");
  gui::QtUiService qt;
  UiServiceGuard real(&qt);
  WatchedOpenDialog shown;
  shown.editText = "Dateiname:";
  shown.okText = "Ö&ffnen";
  shown.checkText = "Nur lesen";
  shown.helpText = "Hilfe!";
  shown.setInitialDirectory(dir.path());
  QString label, accept, box;
  shown.onEvent = [&](const FileDialogEvent& e) {
    // e.dialog is the QFileDialog that Qt's service shows.
    auto* d = qobject_cast<QFileDialog*>(e.dialog);
    ASSERT_NE(d, nullptr);
    label = d->labelText(QFileDialog::FileName);
    accept = d->labelText(QFileDialog::Accept);
    // The box and the help button are found by their object names.
    auto* readOnly = d->findChild<QCheckBox*>("readOnlyBox");
    ASSERT_NE(readOnly, nullptr);
    box = readOnly->text();
    readOnly->setChecked(true);
    auto* help = d->findChild<QPushButton*>("helpButton");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "Hilfe!");
    // The click reaches the help override, which records it in seen.
    help->click();
    d->selectFile(dir.filePath("liste.dbf"));
    static_cast<QDialog*>(d)->accept();  // public in the base
  };
  ASSERT_TRUE(shown.show());
  EXPECT_EQ(label, "Dateiname:");
  EXPECT_EQ(accept, "Ö&ffnen");
  EXPECT_EQ(box, "Nur lesen");
  EXPECT_EQ(shown.fileName(), QFileInfo(dir.filePath("liste.dbf")).absoluteFilePath());
  EXPECT_TRUE(shown.style() & UtlStandardFileDialog::kReadOnly);
  EXPECT_TRUE(shown.seen.contains("help"));
  EXPECT_EQ(shown.seen.first(), "init");
  EXPECT_EQ(shown.seen.last(), "close");

  // The dialog classes of their own set the captions when they first show.
  UtlOpenDialogEx ex;
  ex.editText = "Name:";
  ex.cancelText = "Zurück";
  ex.checkText = "Nur lesen";
  ex.show();
  EXPECT_EQ(ex.labelText(QFileDialog::FileName), "Name:");
  EXPECT_EQ(ex.labelText(QFileDialog::Reject), "Zurück");
  ASSERT_NE(ex.findChild<QCheckBox*>("readOnlyBox"), nullptr);
  ex.close();
  UtlSaveAsDialogEx saveEx;
  saveEx.comboFiltersText = "Typ:";
  saveEx.show();
  EXPECT_EQ(saveEx.labelText(QFileDialog::FileType), "Typ:");
  // The save variant accepts in save mode.
  EXPECT_EQ(saveEx.acceptMode(), QFileDialog::AcceptSave);
  saveEx.close();
}

// The file list's label, a template of the caller's below the fields, and a hook that refuses a
// choice: through the scripted service and through Qt's own dialog.
TEST(UtlFileDialog, ListLabelTemplateAndRefusedChoice) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  WatchedOpenDialog open;
  open.listBoxText = "&Dateien:";
  open.refuse = [](const QString& name) { return name == "alt.dbf"; };
  // Two answers are queued. The hook refuses the first, so the dialog is asked again and takes the
  // second.
  ui.answerFiles({"/d/alt.dbf"});
  ui.answerFiles({"/d/neu.dbf"});
  ASSERT_TRUE(open.show());
  EXPECT_EQ(ui.requests().back().file.labels.fileList, "&Dateien:");
  EXPECT_EQ(open.fileName(), "/d/neu.dbf") << "the refused choice is followed by the next";
  // One answer only: after the refusal the next request finds none and ends as a cancel.
  ui.answerFiles({"/d/alt.dbf"});
  EXPECT_FALSE(open.show()) << "refused, then cancelled";
  EXPECT_TRUE(open.fileNames().isEmpty());

  using namespace gui::dlg;
  // The template holds a single check box, id 100, named CHKKOPIE, shown below the file dialog's
  // fields.
  static const gui::DialogTemplate kopie{"testDateiKopie",
                                         {0, 0, 120, 16},
                                         "",
                                         {"MS Shell Dlg", 8},
                                         Page,
                                         {{100, CheckBox, "CHKKOPIE", "Als &Kopie öffnen", {4, 2, 110, 12}}}};
  QTemporaryDir dir;
  test::writeFile(dir.filePath("alt.dbf"), "x");
  test::writeFile(dir.filePath("neu.dbf"), "x");
  gui::QtUiService qt;
  UiServiceGuard real(&qt);
  WatchedOpenDialog shown;
  shown.listBoxText = "&Dateien:";
  shown.resourceDlg = &kopie;
  shown.setInitialDirectory(dir.path());
  QStringList offered;
  shown.refuse = [&](const QString& name) {
    offered << name;
    // The template's box must be ticked before an old table is taken.
    auto* box = shown.resourceWindow() ? shown.resourceWindow()->control<gui::CheckBox>(u"chkKopie") : nullptr;
    return name == "alt.dbf" && !(box && box->isChecked());
  };
  shown.onEvent = [&](const FileDialogEvent& e) {
    auto* d = qobject_cast<QFileDialog*>(e.dialog);
    ASSERT_NE(d, nullptr);
    QTimer::singleShot(0, d, [d] { d->reject(); });  // ends it whatever happens below
    auto* label = d->findChild<QLabel*>("fileListLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "&Dateien:");
    ASSERT_NE(shown.resourceWindow(), nullptr);
    EXPECT_TRUE(shown.resourceWindow()->isVisible());
    d->selectFile(dir.filePath("alt.dbf"));
    static_cast<QDialog*>(d)->accept();
    // The first accept is refused because the box is unticked, so the dialog stays open.
    EXPECT_TRUE(d->isVisible()) << "refused";
    shown.resourceWindow()->control<gui::CheckBox>(u"CHKKOPIE")->setChecked(true);
    // With the box now ticked, the hook lets alt.dbf through.
    static_cast<QDialog*>(d)->accept();
    EXPECT_FALSE(d->isVisible());
  };
  ASSERT_TRUE(shown.show());
  // The hook saw the file twice, once for each accept.
  EXPECT_EQ(offered, (QStringList{"alt.dbf", "alt.dbf"}));
  EXPECT_EQ(shown.fileName(), QFileInfo(dir.filePath("alt.dbf")).absoluteFilePath());
  EXPECT_EQ(shown.resourceWindow(), nullptr) << "gone with the dialog";

  // The dialog classes of their own: the help button and the read-only box's state.
  UtlOpenDialogEx ex;
  ex.setDirectory(dir.path());
  ex.helpText = "&Hilfe";
  ex.checkText = "Nur lesen";
  int helped = 0;
  QObject::connect(&ex, &UtlOpenDialogEx::helpRequested, [&] { ++helped; });
  QTimer::singleShot(0, &ex, [&] {
    // ASSERT macros return from the function they are in. The inner lambda keeps a failure from
    // skipping the reject below, so exec always ends.
    [&] {
      auto* help = ex.findChild<QPushButton*>("helpButton");
      ASSERT_NE(help, nullptr);
      EXPECT_EQ(help->text(), "&Hilfe");
      help->click();
      auto* box = ex.findChild<QCheckBox*>("readOnlyBox");
      ASSERT_NE(box, nullptr);
      box->setChecked(true);
      ex.selectFile(dir.filePath("neu.dbf"));
      static_cast<QDialog&>(ex).accept();
    }();
    if (ex.isVisible()) ex.reject();
  });
  // exec runs its loop until the timer accepts.
  EXPECT_EQ(ex.exec(), QDialog::Accepted);
  EXPECT_EQ(helped, 1);
  EXPECT_TRUE(ex.readOnly);
  UtlSaveAsDialogEx saveEx;
  saveEx.show();
  EXPECT_EQ(saveEx.findChild<QPushButton*>("helpButton"), nullptr) << "no help text, no button";
  saveEx.close();
}

TEST(UtlFormatDialog, NoDiskIsFormattedHere) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  // An empty drive: show asks nothing and fails.
  UtlFormatDialog empty(nullptr, "");
  EXPECT_TRUE(empty.success()) << "nothing tried yet";
  EXPECT_FALSE(empty.show());
  EXPECT_TRUE(ui.requests().empty());

  QTemporaryDir bin;
  const QByteArray oldPath = qgetenv("PATH");
  // An executable gnome-disks in a private directory, which then becomes the whole PATH.
  test::writeFile(bin.filePath("gnome-disks"), "#!/bin/sh\n");
  QFile::setPermissions(bin.filePath("gnome-disks"), QFile::ReadOwner | QFile::ExeOwner);
  qputenv("PATH", bin.path().toUtf8());
  QStringList started;
  // The starter records the program instead of running it; the previous starter is kept to put
  // back.
  auto previous = desk::setProgramStarter([&](const QString& program, const QStringList&) {
    started << program;
    return true;
  });
  UtlFormatDialog dlg(nullptr, "b:");
  dlg.quickFormat = dlg.system = true;
  // Quick format and system still leave the option bits at 0.
  EXPECT_EQ(dlg.formatOptions(), 0);
  ui.answer(MsgAnswer::Yes);
  EXPECT_FALSE(dlg.show());
  EXPECT_EQ(dlg.lastReturnCode(), 4294967293u);
  ASSERT_EQ(ui.messages().size(), 1u);
  // The message names the drive in capitals.
  EXPECT_TRUE(ui.messages()[0].text.contains("Laufwerk B:"));
  // The tool found on PATH is started once.
  EXPECT_EQ(started, QStringList{bin.filePath("gnome-disks")});

  // A PATH without the tool leads only to a notice, and nothing is started.
  qputenv("PATH", bin.filePath("none").toUtf8());
  dlg.show();
  EXPECT_EQ(ui.messages().back().icon, MsgIcon::Information) << "without a disk tool only the notice";
  EXPECT_EQ(started.size(), 1);
  // Restores the starter and PATH for later tests.
  desk::setProgramStarter(previous);
  qputenv("PATH", oldPath);
}

TEST(UtlInputDlg, AsksForOneLine) {
  {
    UtlInputDlg dlg;
    EXPECT_EQ(dlg.caption(), "Caption");
    EXPECT_EQ(dlg.prompt(), "Prompt");
    dlg.input = "vorher";
    // show runs modally, so the timer acts inside the running dialog.
    QTimer::singleShot(0, &dlg, [&] {
      EXPECT_EQ(dlg.valueText()->text(), "vorher");
      dlg.valueText()->setText("geändert");
      dlg.cancelPb();
    });
    dlg.show();
    // Cancel gives result 2 and leaves input as it was, ignoring the edited field.
    EXPECT_EQ(dlg.result(), 2);
    EXPECT_EQ(dlg.input, "vorher");
  }
  UtlInputDlg dlg;
  dlg.setPrompt("Name:");
  dlg.setOk("Übernehmen");
  dlg.input = "x";
  QTimer::singleShot(0, &dlg, [&] {
    dlg.valueText()->setText("");
    dlg.okPb();
  });
  dlg.show();
  // OK gives result 1 and takes the field even when it is empty.
  EXPECT_EQ(dlg.result(), 1);
  EXPECT_EQ(dlg.input, "");

  // F1 opens the help (no window of the program shows this dialog, so it has no page of its own).
  auto* f1 = dlg.findChild<QShortcut*>();
  ASSERT_TRUE(f1);
  EXPECT_EQ(f1->key(), QKeySequence(Qt::Key_F1));
  emit f1->activated();
  EXPECT_TRUE(dlg.helpDisplay()->shownPage().isLocalFile());
  dlg.helpDisplay()->close();
}

TEST(UtlMessagePump, OtherWindowsWaitWhileItRuns) {
  QWidget other;
  other.show();
  QWidget alreadyOff;
  alreadyOff.show();
  alreadyOff.setEnabled(false);
  QWidget window;
  auto* child = new QPushButton("x", &window);
  int childPresses = 0;
  int latePresses = 0;
  QObject::connect(child, &QPushButton::pressed, [&] { ++childPresses; });
  auto press = [](QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &r);
  };

  // doModal runs until stopModal, a quit event, or the window's deletion.
  UtlMessagePump pump(&window);
  bool checked = false;
  QTimer::singleShot(0, &window, [&] {
    checked = true;
    EXPECT_TRUE(window.isVisible());
    // Other windows are disabled while the pump runs.
    EXPECT_FALSE(other.isEnabled());
    // A window that opened meanwhile is enabled, but its clicks are dropped.
    QPushButton late("late");
    late.show();
    QObject::connect(&late, &QPushButton::pressed, [&] { ++latePresses; });
    press(&late);
    // A child of the pump's own window still gets its click.
    press(child);
    pump.stopModal();
  });
  pump.doModal();
  EXPECT_TRUE(checked);
  EXPECT_EQ(latePresses, 0);
  EXPECT_EQ(childPresses, 1);
  // Only windows the pump disabled are enabled again.
  EXPECT_TRUE(other.isEnabled());
  EXPECT_FALSE(alreadyOff.isEnabled()) << "a window disabled before stays disabled";

  // With the second argument set, the window's children wait too.
  UtlMessagePump holding(&window, true);
  QTimer::singleShot(0, &window, [&] {
    press(child);
    QEvent quit(QEvent::Quit);
    // A quit event sent to the application ends the loop.
    QApplication::sendEvent(qApp, &quit);
  });
  holding.doModal();
  EXPECT_EQ(childPresses, 1) << "with hold children the child waits too";
  EXPECT_FALSE(holding.isRunning()) << "the quit request ended the loop";
  EXPECT_TRUE(other.isEnabled());

  auto* doomed = new QWidget;
  UtlMessagePump ending(doomed);
  // Deleting the window inside the loop ends the loop, and the other windows are enabled again.
  QTimer::singleShot(0, doomed, [&] { delete doomed; });
  ending.doModal();
  EXPECT_TRUE(other.isEnabled());
}

TEST(UtlTrayObject, KeepsItsRecordAndShowsWithoutATray) {
  QWidget window;
  window.setWindowTitle("VU-ZIRE");
  UtlTrayObject tray(&window);
  // The tooltip starts as the window title.
  EXPECT_EQ(tray.tooltip(), "VU-ZIRE");
  EXPECT_EQ(tray.message(), 0x8002u);
  tray.refresh();
  EXPECT_EQ(tray.adds(), 0) << "refresh of a hidden icon does nothing";
  tray.show();
  // The first show adds the icon; the second only modifies it.
  tray.show();
  EXPECT_EQ(tray.adds(), 1);
  EXPECT_EQ(tray.modifies(), 1);
  EXPECT_TRUE(tray.isVisible());
  tray.setTooltip(QString(100, 't'));
  // A 100-character tip is shown cut to 63 characters, and the change counts as a modify.
  EXPECT_EQ(tray.shownTip().size(), 63);
  EXPECT_EQ(tray.modifies(), 2);
  QPixmap pm(16, 16);
  pm.fill(Qt::blue);
  tray.setIcon(QIcon(pm));
  EXPECT_TRUE(tray.hasIcon());
  // A null icon hides the icon but keeps the last one set.
  tray.setIcon(QIcon());
  EXPECT_FALSE(tray.hasIcon());
  EXPECT_FALSE(tray.icon().isNull()) << "the icon stays, only not shown";
  // Without a window the icon is hidden.
  tray.setWindow(nullptr);
  EXPECT_FALSE(tray.isVisible());
}
