#pragma once

#include <QTimer>

#include "controls/rightsle.h"
#include "controls/timersleclock.h"

namespace vz {

// A file-name field: a double-click opens the open-file dialog (or, made with another dialog
// kind, the save-as dialog) on the field's text and writes the chosen name back. A read-only
// field opens nothing.
class FileSle : public RightSle {
  Q_OBJECT
 public:
  FileSle(gui::Window* owner, int id, int dialogKind = 1);

  int nDialogKind() const { return m_dialogKind; }
  // The filter handed to the dialog ("*.dbf") and its description; "*.*" when none is set.
  QString xFilter;
  QString xFilterDesc;

  virtual void showFileDialog();

 protected:
  bool dispatch(QEvent* event) override;

 private:
  int m_dialogKind;
};

// A file-name field with the folder button at its right end.
class PbFileSle : public FileSle {
  Q_OBJECT
 public:
  PbFileSle(gui::Window* owner, int id, int dialogKind = 1);
};

// A field with the magnifier button: a double-click or the button calls its owner window's method
// symMethod ("sleSearch" unless told) with the field and its text: a Q_INVOKABLE method taking
// (QObject* field, QString text).
class SearchSle : public RightSle {
  Q_OBJECT
 public:
  SearchSle(gui::Window* owner, int id);

  QString symMethod = QStringLiteral("sleSearch");

 protected:
  bool dispatch(QEvent* event) override;
};

// A field that a timer rewrites: the time of day, or the time that passed while it ran, in
// seconds, minutes or minutes with two decimals (a stopwatch that adds up its runs).
class TimerSle : public RightSle {
  Q_OBJECT
 public:
  TimerSle(gui::Window* owner, int id, TimerSleClock::Milliseconds clock = {});

  void start();
  void stop();
  void reset();
  void sleTimer();
  // Takes effect at the next tick.
  using QWidget::setStyle;
  void setStyle(int style) { m_clock.setStyle(style); }
  // Takes effect at the next start.
  void setInterval(int milliseconds) { m_clock.setInterval(milliseconds); }
  bool running() const { return m_clock.running(); }
  const TimerSleClock& clock() const { return m_clock; }

 private:
  TimerSleClock m_clock;
  QTimer m_timer;
};

}  // namespace vz
