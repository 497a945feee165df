#pragma once

#include <QFileDialog>
#include <QPrinter>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

#include "platform/base/uiservice.h"

namespace vz::gui {

// The program's UI service: Qt message boxes with German buttons, file and folder choosers and the
// print dialog. Escape and the close box give the box's cancel-like answer (cancelAnswer()).
class QtUiService : public UiService {
 public:
  QtUiService();
  ~QtUiService() override;

  MsgAnswer message(const MessageRequest& request) override;
  QStringList chooseFiles(const FileRequest& request) override;
  bool choosePrinter(const QString& caption) override;
  std::optional<QString> askPassword(const QString& caption, const QString& prompt) override;
  void setBusy(bool on) override;
  // A QProgressDialog that shows at once; pending events run at each change.
  std::unique_ptr<Progress> progress(const ProgressRequest& request) override;

  // The printer the last confirmed print dialog set up.
  QPrinter& printer() { return *m_printer; }

 private:
  std::unique_ptr<QPrinter> m_printer;
};

// Qt's own (non-native) file dialog with the texts of its controls: every non-empty label is
// set; the others keep Qt's.
void setFileDialogLabels(QFileDialog& dialog, const FileDialogLabels& labels);
// A "read-only" box under the dialog's fields (the text empty: "Schreibgeschützt öffnen").
QCheckBox* addReadOnlyBox(QFileDialog& dialog, const QString& text, bool checked);
// A label above the file list (object name "fileListLabel"); set again, it takes the new text.
// nullptr when the dialog's widgets are not where Qt's own dialog keeps them.
QLabel* addFileListLabel(QFileDialog& dialog, const QString& text);
// Widgets of the caller's own (taken over by the dialog) in a row of their own below its fields.
QWidget* addExtraWidget(QFileDialog& dialog, QWidget* widget);

// Qt's own file dialog that asks before a choice ends it: OK, Enter and a double click on a file
// all end in done(Accepted) once Qt's own checks (existence, overwrite) have passed; a false
// answer of `beforeAccept` keeps the dialog open.
class HookedFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  using QFileDialog::QFileDialog;
  std::function<bool(const QStringList& files)> beforeAccept;
  void done(int result) override;
};

// The answer a box gives when it is closed without a button: Cancel where there is one, No for
// Yes/No, Abort for Abort/Retry/Ignore, OK for a box with OK alone.
MsgAnswer cancelAnswer(MsgButtons buttons);

}  // namespace vz::gui
