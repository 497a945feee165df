#pragma once

#include <QPrinter>
#include <memory>

class QCheckBox;
class QFileDialog;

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

// The answer a box gives when it is closed without a button: Cancel where there is one, No for
// Yes/No, Abort for Abort/Retry/Ignore, OK for a box with OK alone.
MsgAnswer cancelAnswer(MsgButtons buttons);

}  // namespace vz::gui
