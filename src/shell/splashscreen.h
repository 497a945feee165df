#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

// The splash window of the start: a pop-up without title bar over everything else, which closes
// itself `lifeMs` after it was shown (3 s), whatever runs by then (a notice, the login, the main
// loop). showSplash() returns after a pause of `pauseMs` (2 s) in which only the splash's own
// events run, so that it is painted and stays painted.
class SplashScreen : public gui::DialogWindow {
  Q_OBJECT
 public:
  static constexpr int kPauseMs = 2000;
  static constexpr int kLifeMs = 3000;

  explicit SplashScreen(QWidget* owner = nullptr);

  void showSplash(int pauseMs = kPauseMs, int lifeMs = kLifeMs);
  // The one-shot timer: the splash goes.
  void timer() override;
};

}  // namespace vz
