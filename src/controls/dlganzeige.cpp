/*
 * The busy box, the progress-bar layout, and CallProgresWin, which fills that layout from program
 * values. In DlgAnzeige, the Escape key and a window close only set m_ended. anzeige returns that
 * flag after running pending events, so the caller's loop decides when to stop.
 */
#include "controls/dlganzeige.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "controls/progressmeter.h"
#include "platform/gui/textbox.h"

namespace vz {

DlgAnzeige::DlgAnzeige(QWidget* owner) : gui::DialogWindow(owner, u"dlgAnzeige_vo", false) {
  setWindowModality(Qt::ApplicationModal);
}

bool DlgAnzeige::anzeige(const QString& text) {
  if (auto* t = control<gui::FixedText>(u"TXTANZEIGE")) t->setText(text);
  // Running pending events here is what lets the text repaint and a cancel arrive during the
  // caller's work.
  QCoreApplication::processEvents();
  return m_ended;
}

QString DlgAnzeige::text() const {
  const auto* t = control<gui::FixedText>(u"TXTANZEIGE");
  return t ? t->text() : QString();
}

void DlgAnzeige::endDialog(int result) {
  m_ended = true;
  done(result);
}

void DlgAnzeige::closeEvent(QCloseEvent* e) {
  // Closing a shown box becomes a cancel. Only a box that is no longer visible closes normally.
  if (isVisible()) {
    pshCancel();
    e->ignore();
    return;
  }
  gui::DialogWindow::closeEvent(e);
}

ProgresWin::ProgresWin(QWidget* owner) : gui::DialogWindow(owner, u"ProgresWin", false) {
  setWindowModality(Qt::ApplicationModal);
  // Both controls are looked up by name once, here, and the subclass uses them without checking
  // for null.
  m_bar = control<gui::ProgressBar>(u"PROGRESSBAR1");
  m_message = control<gui::FixedText>(u"THEFIXEDTEXT1");
}

void ProgresWin::closeEvent(QCloseEvent* e) {
  // Its caller ends it; the window manager's close changes nothing.
  if (isVisible()) e->ignore();
}

CallProgresWin::CallProgresWin(QWidget* owner, const QString& caption, const QString& message) : ProgresWin(owner) {
  m_bar->setRange(0, 100);
  m_bar->setPosition(0);
  setCaption(caption);
  m_message->setText(message);
}

int CallProgresWin::setPercent(const Value& value) {
  int position = 0;
  // A value that is not a number warns and leaves the bar at 0.
  if (value.isNumber())
    position = barPercent(value.toNumber());
  else
    showWarning(this, QStringLiteral("Percent := STRING , or what."));
  m_bar->setPosition(position);
  return position;
}

QString CallProgresWin::setMessage(const Value& value) {
  QString text = QStringLiteral("No good");
  if (value.isString())
    text = value.toString();
  else
    showWarning(this, QStringLiteral("Message := INT , or what."));
  m_message->setText(text);
  return text;
}

void showWarning(QWidget*, const QString& text) { gui::warningBox(QStringLiteral("Fehler"), text); }

}  // namespace vz
