/*
 * Each of the four boxes builds one MessageRequest through show and returns the UI service's
 * answer. The English caption is used only when the given caption is null.
 */
#include "core/messageboxes.h"

namespace vz {
namespace {

MsgAnswer show(MsgIcon icon, MsgButtons buttons, const QString& text, const QString& caption,
               const QString& defaultCaption, MsgAnswer defaultButton = MsgAnswer::None) {
  MessageRequest r;
  r.icon = icon;
  r.buttons = buttons;
  r.text = text;
  // isNull rather than isEmpty, so a caller's empty caption stays empty instead of falling back to
  // the default.
  r.caption = caption.isNull() ? defaultCaption : caption;
  r.defaultButton = defaultButton;
  return messageBox(r);
}

}  // namespace

MsgAnswer utlMessageAlert(const QString& text, const QString& caption) {
  return show(MsgIcon::Exclamation, MsgButtons::Ok, text, caption, QStringLiteral("Attention"));
}

MsgAnswer utlMessageInfo(const QString& text, const QString& caption) {
  return show(MsgIcon::Information, MsgButtons::Ok, text, caption, QStringLiteral("Information"));
}

MsgAnswer utlMessageStop(const QString& text, const QString& caption) {
  return show(MsgIcon::Stop, MsgButtons::Ok, text, caption, QStringLiteral("Stop !"));
}

bool utlMessageYesNo(const QString& text, const QString& caption, int defaultButton) {
  // Only 2 pre-selects No; any other value, 0 included, pre-selects Yes. The result is true only
  // for a Yes answer, so any other answer counts as No.
  return show(MsgIcon::Question, MsgButtons::YesNo, text, caption, QStringLiteral("Choose"),
              defaultButton == 2 ? MsgAnswer::No : MsgAnswer::Yes) == MsgAnswer::Yes;
}

}  // namespace vz
