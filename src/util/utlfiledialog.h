#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace vz {

// Open and save dialogs through the UI service: filters, a start folder and name, a default
// extension and several names at once. The captions of the dialog's controls are kept for the
// dialog classes; the desktop's file dialog shows its own.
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

  QString initialDirectory() const { return m_initialDirectory; }
  void setInitialDirectory(const QString& dir) { m_initialDirectory = dir; }
  UtlStandardFileDialog& setFileName(const QString& name);
  // After a showing: the one full path chosen; empty when none or several were chosen.
  QString fileName() const { return m_results.size() == 1 ? m_results.first() : QString(); }
  // After a showing: nothing, the one path, or the folder followed by the names chosen.
  QStringList fileNames() const { return m_results; }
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

 protected:
  bool run(bool save);

 private:
  QWidget* m_owner;
  QString m_initialDirectory;
  QString m_proposed;
  QStringList m_results;
  QStringList m_filters;
  int m_filterIndex = 1;
  quint32 m_style = kExplorer | kEnableHook | kHelpButton;
};

class UtlOpenDialog : public UtlStandardFileDialog {
 public:
  using UtlStandardFileDialog::UtlStandardFileDialog;
  bool show() override { return run(false); }

  QString listBoxText, okText, cancelText, helpText, comboDriveText, editText, comboFiltersText, checkText;
};

class UtlSaveDialog : public UtlStandardFileDialog {
 public:
  explicit UtlSaveDialog(QWidget* owner = nullptr, const QString& fileName = QStringLiteral("*.*"))
      : UtlStandardFileDialog(owner, fileName) {
    setStyle(kHideReadOnly, true);
  }
  bool show() override { return run(true); }

  QString listBoxText, okText, cancelText, helpText, comboDriveText, editText, comboFiltersText;
};

}  // namespace vz
