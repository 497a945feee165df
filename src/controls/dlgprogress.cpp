/*
 * Runs the progress dialog and paints its animation. update() and updateText() first run pending
 * events, so a cancel click reaches pshCancel() between two steps, then answer from the meter's
 * cancelled flag. endDialog() sets m_ended before done(), and closeEvent() reads it to tell the
 * caller's end from a close by the window manager. The animation takes the place of the TXTAVI
 * placeholder and ticks only while it is visible.
 */
#include "controls/dlgprogress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace vz {

DlgProgress::DlgProgress(QWidget* owner) : gui::DialogWindow(owner, u"dlgProgress_vo", false) {
  // The dialog is built non-modal, so show() returns to the caller's loop at once, while
  // application modality still blocks input to every other window.
  setWindowModality(Qt::ApplicationModal);
  m_text = control<gui::FixedText>(u"TXTFEEDBACK");
  m_percent = control<gui::FixedText>(u"TXTPERCENT");
  m_bar = control<gui::ProgressBar>(u"BARFEEDBACK");
  m_cancel = control<gui::PushButton>(u"PSHCANCEL");
  m_bar->setRange(1, 100);
  m_bar->setPosition(1);
  // Without TXTAVI in the template, m_animation stays null and no animation runs.
  if (auto* placeholder = control(u"TXTAVI")) {
    QWidget* w = placeholder->asWidget();
    w->hide();
    m_animation = new FileCopyAnimation(this);
    m_animation->setGeometry(w->geometry());
    m_animation->show();
  }
}

DlgProgress::~DlgProgress() = default;

void DlgProgress::setCancel(bool enabled) {
  // Passing true changes nothing, so a button once disabled stays disabled.
  if (!enabled) m_cancel->setEnabled(false);
}

int DlgProgress::barPosition() const { return m_bar->position(); }

bool DlgProgress::update(std::int64_t n, const std::optional<QString>& text) {
  // Running pending events here is how a click on the cancel button gets noticed during the loop.
  QCoreApplication::processEvents();
  if (m_meter.update(n)) {
    m_bar->setPosition(m_meter.percent());
    if (text) m_text->setText(*text);
    if (m_showPercent) m_percent->setText(percentText(m_meter.percent()));
  }
  return !m_meter.cancelled();
}

bool DlgProgress::updateText(const QString& text) {
  QCoreApplication::processEvents();
  m_text->setText(text);
  return !m_meter.cancelled();
}

void DlgProgress::endDialog() {
  if (m_ended) return;
  m_ended = true;
  if (m_animation) m_animation->hide();
  done(99);
}

void DlgProgress::closeEvent(QCloseEvent* e) {
  // Only the caller ends the dialog; the window manager's close asks to cancel.
  if (!m_ended) {
    pshCancel();
    e->ignore();
    return;
  }
  gui::DialogWindow::closeEvent(e);
}

// ---- FileCopyAnimation

FileCopyAnimation::FileCopyAnimation(QWidget* parent) : QWidget(parent) {}

void FileCopyAnimation::showEvent(QShowEvent*) {
  // At most one timer runs per show; 24 frames of 70 ms make one flight last 1.68 s.
  if (!m_timer) m_timer = startTimer(70);
}

void FileCopyAnimation::hideEvent(QHideEvent*) {
  if (m_timer) killTimer(m_timer);
  m_timer = 0;
}

void FileCopyAnimation::timerEvent(QTimerEvent* e) {
  if (e->timerId() != m_timer) return;
  m_frame = (m_frame + 1) % 24;
  QWidget::update();
}

void FileCopyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const int h = height();
  // For example, at 200 by 30 pixels: folderW = min(40, 50) = 40, folderH = 30 and y = 0 + 5 = 5,
  // and the folders sit at left 25 and right 200 - 25 - 40 = 135.
  const int folderW = qMin(h * 4 / 3, width() / 4);
  const int folderH = folderW * 3 / 4;
  const int y = (h - folderH) / 2 + folderH / 6;
  const auto folder = [&](int x) {
    QPainterPath back;
    back.moveTo(x, y);
    back.lineTo(x + folderW * 0.35, y);
    back.lineTo(x + folderW * 0.45, y + folderH * 0.12);
    back.lineTo(x + folderW, y + folderH * 0.12);
    back.lineTo(x + folderW, y + folderH);
    back.lineTo(x, y + folderH);
    back.closeSubpath();
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(230, 180, 60));
    p.drawPath(back);
    p.setBrush(QColor(250, 210, 90));
    p.drawRect(QRectF(x, y + folderH * 0.3, folderW, folderH * 0.7));
  };
  const int left = width() / 8;
  const int right = width() - width() / 8 - folderW;
  folder(left);
  folder(right);
  // The sheet flies on an arc from the left folder to the right one.
  const qreal t = m_frame / 23.0;
  const qreal x = left + folderW / 2.0 + t * (right - left);
  // arc is 0 at both ends and 1 at t = 0.5, so with y = 5 and folderH = 30 the sheet's top goes
  // from 8 up to 5 (2 + 3) and back down to 8.
  const qreal arc = 4 * t * (1 - t);
  const qreal sy = y - arc * (y - 2) + folderH * 0.1;
  const qreal sheetW = folderW * 0.35;
  const qreal sheetH = sheetW * 1.3;
  p.setPen(QColor(90, 90, 90));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x - sheetW / 2, sy, sheetW, sheetH));
  p.setPen(QColor(150, 150, 150));
  for (int i = 1; i <= 3; ++i) {
    const qreal ly = sy + sheetH * i / 4.5;
    p.drawLine(QPointF(x - sheetW / 3, ly), QPointF(x + sheetW / 3, ly));
  }
}

}  // namespace vz
