#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

#include "controls/progressmeter.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogwindow.h"

namespace vz {

class FileCopyAnimation;

// The feedback dialog of a long loop with a known number of steps: a running animation, a step
// text, the percentage, a bar and "&Abbruch". The caller sets the caption and count(), shows it,
// calls update() once per step and stops when it answers false (the user cancelled with the
// button or Escape), then ends it with endDialog(). Each update first lets pending events run;
// while the dialog is shown, the rest of the program takes no input, so the running work cannot
// be started a second time.
class DlgProgress : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgProgress(QWidget* owner = nullptr);
  ~DlgProgress() override;

  std::int64_t count() const { return m_meter.count(); }
  void setCount(std::int64_t count) { m_meter.setCount(count); }
  // Whether the percentage text follows the bar.
  bool percent() const { return m_showPercent; }
  void setPercent(bool on) { m_showPercent = on; }
  // False disables the cancel button for good (Escape still cancels).
  void setCancel(bool enabled);

  // Step n of count(); the text (an empty one too) shows when the bar moves. True while the user
  // has not cancelled.
  using QWidget::update;
  bool update(std::int64_t n, const std::optional<QString>& text = std::nullopt);
  bool updateBar(std::int64_t n) { return update(n); }
  bool updateText(const QString& text);
  bool cancelled() const { return m_meter.cancelled(); }
  int barPosition() const;

  Q_INVOKABLE void pshCancel() { m_meter.cancel(); }
  // Ends the dialog once (result 99); a second call does nothing.
  void endDialog();

 protected:
  void reject() override { pshCancel(); }
  void closeEvent(QCloseEvent* e) override;

 private:
  ProgressMeter m_meter;
  bool m_showPercent = true;
  bool m_ended = false;
  gui::FixedText* m_text;
  gui::FixedText* m_percent;
  gui::ProgressBar* m_bar;
  gui::PushButton* m_cancel;
  QPointer<FileCopyAnimation> m_animation;
};

// The running animation of the progress dialog: a sheet flying from one folder to another.
class FileCopyAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit FileCopyAnimation(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  int m_frame = 0;
  int m_timer = 0;
};

}  // namespace vz
