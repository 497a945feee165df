/*
 * Creates a hidden control that owns a UtlZipFile, gives the archive the control itself as its
 * UtlZipEvents, and relays each archive event to the owning window with the control passed first.
 * The three icon classes each load the icon resource of their own name.
 */
#include "zip/utlzipfilectrl.h"

#include "platform/gui/images.h"
#include "platform/gui/window.h"

namespace vz {

UtlZipFileCtrl::UtlZipFileCtrl(gui::Window* owner, int id) : gui::FixedText(owner, id) {
  m_zipFile = std::make_unique<UtlZipFile>(QString(), this);
  hide();
}

UtlZipFileCtrl::UtlZipFileCtrl(gui::Window* owner, const gui::ControlTemplate& t) : gui::FixedText(owner, t) {
  m_zipFile = std::make_unique<UtlZipFile>(QString(), this);
  hide();
}

// Looked up again on every event, so a window without the interface gives null; each relay then
// returns false or does nothing.
UtlZipCtrlEvents* UtlZipFileCtrl::receiver() const { return dynamic_cast<UtlZipCtrlEvents*>(owner()); }

static Value logicOnly(const Value& v) { return v.isLogic() ? v : Value(false); }

Value UtlZipFileCtrl::onUtlZipProgress(ZipAction action, const QString& text, int64_t number) {
  auto* r = receiver();
  return r ? logicOnly(r->onUtlZipProgress(this, action, text, number)) : Value(false);
}

Value UtlZipFileCtrl::onUtlZipMessage(int code, const QString& text) {
  auto* r = receiver();
  return r ? logicOnly(r->onUtlZipMessage(this, code, text)) : Value(false);
}

void UtlZipFileCtrl::onUtlZipDirUpdate() {
  if (auto* r = receiver()) r->onUtlZipDirUpdate(this);
}

Icon_DelZip1::Icon_DelZip1() : QIcon(gui::icon(u"ICON_DELZIP1")) {}
Icon_DelZip2::Icon_DelZip2() : QIcon(gui::icon(u"ICON_DELZIP2")) {}
Icon_DelZip3::Icon_DelZip3() : QIcon(gui::icon(u"ICON_DELZIP3")) {}

}  // namespace vz
