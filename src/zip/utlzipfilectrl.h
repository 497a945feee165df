#pragma once

#include <QIcon>
#include <memory>

#include "platform/gui/controls.h"
#include "zip/utlzipfile.h"

namespace vz {

class UtlZipFileCtrl;

// What a window that holds a zip control hears: each archive event with the control first.
class UtlZipCtrlEvents {
 public:
  virtual ~UtlZipCtrlEvents() = default;
  virtual Value onUtlZipProgress(UtlZipFileCtrl*, ZipAction, const QString&, int64_t) { return {}; }
  virtual Value onUtlZipMessage(UtlZipFileCtrl*, int, const QString&) { return {}; }
  virtual void onUtlZipDirUpdate(UtlZipFileCtrl*) {}
};

// The hidden control that owns an archive object and relays its events to its window (when the
// window implements UtlZipCtrlEvents).
class UtlZipFileCtrl : public gui::FixedText, public UtlZipEvents {
  Q_OBJECT
 public:
  UtlZipFileCtrl(gui::Window* owner, int id);
  UtlZipFileCtrl(gui::Window* owner, const gui::ControlTemplate& t);
  UtlZipFile& zipFile() { return *m_zipFile; }

  // Logic results of the window's handlers come back; anything else is false.
  Value onUtlZipProgress(ZipAction action, const QString& text, int64_t number) override;
  Value onUtlZipMessage(int code, const QString& text) override;
  void onUtlZipDirUpdate() override;

 private:
  UtlZipCtrlEvents* receiver() const;
  std::unique_ptr<UtlZipFile> m_zipFile;
};

// The library's three icons, each the 32 × 32 picture of its own name (16 colours).
class Icon_DelZip1 : public QIcon {
 public:
  Icon_DelZip1();
};
class Icon_DelZip2 : public QIcon {
 public:
  Icon_DelZip2();
};
class Icon_DelZip3 : public QIcon {
 public:
  Icon_DelZip3();
};

}  // namespace vz
