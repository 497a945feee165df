#include "platform/gui/qtuiservice.h"

#include "platform/gui/application.h"

#include <QCursor>
#include <QProgressDialog>
#include <climits>
#include <QGuiApplication>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace vz::gui {

MsgAnswer cancelAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
      return MsgAnswer::Ok;
    case MsgButtons::YesNo:
      return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
      return MsgAnswer::Abort;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
      return MsgAnswer::Cancel;
  }
  return MsgAnswer::Cancel;
}

namespace {
struct ButtonSpec {
  MsgAnswer answer;
  const char* text;
  QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsOf(MsgButtons b) {
  const ButtonSpec ok{MsgAnswer::Ok, "OK", QMessageBox::AcceptRole};
  const ButtonSpec cancel{MsgAnswer::Cancel, "Abbrechen", QMessageBox::RejectRole};
  const ButtonSpec yes{MsgAnswer::Yes, "&Ja", QMessageBox::YesRole};
  const ButtonSpec no{MsgAnswer::No, "&Nein", QMessageBox::NoRole};
  const ButtonSpec retry{MsgAnswer::Retry, "&Wiederholen", QMessageBox::AcceptRole};
  const ButtonSpec abort{MsgAnswer::Abort, "&Abbrechen", QMessageBox::RejectRole};
  const ButtonSpec ignore{MsgAnswer::Ignore, "&Ignorieren", QMessageBox::AcceptRole};
  switch (b) {
    case MsgButtons::Ok:
      return {ok};
    case MsgButtons::OkCancel:
      return {ok, cancel};
    case MsgButtons::YesNo:
      return {yes, no};
    case MsgButtons::YesNoCancel:
      return {yes, no, cancel};
    case MsgButtons::RetryCancel:
      return {retry, cancel};
    case MsgButtons::AbortRetryIgnore:
      return {abort, retry, ignore};
  }
  return {ok};
}

QMessageBox::Icon iconOf(MsgIcon i) {
  switch (i) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Exclamation:
      return QMessageBox::Warning;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Stop:
      return QMessageBox::Critical;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QWidget* activeOwner() {
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  return QApplication::activeWindow();
}
}  // namespace

QtUiService::QtUiService() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
QtUiService::~QtUiService() = default;

MsgAnswer QtUiService::message(const MessageRequest& request) {
  QMessageBox box(activeOwner());
  box.setIcon(iconOf(request.icon));
  box.setWindowTitle(request.caption);
  box.setTextFormat(Qt::PlainText);
  // The texts carry Windows line ends.
  QString text = request.text;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  box.setText(text);
  const MsgAnswer escape = cancelAnswer(request.buttons);
  const MsgAnswer preferred = defaultAnswer(request);
  std::vector<std::pair<QAbstractButton*, MsgAnswer>> made;
  for (const ButtonSpec& b : buttonsOf(request.buttons)) {
    QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
    made.emplace_back(button, b.answer);
    if (b.answer == preferred) box.setDefaultButton(button);
    if (b.answer == escape) box.setEscapeButton(button);
  }
  box.exec();
  for (const auto& [button, answer] : made)
    if (box.clickedButton() == button) return answer;
  return escape;
}

QStringList QtUiService::chooseFiles(const FileRequest& request) {
  QWidget* owner = activeOwner();
  const QString filter = request.filters.join(QStringLiteral(";;"));
  QString start = request.directory;
  if (!request.fileName.isEmpty()) start = QDir(request.directory).filePath(request.fileName);
  switch (request.kind) {
    case FileDialogKind::Folder: {
      QString dir = QFileDialog::getExistingDirectory(owner, request.caption, request.directory);
      if (dir.isEmpty()) return {};
      if (!dir.endsWith(u'/')) dir += u'/';
      return {dir};
    }
    case FileDialogKind::Save: {
      const QString f = QFileDialog::getSaveFileName(owner, request.caption, start, filter);
      return f.isEmpty() ? QStringList() : QStringList{f};
    }
    case FileDialogKind::Open:
      if (request.multiple) return QFileDialog::getOpenFileNames(owner, request.caption, start, filter);
      const QString f = QFileDialog::getOpenFileName(owner, request.caption, start, filter);
      return f.isEmpty() ? QStringList() : QStringList{f};
  }
  return {};
}

namespace {
class DialogProgress : public Progress {
 public:
  explicit DialogProgress(const ProgressRequest& r) {
    m_dialog.setWindowTitle(r.caption);
    if (!r.cancellable) m_dialog.setCancelButton(nullptr);
    m_dialog.setMinimumDuration(0);
    m_dialog.setRange(0, int(qMin<qint64>(r.steps, INT_MAX)));
    m_dialog.setValue(0);
    m_dialog.show();
    execWhileEvents();
  }
  void setText(const QString& text) override {
    m_dialog.setLabelText(text);
    execWhileEvents();
  }
  bool setValue(qint64 step) override {
    m_dialog.setValue(int(qMin<qint64>(step, m_dialog.maximum())));
    execWhileEvents();
    return !m_dialog.wasCanceled();
  }

 private:
  QProgressDialog m_dialog;
};
}  // namespace

std::unique_ptr<Progress> QtUiService::progress(const ProgressRequest& request) {
  return std::make_unique<DialogProgress>(request);
}

void QtUiService::setBusy(bool on) {
  if (on)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

bool QtUiService::choosePrinter(const QString& caption) {
  QPrintDialog dialog(m_printer.get(), activeOwner());
  if (!caption.isEmpty()) dialog.setWindowTitle(caption);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> QtUiService::askPassword(const QString& caption, const QString& prompt) {
  bool ok = false;
  const QString secret = QInputDialog::getText(activeOwner(), caption, prompt, QLineEdit::Password, QString(), &ok);
  if (!ok) return std::nullopt;
  return secret;
}

}  // namespace vz::gui
