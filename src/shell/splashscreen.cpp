/*
 * Shows a frameless, always-on-top splash that deletes itself when its one-shot timer closes it,
 * and can hold the caller for a short pause while it paints.
 */
#include "shell/splashscreen.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/gui/controls.h"

namespace vz {

SplashScreen::SplashScreen(QWidget* owner) : DialogWindow(owner, u"SplashScreen", false) {
  // With delete-on-close, the close in timer() frees the object, so a pointer to it must not be
  // used after lifeMs.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::SplashScreen);
  if (auto* picture = control<gui::FixedImage>(u"BMPSPLASH")) picture->setScaledContents(true);
  if (auto* line = control<gui::FixedText>(u"TXTSPLASH")) {
    line->setBackground(Qt::white);
    line->setAlignment(Qt::AlignCenter);
    line->setFrameStyle(QFrame::Box | QFrame::Plain);
    line->setLineWidth(1);
  }
}

void SplashScreen::showSplash(int pauseMs, int lifeMs) {
  show();
  center();
  raise();
  registerTimer(lifeMs, true);
  // A pause of 0 or less returns at once, with the splash already shown.
  if (pauseMs <= 0) return;
  QEventLoop pause;
  QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
  pause.exec(QEventLoop::ExcludeUserInputEvents);
}

void SplashScreen::timer() { close(); }

}  // namespace vz
