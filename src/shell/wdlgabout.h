#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

// The about box: program name, version, build date, the maker's notice, and the school's name and
// place. Each property writes the text of its field.
class WdlgAbout : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit WdlgAbout(QWidget* owner);

  void setApplication(const QString& text) { setField(u"FTAPPLICATION", text); }
  void setVersion(const QString& text) { setField(u"FTVERSION", text); }
  void setErstellung(const QString& text) { setField(u"CERSTELLUNG", text); }
  void setCopyright(const QString& text) { setField(u"FTCOPYRIGHT", text); }
  void setOrganization(const QString& text) { setField(u"FTORGANIZATION", text); }
  void setOrt(const QString& text) { setField(u"FTORT", text); }

  Q_INVOKABLE void pbOk() { endDialog(1); }

 private:
  void setField(QStringView name, const QString& text);
};

}  // namespace vz
