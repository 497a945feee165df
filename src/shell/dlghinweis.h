#pragma once

#include <QString>

#include "platform/gui/dialogwindow.h"

class QTextEdit;

namespace vz {

// The notice shown once after the older layout moved into school "001": the text of a rich-text
// file (Qt's HTML subset) that the user can read, print and edit without it ever being saved. A
// file that cannot be read leaves the text area empty.
class DlgHinweis : public gui::DialogWindow {
  Q_OBJECT
 public:
  // With a data directory, a paragraph above the file's text says where the school's data lie.
  DlgHinweis(QWidget* owner, const QString& file, const QString& dataDirectory = {});

  QTextEdit* textArea() const { return m_text; }

  Q_INVOKABLE void pshOk() { endDialog(1); }
  // Prints the text on the printer the user confirms.
  Q_INVOKABLE void pshPrint();

 private:
  QTextEdit* m_text = nullptr;
};

}  // namespace vz
