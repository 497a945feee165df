#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/base/uiservice.h"

class QCheckBox;
class QWidget;

namespace vz {

namespace gui {
struct DialogTemplate;
class FormWindow;
}  // namespace gui

// Open and save dialogs through the UI service: filters, a start folder and name, a default
// extension, several names at once, the texts of the dialog's controls, the read-only box of the
// open dialog, a template of controls of the caller's (resourceDlg) and a hook that sees the
// dialog's events (utlDispatch) and may refuse a choice. Where the desktop's own dialog cannot
// show these, Qt's own file dialog is used.
class UtlStandardFileDialog {
 public:
  static constexpr quint32 kReadOnly = 0x1;
  static constexpr quint32 kHideReadOnly = 0x4;
  static constexpr quint32 kHelpButton = 0x10;
  static constexpr quint32 kEnableHook = 0x20;
  static constexpr quint32 kAllowMultiSelect = 0x200;
  static constexpr quint32 kExplorer = 0x80000;

  explicit UtlStandardFileDialog(QWidget* owner = nullptr, const QString& fileName = QStringLiteral("*.*"));
  virtual ~UtlStandardFileDialog() = default;

  QString caption;
  QString defExt;
  // Controls of the caller's, built from this template below the dialog's own (not owned).
  const gui::DialogTemplate* resourceDlg = nullptr;
  // The window built from resourceDlg while the dialog shows, else nullptr.
  gui::FormWindow* resourceWindow() const;

  QString initialDirectory() const { return m_initialDirectory; }
  void setInitialDirectory(const QString& dir) { m_initialDirectory = dir; }
  UtlStandardFileDialog& setFileName(const QString& name);
  // After a showing: the one full path chosen; empty when none or several were chosen.
  QString fileName() const { return m_results.size() == 1 ? m_results.first() : QString(); }
  // After a showing: nothing, the one path, or the folder followed by the names chosen.
  QStringList fileNames() const { return m_results; }
  // kReadOnly follows the read-only box after a showing.
  quint32 style() const { return m_style; }
  UtlStandardFileDialog& setStyle(quint32 bits, bool set = true);
  // One filter, or one per position of two lists of the same length (others leave the filters).
  UtlStandardFileDialog& setFilter(const QString& pattern, const QString& description, int index = 1);
  UtlStandardFileDialog& setFilter(const QStringList& patterns, const QStringList& descriptions, int index = 1);
  // Description, pattern, description, pattern …
  QStringList filterList() const { return m_filters; }
  int filterIndex() const { return m_filterIndex; }
  // The filters as one block: each text followed by a zero byte, then one more.
  QByteArray filterBlock() const;

  virtual bool show() { return false; }

  // One event of the running dialog (while kEnableHook is set): the start goes to initDlg(), the
  // dialog showing to endInitDlg(), every event to dispatch(), whose answer is the result, the help
  // button (kHelpButton) to help(), whose answer counts too, and the end to onClose(). A true
  // result for FileOk refuses the choice: the dialog stays open.
  bool utlDispatch(const FileDialogEvent& event);

 protected:
  bool run(bool save);
  // The texts of the dialog's controls and of its read-only box.
  virtual FileDialogLabels labels() const { return {}; }
  virtual QString readOnlyText() const { return {}; }
  virtual void initDlg(const FileDialogEvent&) {}
  virtual void endInitDlg(const FileDialogEvent&) {}
  virtual bool dispatch(const FileDialogEvent&) { return false; }
  virtual bool help() { return false; }
  virtual void onClose(const FileDialogEvent&) {}
  virtual QString helpButtonText() const { return {}; }

 private:
  QWidget* m_owner;
  QString m_initialDirectory;
  QString m_proposed;
  QStringList m_results;
  QStringList m_filters;
  QPointer<QWidget> m_resourceWindow;
  int m_filterIndex = 1;
  quint32 m_style = kExplorer | kEnableHook | kHelpButton;
};

// The captions of the open and save dialogs' controls; an empty one keeps the dialog's own. The
// file list's label (listBoxText) stands above the list, the help button's (helpText) on the button.
struct UtlFileDialogTexts {
  QString listBoxText, okText, cancelText, helpText, comboDriveText, editText, comboFiltersText;
  FileDialogLabels labels() const {
    return {comboDriveText, editText, comboFiltersText, okText, cancelText, listBoxText};
  }
};

class UtlOpenDialog : public UtlStandardFileDialog, public UtlFileDialogTexts {
 public:
  using UtlStandardFileDialog::UtlStandardFileDialog;
  bool show() override { return run(false); }

  QString checkText;  // the read-only box

 protected:
  FileDialogLabels labels() const override { return UtlFileDialogTexts::labels(); }
  QString readOnlyText() const override { return checkText; }
  QString helpButtonText() const override { return helpText; }
};

class UtlSaveDialog : public UtlStandardFileDialog, public UtlFileDialogTexts {
 public:
  explicit UtlSaveDialog(QWidget* owner = nullptr, const QString& fileName = QStringLiteral("*.*"))
      : UtlStandardFileDialog(owner, fileName) {
    setStyle(kHideReadOnly, true);
  }
  bool show() override { return run(true); }

 protected:
  FileDialogLabels labels() const override { return UtlFileDialogTexts::labels(); }
  QString helpButtonText() const override { return helpText; }
};

// Qt's own open and save-as dialogs with the same captions, set when the dialog first shows; a
// help button shows when helpText is set and reports its press through helpRequested().
class UtlOpenDialogEx : public QFileDialog, public UtlFileDialogTexts {
  Q_OBJECT
 public:
  explicit UtlOpenDialogEx(QWidget* owner = nullptr, const QString& fileName = {});
  QString checkText;  // the read-only box, shown when set
  // The read-only box ticked (false without a box); at the start and as the dialog left it.
  bool readOnly = false;

 signals:
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

 private:
  bool m_initialised = false;
  QPointer<QCheckBox> m_readOnlyBox;
};

class UtlSaveAsDialogEx : public QFileDialog, public UtlFileDialogTexts {
  Q_OBJECT
 public:
  explicit UtlSaveAsDialogEx(QWidget* owner = nullptr, const QString& fileName = {});

 signals:
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool m_initialised = false;
};

}  // namespace vz
