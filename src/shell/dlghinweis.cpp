#include "shell/dlghinweis.h"

#include <QFile>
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
  RichEdit(gui::Window* owner, int id) : QTextEdit(surfaceOf(owner)), Control(this, owner, templateOf(owner, id)) {
    setAcceptRichText(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    attach(templateOf(owner, id));
  }
  QString text() const override { return toPlainText(); }
  void setText(const QString& text) override {
    if (Qt::mightBeRichText(text))
      setHtml(text);
    else
      setPlainText(text);
  }

 protected:
  bool event(QEvent* e) override { return preDispatch(e) || QTextEdit::event(e); }
};

}  // namespace

DlgHinweis::DlgHinweis(QWidget* owner, const QString& file) : DialogWindow(owner, u"dlgHinweis_vo") {
  auto* title = control<gui::FixedText>(u"TXTTITEL");
  title->setBackground(Qt::white);
  title->setTextColor(Qt::red);
  title->setAlignment(Qt::AlignCenter);
  auto* text = new RichEdit(this, 103);
  m_text = text;
  QFile in(file);
  if (!file.isEmpty() && in.open(QIODevice::ReadOnly)) text->setText(QString::fromUtf8(in.readAll()));
}

void DlgHinweis::pshPrint() {
  if (!UiService::instance().choosePrinter(QStringLiteral("Drucken"))) return;
  auto* qt = dynamic_cast<gui::QtUiService*>(&UiService::instance());
  if (qt) m_text->document()->print(&qt->printer());
}

}  // namespace vz
