/*
 * Shows the support contacts. contact reads each value from the [Hotline] section of VUZIRE.INI in
 * the CINIPFAD directory, the constructor puts those values into the dialog's text fields, and
 * dispatch catches F1 for the help page.
 */
#include "users/hotline.h"

#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/base/paths.h"
#include <QKeyEvent>

#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

QString Hotline::contact(const QString& key) {
  const QString value = IniFile(checkPath(globalText("CINIPFAD")) + QStringLiteral("VUZIRE.INI"))
                            .getString(QStringLiteral("Hotline"), key)
                            .trimmed();
  // A key that is missing or holds only blanks falls back: the Internet key, matched in any case,
  // has an address built in, and any other key shows the dash.
  if (!value.isEmpty()) return value;
  if (key.compare(QLatin1String("Internet"), Qt::CaseInsensitive) == 0) return QStringLiteral("www.quillmar.de");
  return QStringLiteral("—");
}

Hotline::Hotline(QWidget* owner)
    : DialogWindow(owner, u"wDlgHotline"), m_help(new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this)) {
  const auto put = [this](const char* name, const QString& text) {
    control<gui::FixedText>(QString::fromLatin1(name))->setText(text);
  };
  put("TXT2", contact(QStringLiteral("Firma")));
  put("TXT3", contact(QStringLiteral("Strasse")));
  put("TXT4", contact(QStringLiteral("Ort")));
  put("TXT5", QStringLiteral("Per Brief oder per FAX: ") + contact(QStringLiteral("Fax")));
  put("TXT6", QStringLiteral("Hotline-Tel.Nr.: ") + contact(QStringLiteral("Telefon")));
  put("TXT9", contact(QStringLiteral("Internet")));
  put("TXT8", contact(QStringLiteral("Internet2")));
  for (const char* name : {"TXT9", "TXT8"}) control<gui::FixedText>(QString::fromLatin1(name))->setTextColor(Qt::black);
  center();
}

bool Hotline::dispatch(QEvent* event) {
  // F1 is consumed here; every other event goes on to the base dialog.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    m_help->show(QStringLiteral("Hotline"));
    return true;
  }
  return DialogWindow::dispatch(event);
}

}  // namespace vz
