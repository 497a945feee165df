/*
 * Routes message boxes, file and printer choices, password prompts and progress boxes to one
 * installed UiService, held in a file-level pointer that starts at a built-in default which
 * answers with default buttons, chooses nothing and shows silent progress. ScriptedUiService
 * records each request in order and pops one queued answer per call, falling back to the default
 * when its queue is empty.
 */
#include "platform/base/uiservice.h"

namespace vz {

MsgAnswer messageBox(const MessageRequest& request) { return UiService::instance().message(request); }

// An explicit default button wins; otherwise the first button of the set, e.g. YesNoCancel gives
// Yes and AbortRetryIgnore gives Abort.
MsgAnswer defaultAnswer(const MessageRequest& r) {
  if (r.defaultButton != MsgAnswer::None) return r.defaultButton;
  switch (r.buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
      return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
      return MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore:
      return MsgAnswer::Abort;
  }
  return MsgAnswer::Ok;
}

namespace {
class SilentProgress : public Progress {
 public:
  void setText(const QString&) override {}
  // Never reports a cancel.
  bool setValue(qint64) override { return true; }
};

class ScriptedProgress : public Progress {
 public:
  ScriptedProgress(QStringList& log, qint64 cancelAt) : m_log(log), m_cancelAt(cancelAt) {}
  void setText(const QString& text) override { m_log << text; }
  // With cancelAt 5, steps 0 to 4 go on and step 5 or later cancels; 0 or a negative value never
  // cancels.
  bool setValue(qint64 step) override { return m_cancelAt <= 0 || step < m_cancelAt; }

 private:
  // Refers to the service's log, so the service must outlive each progress box it hands out.
  QStringList& m_log;
  qint64 m_cancelAt;
};

class DefaultUiService : public UiService {
 public:
  MsgAnswer message(const MessageRequest& r) override { return defaultAnswer(r); }
  QStringList chooseFiles(const FileRequest&) override { return {}; }
  bool choosePrinter(const QString&) override { return false; }
};

DefaultUiService g_default;
UiService* g_current = &g_default;
}  // namespace

std::optional<QString> UiService::askPassword(const QString&, const QString&) { return std::nullopt; }

UiService& UiService::instance() { return *g_current; }

std::unique_ptr<Progress> UiService::progress(const ProgressRequest&) { return std::make_unique<SilentProgress>(); }

std::unique_ptr<Progress> ScriptedUiService::progress(const ProgressRequest& request) {
  m_progressLog << request.caption;
  return std::make_unique<ScriptedProgress>(m_progressLog, cancelAt);
}

UiService* UiService::install(UiService* service) {
  UiService* prev = g_current;
  g_current = service ? service : &g_default;
  // The default comes back as nullptr, so a guard restoring the previous service hands nullptr
  // back and so reinstalls the default.
  return prev == &g_default ? nullptr : prev;
}

// The request is recorded and onMessage called before the answer is taken, so the hook already
// finds the request in the record.
MsgAnswer ScriptedUiService::message(const MessageRequest& request) {
  UiRequest r;
  r.kind = UiRequest::Kind::Message;
  r.message = request;
  m_requests.push_back(r);
  if (onMessage) onMessage(request);
  if (m_answers.empty()) return defaultAnswer(request);
  const MsgAnswer a = m_answers.front();
  m_answers.pop_front();
  return a;
}

QStringList ScriptedUiService::chooseFiles(const FileRequest& request) {
  UiRequest r;
  r.kind = UiRequest::Kind::File;
  r.file = request;
  m_requests.push_back(r);
  // The hook hears a dialog that opens and closes at once. A choice it refuses is followed by the
  // next queued one, as if the user chose again.
  const auto tell = [&request](FileDialogEvent::Kind kind, const QString& value = {}) {
    return request.hook && request.hook(FileDialogEvent{kind, value, nullptr});
  };
  tell(FileDialogEvent::Kind::Init);
  tell(FileDialogEvent::Kind::InitDone);
  QStringList f;
  while (!m_files.empty()) {
    f = m_files.front();
    m_files.pop_front();
    // A queued empty list is a cancel and ends the loop.
    if (f.isEmpty()) break;
    tell(FileDialogEvent::Kind::CurrentChanged, f.first());
    // No hook, or a hook answering false, accepts the choice; true refuses it and the loop takes
    // the next queued list.
    if (!tell(FileDialogEvent::Kind::FileOk, f.first())) break;
    // Cleared so that a refused choice with nothing queued after it returns empty, as a cancel.
    f.clear();
  }
  tell(FileDialogEvent::Kind::Close);
  // Only a choice fills readOnlyChosen: the scripted state, else the state the box started with.
  if (!f.isEmpty() && request.readOnlyChosen) *request.readOnlyChosen = readOnlyAnswer.value_or(request.readOnly);
  return f;
}

bool ScriptedUiService::choosePrinter(const QString& caption) {
  UiRequest r;
  r.kind = UiRequest::Kind::Printer;
  r.message.caption = caption;
  m_requests.push_back(r);
  if (m_printer.empty()) return false;
  const bool ok = m_printer.front();
  m_printer.pop_front();
  return ok;
}

std::optional<QString> ScriptedUiService::askPassword(const QString& caption, const QString& prompt) {
  UiRequest r;
  r.kind = UiRequest::Kind::Password;
  r.message.caption = caption;
  r.message.text = prompt;
  m_requests.push_back(r);
  if (m_passwords.empty()) return std::nullopt;
  const auto [given, secret] = m_passwords.front();
  m_passwords.pop_front();
  if (!given) return std::nullopt;
  return secret;
}

std::vector<MessageRequest> ScriptedUiService::messages() const {
  std::vector<MessageRequest> out;
  for (const auto& r : m_requests)
    if (r.kind == UiRequest::Kind::Message) out.push_back(r.message);
  return out;
}

// Empties the record and every answer queue; the busy state, progress log, cancelAt,
// readOnlyAnswer and onMessage stay as they are.
void ScriptedUiService::clear() {
  m_requests.clear();
  m_answers.clear();
  m_files.clear();
  m_printer.clear();
  m_passwords.clear();
}

}  // namespace vz
