#pragma once

#include <QFont>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/errorhandler.h"
#include "core/errorsheet.h"
#include "platform/gui/dialogwindow.h"

class QPrinter;

namespace vz {

namespace gui {
class ListBox;
}

// The error dialog: the error text, the call stack, and the choice that decides what the failing
// operation does (1 ignore, 2 retry, 3 abort; 0 when it was closed without a button, which the
// handler takes as abort). "Drucken" prints the error sheet and keeps the dialog open.
class DlgError : public gui::DialogWindow {
  Q_OBJECT
 public:
  // The switches are 0 when the choice is not offered; its button is hidden, the others stay put.
  DlgError(QWidget* owner, const QString& errorText, const QStringList& callStack, const QString& caption, int ignore,
           int retry, int abort);

  unsigned choice() const { return m_choice; }

  Q_INVOKABLE void pshIgnore() { end(1); }
  Q_INVOKABLE void pshRetry() { end(2); }
  Q_INVOKABLE void pshCancel() { end(3); }
  Q_INVOKABLE void pshPrint();

  // Where "Drucken" prints: by default the printer the print dialog of the program's UI service
  // set up (nullptr with any other service, which counts as no valid printer).
  using PrinterSource = std::function<QPagedPaintDevice*()>;
  static PrinterSource setPrinterSource(PrinterSource source);

 private:
  void end(unsigned choice);
  QString m_text;
  QStringList m_callStack;
  unsigned m_choice = 0;
};

// A one-page-at-a-time printer job: the expose callback lays a page out as sheet lines (positions
// counted upwards from the bottom, in units of 1/300 inch), the job draws them in its six fonts.
class RptClass {
 public:
  using Expose =
      std::function<bool(std::vector<SheetLine>& lines, const QStringList& data, int page, SheetPosition& position)>;
  static constexpr int kUnitsPerInch = 300;

  RptClass(QString jobName, QPagedPaintDevice* device, QStringList data, Expose expose);

  bool isValid() const;
  // Prints page after page while the callback asks for another; false when printing failed.
  bool start();
  QFont font(SheetFont which) const;
  int pageNumber() const { return m_page; }

  // One page into a painter whose units are 1/300 inch, on a printable area of `pageSize` units.
  bool printerExpose(QPainter& painter, const QSize& pageSize);

 private:
  QString m_name;
  QPagedPaintDevice* m_device;
  QStringList m_data;
  Expose m_expose;
  int m_page = 1;
  int m_basicStyle = 0;
};

// The page callback of the error sheet.
bool druckErrorPage(std::vector<SheetLine>& lines, const QStringList& callStack, SheetPosition& position,
                    const QString& errorText);

// The program's error handling: myDefError as the program-wide handler, the error dialog and the
// exclamation sound. Returns the handler installed before.
ErrorCallback installProgramErrorHandler();
// The error dialog alone (modal, without owner); answers its choice.
int showErrorDialog(const ErrorDialogRequest& request);

}  // namespace vz
