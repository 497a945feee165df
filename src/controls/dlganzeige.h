#pragma once

#include <QString>

#include "platform/base/value.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

// The busy box: one centred text line that the caller changes as the work goes on. Each change
// lets pending events run and answers whether the box has been ended (or cancelled with Escape),
// the opposite sense of DlgProgress::update(). While it is shown the rest of the program takes no
// input.
class DlgAnzeige : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgAnzeige(QWidget* owner = nullptr);

  bool anzeige(const QString& text);
  QString text() const;
  bool ended() const { return m_ended; }
  // Marks the box as ended, then ends it with the result.
  void endDialog(int result);
  Q_INVOKABLE void pshCancel() { m_ended = true; }
  // The box has no cancel button; the flag changes nothing.
  void enableCancel(bool) {}

 protected:
  void reject() override { pshCancel(); }
  void closeEvent(QCloseEvent* e) override;

 private:
  bool m_ended = false;
};

// The layout of the progress-bar box.
class ProgresWin : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit ProgresWin(QWidget* owner = nullptr);

 protected:
  void closeEvent(QCloseEvent* e) override;
  gui::ProgressBar* m_bar;
  gui::FixedText* m_message;
};

// The progress-bar box: a caption, a centred message and a bar from 0 to 100 percent, set by the
// caller; it neither lets events run nor offers a cancel.
class CallProgresWin : public ProgresWin {
  Q_OBJECT
 public:
  explicit CallProgresWin(QWidget* owner = nullptr, const QString& caption = QStringLiteral("Default Caption"),
                          const QString& message = QStringLiteral("Default Message"));

  // A number is kept within 0..100 (fractions cut); anything else warns and shows 0.
  int setPercent(const Value& value);
  int percent() const { return m_bar->position(); }
  // A text is shown as it is; anything else warns and shows "No good".
  QString setMessage(const Value& value);
  QString message() const { return m_message->text(); }
};

// A warning box captioned "Fehler".
void showWarning(QWidget* owner, const QString& text);

}  // namespace vz
