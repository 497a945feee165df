#pragma once

#include <QString>

#include "platform/base/uiservice.h"

namespace vz::gui {

// A message box: caption, text, buttons, icon and default button, shown through the UI service.
class TextBox {
 public:
  TextBox(QString caption, QString text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None) {
    m_request.caption = std::move(caption);
    m_request.text = std::move(text);
    m_request.buttons = buttons;
    m_request.icon = icon;
  }
  void setDefault(MsgAnswer answer) { m_request.defaultButton = answer; }
  MsgAnswer show() const { return messageBox(m_request); }

 private:
  MessageRequest m_request;
};

// Boxes with OK alone.
inline void infoBox(const QString& caption, const QString& text) {
  TextBox(caption, text, MsgButtons::Ok, MsgIcon::Information).show();
}
inline void warningBox(const QString& caption, const QString& text) {
  TextBox(caption, text, MsgButtons::Ok, MsgIcon::Exclamation).show();
}
inline void errorBox(const QString& caption, const QString& text) {
  TextBox(caption, text, MsgButtons::Ok, MsgIcon::Stop).show();
}

}  // namespace vz::gui
