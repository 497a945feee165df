#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTextBrowser;

namespace vz::gui {

// The program's help: HTML pages in the help directory, shown in a help window at a topic. The
// help files named after the product (its id from ProductSettings: "<id>.chm", "<id>.hlp")
// stand for that directory; another
// file name ("reportpro2.chm") for its sub-directory of that base name. A topic is the page of
// its name (any case, "Etat" → etat.html), else the page that names it among its windows
// (<meta name="fenster" content="dtaetat dlgneukonto">), else an anchor of that name in the index
// page, else the index page itself.
class HelpDisplay : public QObject {
  Q_OBJECT
 public:
  explicit HelpDisplay(const QString& helpFile, QObject* parent = nullptr);
  ~HelpDisplay() override;

  // Where the help pages lie: $<ID>_HELP, else "help" beside the program or in its share
  // directory, else the source tree's help/.
  static QString defaultHelpDirectory();
  static void setHelpDirectory(const QString& directory);

  QString helpFile() const { return m_file; }
  QString pageDirectory() const;
  // The page for a topic (see above); an empty topic gives the index page.
  QUrl resolve(const QString& topic) const;
  // Opens the help window at the topic; false when there is no help at all.
  bool show(const QString& topic = {});
  QUrl shownPage() const;
  // The help window while it exists.
  QWidget* window() const;
  void close();

  // The program's help for windows without one of their own (F1); lives as long as the
  // application.
  static HelpDisplay& shared();

  // The handbook: the index page and every page it links to, in that order, each from a new
  // page, printed to a PDF file (replaced in one step). False with a German reason.
  bool writeHandbook(const QString& pdfPath, QString* error) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attachTo(QWidget* modal);

  QString m_file;
  QPointer<QTextBrowser> m_viewer;
  QPointer<QWidget> m_modal;  // the modal dialog the help window belongs to for now
};

// The help of a window that names its own topic: F1 in `window` opens the page at `topic`, and the
// returned display (owned by the window) is the one its "Hilfe" button shows. The help file as
// HelpDisplay takes it; empty is the program's own help.
HelpDisplay* addHelpKey(QWidget* window, const QString& topic, const QString& helpFile = {});

}  // namespace vz::gui
