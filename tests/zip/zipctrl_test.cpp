/*
 * Checks that UtlZipFileCtrl, built at a dialog's control id, relays zip events to that dialog
 * only when the dialog implements UtlZipCtrlEvents, and that the three built-in icons are distinct
 * small-palette pictures. Listening records the arguments of the last progress event and answers
 * messages with a number; Plain implements no events.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "platform/gui/dialogwindow.h"
#include "zip/utlzipfilectrl.h"

namespace vz::test {
namespace {

// A minimal dialog whose one fixed-text control has id 104, the id each test hands to
// UtlZipFileCtrl.
const gui::DialogTemplate kTemplate{
    "ZIPCTRLTEST",
    {0, 0, 100, 60},
    "Test",
    {"MS Shell Dlg", 8},
    0,
    {gui::ControlTemplate{104, gui::ControlKind::FixedText, "ZIP", "Utl Zip", {0, 0, 33, 18}}}};

struct Plain : gui::DialogWindow {
  Plain() : gui::DialogWindow(nullptr, kTemplate, false) {}
};

struct Listening : gui::DialogWindow, UtlZipCtrlEvents {
  Listening() : gui::DialogWindow(nullptr, kTemplate, false) {}
  Value onUtlZipProgress(UtlZipFileCtrl* c, ZipAction a, const QString& t, int64_t n) override {
    from = c;
    action = a;
    text = t;
    number = n;
    return true;
  }
  Value onUtlZipMessage(UtlZipFileCtrl*, int, const QString&) override { return 5; }
  UtlZipFileCtrl* from = nullptr;
  ZipAction action = ZipAction::End;
  QString text;
  int64_t number = 0;
};

TEST(UtlZipFileCtrl, RelaysWithItselfFirst) {
  Listening w;
  // The control starts hidden and makes itself the owner of its UtlZipFile, so that file reports
  // to it.
  auto* ctrl = new UtlZipFileCtrl(&w, 104);
  EXPECT_TRUE(ctrl->isHidden());
  EXPECT_EQ(ctrl->zipFile().owner(), ctrl);
  // The relay passes the control itself as the first argument and returns the handler's true.
  EXPECT_EQ(ctrl->onUtlZipProgress(ZipAction::New, "a.txt", 3), Value(true));
  EXPECT_EQ(w.from, ctrl);
  EXPECT_EQ(w.text, "a.txt");
  EXPECT_EQ(w.number, 3);
  // A handler's number is no answer.
  EXPECT_EQ(ctrl->onUtlZipMessage(0, "x"), Value(false));

  Plain p;
  auto* quiet = new UtlZipFileCtrl(&p, 104);
  // With a parent that lacks the event interface, progress answers false.
  EXPECT_EQ(quiet->onUtlZipProgress(ZipAction::New, "a", 1), Value(false));
}

// The three icons: 32 × 32, at most 16 colours and a transparent outside, each its own picture.
TEST(ZipIcons, ThreeDrawnIcons) {
  const QIcon icons[] = {Icon_DelZip1(), Icon_DelZip2(), Icon_DelZip3()};
  QList<QImage> images;
  for (const QIcon& icon : icons) {
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    // Only fully opaque pixels are counted, so partly transparent ones add no colours.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_GE(colours.size(), 4);
    EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0);
    // Each image is compared with all earlier ones, so any two equal icons fail.
    for (const QImage& other : images) EXPECT_NE(image, other);
    images << image;
  }
}

}  // namespace
}  // namespace vz::test
