#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/gui/datawindow.h"
#include "platform/gui/shellwindow.h"

class QCloseEvent;

namespace vz {

// The shell below the main window: a list of child windows, a current child, lists of toolbar and
// status-bar controls, and a painted background of its own (a gradient or a bitmap with a caption
// on the MDI area). The program's windows do not enter themselves in these lists; the MDI children
// open when the shell closes go with the frame.
class WinShellAbstract : public gui::ShellWindow {
  Q_OBJECT
 public:
  explicit WinShellAbstract(QWidget* parent = nullptr);
  ~WinShellAbstract() override;

  // --- Child windows. A class name is compared without its namespace and without regard to case.
  void registerChild(QWidget* window);
  void unregisterChild(QWidget* window);
  int countChild(const QString& className = {}) const;
  QWidget* firstChild(const QString& className) const;
  QWidget* lastChild(const QString& className = {}) const;
  gui::DataWindow* currentChild() const { return m_currentChild; }
  void setChild(gui::DataWindow* window) { m_currentChild = window; }
  // Calls the method (no arguments) on every listed child that has it, in list order.
  void sendToChildren(const QString& method);
  // After the window wrote its record: the other listed data windows show it anew, then the
  // window shows its own record again.
  void updateChildren(gui::DataWindow* window);
  // Asks each listed child once to end itself; true when none is listed afterwards.
  bool closeChildren();
  const QList<QPointer<QWidget>>& childList() const { return m_children; }

  // --- Controls of the toolbar and the status bar.
  void registerToolBarControl(QWidget* control) { m_toolBarControls.append(control); }
  void unregisterToolBarControl(QWidget* control) { m_toolBarControls.removeOne(control); }
  void registerStatusBarControl(QWidget* control) { m_statusBarControls.append(control); }
  void unregisterStatusBarControl(QWidget* control) { m_statusBarControls.removeOne(control); }
  void enableToolBarControls() { switchControls(m_toolBarControls, true); }
  void disableToolBarControls() { switchControls(m_toolBarControls, false); }
  void enableStatusBarControls() { switchControls(m_statusBarControls, true); }
  void disableStatusBarControls() { switchControls(m_statusBarControls, false); }
  int toolBarControlCount() const { return int(m_toolBarControls.size()); }
  int statusBarControlCount() const { return int(m_statusBarControls.size()); }

  // --- The shell's own background painter on the MDI area.
  enum class BackgroundMode { None = 0, Gradient = 1, TexturedBitmap = 2, CentredBitmap = 3 };
  // A cyan-to-black gradient with the caption ("Gradient Fill" when none is given).
  void shellWithGradient(const QString& caption = QStringLiteral("Gradient Fill"));
  // The bitmap "bmpBackground" tiled, with the caption ("Textured Bitmaps" when none is given).
  void shellWithTexturedBitmap(const QString& caption = QStringLiteral("Textured Bitmaps"));
  // The bitmap "bmpBackground" centred (stretched when the area is smaller).
  void shellWithCentredBitmap();
  BackgroundMode backgroundMode() const { return m_backgroundMode; }
  const QPixmap& backgroundBitmap() const { return m_backgroundBitmap; }
  // What the painter draws into a client rectangle.
  static void paintShellBackground(QPainter& painter, const QRect& client, BackgroundMode mode, const QString& caption,
                                   const QPixmap& bitmap);

  // Ends the application's main loop (by default when one runs); tests record it instead.
  void setQuitOwner(std::function<void()> quit) { m_quitOwner = std::move(quit); }
  bool lists() const { return m_listsAlive; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  // The closing steps once the shell agreed to close; each class adds its own in front.
  virtual void closeShell();
  void quitOwner();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void switchControls(const QList<QPointer<QWidget>>& controls, bool on);
  void installBackground(BackgroundMode mode);

  QList<QPointer<QWidget>> m_children;
  QPointer<gui::DataWindow> m_currentChild;
  QList<QPointer<QWidget>> m_toolBarControls;
  QList<QPointer<QWidget>> m_statusBarControls;
  bool m_listsAlive = true;
  QPixmap m_backgroundBitmap;
  BackgroundMode m_backgroundMode = BackgroundMode::None;
  QString m_backgroundCaption;
  bool m_backgroundInstalled = false;
  std::function<void()> m_quitOwner;
};

}  // namespace vz
