/*
 * Builds the notice dialog: a centred red-on-white title and a rich-text edit that takes the place
 * of the template's control with id 103. The constructor loads the file's bytes as UTF-8. When a
 * data directory is given, it inserts an HTML paragraph naming that directory at the very start.
 * Printing sends the edit's document to the printer of the Qt UI service.
 */
#include "shell/dlghinweis.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/gui/control.h"
#include "platform/gui/controls.h"
#include "platform/gui/qtuiservice.h"

namespace vz {
namespace {

// The rich-text control of the notice, in the place of the layout's edit control.
class RichEdit : public QTextEdit, public gui::Control {
 public:
  // The edit is created on the owner's surface and tied to the template entry with the same id, so
  // it takes that control's place and settings.
  RichEdit(gui::Window* owner, int id) : QTextEdit(surfaceOf(owner)), Control(this, owner, templateOf(owner, id)) {
    setAcceptRichText(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    attach(templateOf(owner, id));
  }
  QString text() const override { return toPlainText(); }
  void setText(const QString& text) override {
    // Qt's guess decides: text that looks like HTML is rendered, and anything else is shown
    // literally.
    if (Qt::mightBeRichText(text))
      setHtml(text);
    else
      setPlainText(text);
  }

 protected:
  // The control's own dispatch sees each event first; only events it does not handle reach
  // QTextEdit.
  bool event(QEvent* e) override { return preDispatch(e) || QTextEdit::event(e); }
};

}  // namespace

DlgHinweis::DlgHinweis(QWidget* owner, const QString& file, const QString& dataDirectory)
    : DialogWindow(owner, u"dlgHinweis_vo") {
  auto* title = control<gui::FixedText>(u"TXTTITEL");
  title->setBackground(Qt::white);
  title->setTextColor(Qt::red);
  title->setAlignment(Qt::AlignCenter);
  auto* text = new RichEdit(this, 103);
  m_text = text;
  QFile in(file);
  if (!file.isEmpty() && in.open(QIODevice::ReadOnly)) text->setText(QString::fromUtf8(in.readAll()));
  if (dataDirectory.isEmpty()) return;
  QTextCursor at(text->document());
  at.movePosition(QTextCursor::Start);
  // The directory is HTML-escaped, so characters such as & or < in a path are shown as written.
  at.insertHtml(QStringLiteral("<p style=\"font-size: 10pt;\"><b>Die Daten dieser Schule liegen im "
                               "Ordner</b><br><b>%1</b><br>Wenn Sie die Daten "
                               "Ihrer Schule von einem anderen Rechner übernehmen: VU-ZIRE beenden, die Tabellen "
                               "(*.DBF und *.CDX) in diesen Ordner kopieren und VU-ZIRE wieder starten.</p>")
                    .arg(QDir::toNativeSeparators(dataDirectory).toHtmlEscaped()));
  // The new block after the paragraph keeps it apart from the file's first paragraph.
  at.insertBlock();
}

void DlgHinweis::pshPrint() {
  if (!UiService::instance().choosePrinter(QStringLiteral("Drucken"))) return;
  auto* qt = dynamic_cast<gui::QtUiService*>(&UiService::instance());
  if (qt) m_text->document()->print(&qt->printer());
}

}  // namespace vz
