#pragma once

#include <QString>

#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

namespace gui {
class HelpDisplay;
}

// A small modal dialog that asks for one line of text. After show(): result() 1 for OK, 2 for
// cancel, and input the text entered (kept as it was on cancel). F1 opens its help page.
class UtlInputDlg : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit UtlInputDlg(QWidget* owner = nullptr);

  QString input;

  QString prompt() const { return m_prompt->text(); }
  QString setPrompt(const QString& text);
  void setOk(const QString& caption) { m_ok->setText(caption); }
  void setCancel(const QString& caption) { m_cancel->setText(caption); }
  gui::SingleLineEdit* valueText() const { return m_edit; }
  gui::HelpDisplay* helpDisplay() const { return m_help; }

  // Runs the dialog modally; the preset input stands in the field.
  UtlInputDlg& show();

  Q_INVOKABLE void okPb();
  Q_INVOKABLE void cancelPb();

 private:
  gui::SingleLineEdit* m_edit;
  gui::PushButton* m_ok;
  gui::PushButton* m_cancel;
  gui::FixedText* m_prompt;
  gui::HelpDisplay* m_help;
};

// The routing of a window's messages to a method of an object, as a record.
struct UtlHookWnd {
  quintptr handle = 0;
  quintptr winProc = 0;
  QObject* object = nullptr;
  QString method;
  bool defaultFirst = false;
};

}  // namespace vz
