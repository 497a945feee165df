#include "users/hotline.h"

#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/base/paths.h"
#include "platform/gui/controls.h"

namespace vz {

QString Hotline::contact(const QString& key) {
  const QString value = IniFile(checkPath(globalText("CINIPFAD")) + QStringLiteral("VUZIRE.INI"))
                            .getString(QStringLiteral("Hotline"), key)
                            .trimmed();
  if (!value.isEmpty()) return value;
  if (key.compare(QLatin1String("Internet"), Qt::CaseInsensitive) == 0) return QStringLiteral("www.quillmar.de");
  return QStringLiteral("—");
}

Hotline::Hotline(QWidget* owner) : DialogWindow(owner, u"wDlgHotline") {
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

}  // namespace vz
