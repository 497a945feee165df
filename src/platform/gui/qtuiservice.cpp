/*
 * Carries out the user-interface service with Qt widgets: message boxes with German captions, file
 * and folder choosers, progress dialogs, the wait cursor, printer choice and password entry. Each
 * dialog is parented to the active modal widget, else to the active window. A file request uses
 * QFileDialog's static helpers unless it asks for labels, a read-only box, a hook, a help button
 * or extra widgets. In that case Qt's own non-native dialog is built and extended by the free
 * helpers, and HookedFileDialog lets the hook refuse an acceptance. The printer the user chooses
 * stays in the service between calls.
 */
#include "platform/gui/qtuiservice.h"

#include "platform/gui/application.h"

#include <QCursor>
#include <QProgressDialog>
#include <climits>
#include <QGuiApplication>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QStackedWidget>
#include <QBoxLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace vz::gui {

// The answer when a box is left without pressing one of its buttons. An OK box answers Ok, a
// yes/no box No, and an abort/retry/ignore box Abort. The final return covers values outside the
// enum.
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

// Retry and Ignore take the accept role and Abort the reject role, so Abort is the button Qt
// treats as rejecting.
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

// A modal dialog comes first, so a box raised while one is open is parented to that dialog.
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
  // Plain text keeps a "<" in a message from being read as rich text.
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
    // When the preferred answer is not among the buttons, no default button is set.
    if (b.answer == preferred) box.setDefaultButton(button);
    if (b.answer == escape) box.setEscapeButton(button);
  }
  box.exec();
  for (const auto& [button, answer] : made)
    if (box.clickedButton() == button) return answer;
  // When none of the added buttons was clicked, the result is the escape answer.
  return escape;
}

void setFileDialogLabels(QFileDialog& dialog, const FileDialogLabels& labels) {
  const std::pair<QFileDialog::DialogLabel, const QString*> texts[] = {{QFileDialog::LookIn, &labels.lookIn},
                                                                       {QFileDialog::FileName, &labels.fileName},
                                                                       {QFileDialog::FileType, &labels.fileType},
                                                                       {QFileDialog::Accept, &labels.accept},
                                                                       {QFileDialog::Reject, &labels.reject}};
  // An empty text keeps Qt's own wording for that label.
  for (const auto& [label, text] : texts)
    if (!text->isEmpty()) dialog.setLabelText(label, *text);
  if (!labels.fileList.isEmpty()) addFileListLabel(dialog, labels.fileList);
}

QLabel* addFileListLabel(QFileDialog& dialog, const QString& text) {
  // The label is found by its object name, so a second call changes the text instead of adding
  // another label.
  auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileListLabel"));
  if (label) {
    label->setText(text);
    return label;
  }
  // Qt's own dialog keeps its list and detail views in a stacked widget inside a frame of the
  // splitter; the label goes above it in that frame.
  auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
  // Relies on the object names inside Qt's own dialog; when they are not found, nothing is added
  // and nullptr is returned.
  auto* box = stack && stack->parentWidget() ? qobject_cast<QBoxLayout*>(stack->parentWidget()->layout()) : nullptr;
  if (!box) return nullptr;
  label = new QLabel(text, stack->parentWidget());
  label->setObjectName(QStringLiteral("fileListLabel"));
  const QString view =
      dialog.viewMode() == QFileDialog::Detail ? QStringLiteral("treeView") : QStringLiteral("listView");
  // The buddy is chosen from the view mode at this moment, so the label's access letter focuses
  // the list or the detail view.
  if (auto* list = dialog.findChild<QWidget*>(view)) label->setBuddy(list);
  // Inserting at the stack's index puts the label directly above the views.
  box->insertWidget(box->indexOf(stack), label);
  return label;
}

QWidget* addExtraWidget(QFileDialog& dialog, QWidget* widget) {
  if (!widget) return nullptr;
  // Parenting hands the widget to the dialog. With no grid layout it is parented but not placed;
  // otherwise it takes a new last row across all columns.
  widget->setParent(&dialog);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
  return widget;
}

QCheckBox* addReadOnlyBox(QFileDialog& dialog, const QString& text, bool checked) {
  auto* box = new QCheckBox(text.isEmpty() ? QStringLiteral("Schreibgeschützt öffnen") : text, &dialog);
  box->setObjectName(QStringLiteral("readOnlyBox"));
  box->setChecked(checked);
  // Qt's own dialog lays its fields out in a grid: the box goes into a row of its own below them.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

namespace {

// Qt's own dialog, where the request asks for more than the desktop's dialog can do: its labels,
// the read-only box, a hook on the dialog's events, widgets of the caller's.
QStringList runOwnFileDialog(QWidget* owner, const FileRequest& request, const QString& start, const QString& filter) {
  const bool save = request.kind == FileDialogKind::Save;
  HookedFileDialog dialog(owner, request.caption, start, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save               ? QFileDialog::AnyFile
                     : request.multiple ? QFileDialog::ExistingFiles
                                        : QFileDialog::ExistingFile);
  setFileDialogLabels(dialog, request.labels);
  // Save dialogs never get the read-only box.
  QCheckBox* box =
      request.readOnlyBox && !save ? addReadOnlyBox(dialog, request.readOnlyText, request.readOnly) : nullptr;
  if (request.extraWidget) addExtraWidget(dialog, request.extraWidget(&dialog));
  if (request.hook) {
    using K = FileDialogEvent::Kind;
    // The connected lambdas copy tell, which refers to request and dialog. Both live until this
    // function returns, and the connections end with the dialog.
    const auto tell = [&request, &dialog](K kind, const QString& value = {}) {
      return request.hook(FileDialogEvent{kind, value, &dialog});
    };
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                     [tell](const QString& d) { tell(K::FolderEntered, d); });
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [tell](const QString& f) { tell(K::CurrentChanged, f); });
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [tell](const QString& f) { tell(K::FilterSelected, f); });
    QObject::connect(&dialog, &QDialog::finished, &dialog, [tell] { tell(K::Close); });
    // A hook returning true for FileOk refuses the acceptance and keeps the dialog open. It
    // receives the first selected file, or an empty string when there is none.
    dialog.beforeAccept = [tell](const QStringList& files) { return !tell(K::FileOk, files.value(0)); };
    if (request.helpButton)
      if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* help = buttons->addButton(request.helpText.isEmpty() ? QStringLiteral("&Hilfe") : request.helpText,
                                               QDialogButtonBox::HelpRole);
        help->setObjectName(QStringLiteral("helpButton"));
        help->setAutoDefault(false);  // Enter never opens the help
        // Unhandled, the press does nothing more: the dialog has no help of its own.
        QObject::connect(help, &QPushButton::clicked, &dialog, [tell] { tell(K::Help); });
      }
    // Init reaches the hook before the dialog is shown.
    tell(K::Init);
    // Once the dialog shows and its loop runs.
    QTimer::singleShot(0, &dialog, [tell] { tell(K::InitDone); });
  }
  // A cancelled dialog returns an empty list and leaves readOnlyChosen untouched.
  if (dialog.exec() != QDialog::Accepted) return {};
  if (box && request.readOnlyChosen) *request.readOnlyChosen = box->isChecked();
  return dialog.selectedFiles();
}

}  // namespace

void HookedFileDialog::done(int result) {
  // When beforeAccept refuses, done returns without closing, so the user can choose again.
  if (result == QDialog::Accepted && beforeAccept && !beforeAccept(selectedFiles())) return;
  QFileDialog::done(result);
}

QStringList QtUiService::chooseFiles(const FileRequest& request) {
  QWidget* owner = activeOwner();
  // QFileDialog expects filters separated by ";;".
  const QString filter = request.filters.join(QStringLiteral(";;"));
  QString start = request.directory;
  // With directory "C:/daten" and file name "a.txt", the start becomes "C:/daten/a.txt"; otherwise
  // it is the directory alone.
  if (!request.fileName.isEmpty()) start = QDir(request.directory).filePath(request.fileName);
  // Folder requests always use the static directory chooser, even when they ask for extras.
  if (request.kind != FileDialogKind::Folder &&
      (!request.labels.isEmpty() || request.readOnlyBox || request.hook || request.helpButton || request.extraWidget))
    return runOwnFileDialog(owner, request, start, filter);
  switch (request.kind) {
    case FileDialogKind::Folder: {
      QString dir = QFileDialog::getExistingDirectory(owner, request.caption, request.directory);
      if (dir.isEmpty()) return {};
      // For example, "/home/u" comes back as "/home/u/"; a cancelled choice gives an empty list.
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
    // Without a cancel button the user cannot cancel, so setValue keeps returning true.
    if (!r.cancellable) m_dialog.setCancelButton(nullptr);
    // A minimum duration of 0 shows the dialog at once instead of after Qt's usual delay.
    m_dialog.setMinimumDuration(0);
    // QProgressDialog counts in int, so 5,000,000,000 steps become a range of 0 to INT_MAX.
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
    // A step beyond the maximum is clamped, so an oversized count never wraps when narrowed to
    // int. The return turns false once the user has cancelled.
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
  // Qt stacks override cursors, so each setBusy(true) needs a matching setBusy(false).
  if (on)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

bool QtUiService::choosePrinter(const QString& caption) {
  // The dialog edits the kept printer, so the choice carries over to later calls.
  QPrintDialog dialog(m_printer.get(), activeOwner());
  if (!caption.isEmpty()) dialog.setWindowTitle(caption);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> QtUiService::askPassword(const QString& caption, const QString& prompt) {
  bool ok = false;
  const QString secret = QInputDialog::getText(activeOwner(), caption, prompt, QLineEdit::Password, QString(), &ok);
  // Cancelling gives nullopt, while an accepted empty entry gives an empty string.
  if (!ok) return std::nullopt;
  return secret;
}

}  // namespace vz::gui
