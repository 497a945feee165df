#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QWidget;

namespace vz {

// Every message box, question, file or folder chooser and printer prompt goes through the one
// installed UiService. The program installs the Qt implementation (platform/gui); tests install
// ScriptedUiService, which records each request and answers from a script.

enum class MsgIcon { None, Information, Exclamation, Question, Stop };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// Values as the Windows box results, which the callers compare against.
enum class MsgAnswer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
  MsgIcon icon = MsgIcon::None;
  QString caption;
  QString text;
  MsgButtons buttons = MsgButtons::Ok;
  MsgAnswer defaultButton = MsgAnswer::None;  // None: the first button
};

enum class FileDialogKind { Open, Save, Folder };

// The texts of a file dialog's own controls; an empty one keeps the dialog's own.
struct FileDialogLabels {
  QString lookIn;    // the folder box's label
  QString fileName;  // the file-name field's label
  QString fileType;  // the file-type box's label
  QString accept;    // the open or save button
  QString reject;    // the cancel button
  QString fileList;  // a label above the file list (the dialog has none of its own)
  bool isEmpty() const {
    return lookIn.isEmpty() && fileName.isEmpty() && fileType.isEmpty() && accept.isEmpty() && reject.isEmpty() &&
           fileList.isEmpty();
  }
  bool operator==(const FileDialogLabels&) const = default;
};

// What a running file dialog tells its hook.
struct FileDialogEvent {
  enum class Kind {
    Init,            // the dialog is built and about to show
    InitDone,        // it shows
    FolderEntered,   // value: the folder
    CurrentChanged,  // value: the file or folder under the cursor
    FilterSelected,  // value: the filter
    Help,            // its help button was pressed
    FileOk,          // a choice is about to end it; value: the first name; answering true keeps it open
    Close,           // it ends, chosen or not
  };
  Kind kind = Kind::Init;
  QString value;
  QObject* dialog = nullptr;  // the dialog while it runs; none where no dialog shows
};

struct FileRequest {
  FileDialogKind kind = FileDialogKind::Open;
  QString caption;
  QString directory;      // start directory
  QString fileName;       // preset name
  QStringList filters;    // "Tabellen (*.dbf)" …
  bool multiple = false;  // open several files
  FileDialogLabels labels;
  // An open dialog's "read-only" box: shown with `readOnlyText` (empty: the service's own text),
  // ticked at the start when `readOnly`; its state goes to `readOnlyChosen` when a file is chosen.
  bool readOnlyBox = false;
  QString readOnlyText;
  bool readOnly = false;
  bool* readOnlyChosen = nullptr;
  // A help button (its text empty: the service's own) that tells the hook when it is pressed.
  bool helpButton = false;
  QString helpText;
  // Sees the dialog's events; its answer says whether it handled one (for FileOk: the choice is
  // refused and the dialog stays).
  std::function<bool(const FileDialogEvent&)> hook;
  // Widgets of the caller's own, made once for the dialog (their parent) and placed below its fields.
  std::function<QWidget*(QWidget* dialog)> extraWidget;
};

struct UiRequest {
  enum class Kind { Message, File, Printer, Password } kind = Kind::Message;
  MessageRequest message;
  FileRequest file;
};

// A progress box over long work: a caption, a text that follows the work and a bar of `steps`.
struct ProgressRequest {
  QString caption;
  qint64 steps = 0;
  bool cancellable = false;
};

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setText(const QString& text) = 0;
  // Moves the bar; false when the user cancelled.
  virtual bool setValue(qint64 step) = 0;
};

class UiService {
 public:
  virtual ~UiService() = default;

  virtual MsgAnswer message(const MessageRequest& request) = 0;
  // Chosen paths; empty when cancelled. Folders end with "/".
  virtual QStringList chooseFiles(const FileRequest& request) = 0;
  // Printer choice: true when the user confirmed printing.
  virtual bool choosePrinter(const QString& caption) = 0;
  // A secret typed in a hidden field (caption and prompt as a message's); nothing when cancelled.
  // The default asks nobody.
  virtual std::optional<QString> askPassword(const QString& caption, const QString& prompt);
  // The busy (wait) cursor on or off; nothing where there is no screen.
  virtual void setBusy(bool) {}
  // A progress box that stays until the object goes; without a screen nothing shows.
  virtual std::unique_ptr<Progress> progress(const ProgressRequest& request);

  static UiService& instance();
  // Installs `service` (not owned) and returns the previous one. nullptr restores the default,
  // which answers every question with its default button and chooses nothing.
  static UiService* install(UiService* service);
};

// Test double: records every request; answers from queued answers, else the default button.
class ScriptedUiService : public UiService {
 public:
  MsgAnswer message(const MessageRequest& request) override;
  QStringList chooseFiles(const FileRequest& request) override;
  bool choosePrinter(const QString& caption) override;
  std::optional<QString> askPassword(const QString& caption, const QString& prompt) override;
  void setBusy(bool on) override { m_busy = on; }
  bool busy() const { return m_busy; }
  // Records each progress box: its caption, then every text it showed; `cancelAt` answers a
  // cancel once the bar reaches that step (0: never).
  std::unique_ptr<Progress> progress(const ProgressRequest& request) override;
  const QStringList& progressLog() const { return m_progressLog; }
  qint64 cancelAt = 0;

  void answer(MsgAnswer a) { m_answers.push_back(a); }
  void answerFiles(QStringList files) { m_files.push_back(std::move(files)); }
  // The state the read-only box has when files are chosen (unset: as it started).
  std::optional<bool> readOnlyAnswer;
  void answerPrinter(bool ok) { m_printer.push_back(ok); }
  // nullopt answers as a cancel.
  void answerPassword(std::optional<QString> secret) {
    m_passwords.emplace_back(secret.has_value(), secret.value_or(QString()));
  }
  // Called for each message before answering; may look at the live state (open windows …).
  std::function<void(const MessageRequest&)> onMessage;

  const std::vector<UiRequest>& requests() const { return m_requests; }
  std::vector<MessageRequest> messages() const;
  void clear();
  bool scriptExhausted() const {
    return m_answers.empty() && m_files.empty() && m_printer.empty() && m_passwords.empty();
  }

 private:
  std::vector<UiRequest> m_requests;
  std::deque<MsgAnswer> m_answers;
  std::deque<QStringList> m_files;
  std::deque<bool> m_printer;
  std::deque<std::pair<bool, QString>> m_passwords;
  bool m_busy = false;
  QStringList m_progressLog;
};

// Installs a service for the lifetime of the guard.
class UiServiceGuard {
 public:
  explicit UiServiceGuard(UiService* s) : m_prev(UiService::install(s)) {}
  ~UiServiceGuard() { UiService::install(m_prev); }
  UiServiceGuard(const UiServiceGuard&) = delete;
  UiServiceGuard& operator=(const UiServiceGuard&) = delete;

 private:
  UiService* m_prev;
};

MsgAnswer defaultAnswer(const MessageRequest& request);

// The one way to show a message box: `gui::TextBox`, the `utlMessage…` functions (core) and every
// window and subsystem ask through it, never the service directly.
MsgAnswer messageBox(const MessageRequest& request);

}  // namespace vz
