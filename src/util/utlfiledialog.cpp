/*
 * Collects a file dialog's settings through chainable setters, then run() packs them into one
 * FileRequest for UiService::chooseFiles and turns its answer into m_results, the kReadOnly bit
 * and default extensions. While kEnableHook is set, the dialog's events come back through
 * utlDispatch to the virtual handlers in a fixed order. UtlOpenDialogEx and UtlSaveAsDialogEx are
 * Qt's own widget dialogs instead; they apply their captions, read-only box and help button once,
 * on the first show.
 */
#include "util/utlfiledialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QShowEvent>
#include <functional>

#include "platform/base/uiservice.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/qtuiservice.h"

namespace vz {

UtlStandardFileDialog::UtlStandardFileDialog(QWidget* owner, const QString& fileName)
    : m_owner(owner), m_proposed(fileName) {}

UtlStandardFileDialog& UtlStandardFileDialog::setFileName(const QString& name) {
  m_proposed = name;
  return *this;
}

UtlStandardFileDialog& UtlStandardFileDialog::setStyle(quint32 bits, bool set) {
  // Sets or clears only the given bits; e.g. a style of 0x80030 with setStyle(kHelpButton, false)
  // becomes 0x80020.
  m_style = set ? (m_style | bits) : (m_style & ~bits);
  return *this;
}

// Replaces all earlier filters with one description/pattern pair; the index is stored as given and
// checked only in run().
UtlStandardFileDialog& UtlStandardFileDialog::setFilter(const QString& pattern, const QString& description, int index) {
  m_filters = {description, pattern};
  m_filterIndex = index;
  return *this;
}

UtlStandardFileDialog& UtlStandardFileDialog::setFilter(const QStringList& patterns, const QStringList& descriptions,
                                                        int index) {
  // Empty or unequal lists keep the old filters, but the index is taken anyway.
  if (!patterns.isEmpty() && patterns.size() == descriptions.size()) {
    m_filters.clear();
    for (qsizetype i = 0; i < patterns.size(); ++i) m_filters << descriptions[i] << patterns[i];
  }
  m_filterIndex = index;
  return *this;
}

QByteArray UtlStandardFileDialog::filterBlock() const {
  QByteArray block;
  // Each text in local 8-bit encoding plus a zero byte, then a closing zero; {"Text", "*.txt"}
  // gives "Text\0*.txt\0\0", and no filters give an empty block.
  for (const QString& s : m_filters) block += s.toLocal8Bit() + '\0';
  if (!m_filters.isEmpty()) block += '\0';
  return block;
}

bool UtlStandardFileDialog::run(bool save) {
  FileRequest request;
  request.kind = save ? FileDialogKind::Save : FileDialogKind::Open;
  request.caption = caption;
  request.directory = m_initialDirectory;
  // The proposed name is cut to 260 characters.
  request.fileName = m_proposed.left(260);
  request.multiple = !save && (m_style & kAllowMultiSelect);
  // "Text (*.txt)"; the filter chosen to start with comes first.
  for (qsizetype i = 0; i + 1 < m_filters.size(); i += 2) {
    QString pattern = m_filters[i + 1];
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    request.filters << QStringLiteral("%1 (%2)").arg(m_filters[i], pattern);
  }
  // m_filterIndex counts from 1; e.g. index 3 moves the third filter to the front, while index 1
  // or an index past the end keeps the order.
  const qsizetype first = m_filterIndex - 1;
  if (first > 0 && first < request.filters.size()) request.filters.move(first, 0);

  request.labels = labels();
  request.readOnlyBox = !save && !(m_style & kHideReadOnly);
  request.readOnlyText = readOnlyText();
  request.readOnly = m_style & kReadOnly;
  // The service writes the box's final state through this pointer; it is read only after
  // chooseFiles returns.
  bool readOnly = request.readOnly;
  request.readOnlyChosen = &readOnly;
  if (m_style & kEnableHook) {
    request.hook = [this](const FileDialogEvent& e) { return utlDispatch(e); };
    request.helpButton = m_style & kHelpButton;
    request.helpText = helpButtonText();
  }
  if (const gui::DialogTemplate* tmpl = resourceDlg) {
    // The window is a child of the dialog, so m_resourceWindow, a QPointer, turns null once the
    // dialog deletes it.
    request.extraWidget = [this, tmpl](QWidget* dialog) {
      auto* window = new gui::FormWindow(dialog, *tmpl);
      window->setMinimumSize(window->sizeHint());
      m_resourceWindow = window;
      return window;
    };
  }

  // Cleared first so that a cancelled showing leaves fileName() and fileNames() empty.
  m_results.clear();
  QStringList chosen = UiService::instance().chooseFiles(request);
  chosen.removeAll(QString());
  // An answer with no non-empty path counts as cancelled: false, and the style keeps its kReadOnly
  // bit.
  if (chosen.isEmpty()) return false;
  if (request.readOnlyBox) setStyle(kReadOnly, readOnly);
  // Only names without a suffix get the extension, with or without its leading dot in defExt:
  // "report" becomes "report.txt", "a.b" stays.
  if (!defExt.isEmpty()) {
    for (QString& path : chosen)
      if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + (defExt.startsWith('.') ? defExt.mid(1) : defExt);
  }
  // Several names become the first one's folder followed by bare names: "/home/u/a.txt" and
  // "/home/u/b.txt" give "/home/u", "a.txt", "b.txt".
  if (chosen.size() == 1) {
    m_results = chosen;
  } else {
    m_results << QFileInfo(chosen.first()).absolutePath();
    for (const QString& p : chosen) m_results << QFileInfo(p).fileName();
  }
  return true;
}

gui::FormWindow* UtlStandardFileDialog::resourceWindow() const {
  return qobject_cast<gui::FormWindow*>(m_resourceWindow.data());
}

bool UtlStandardFileDialog::utlDispatch(const FileDialogEvent& event) {
  using K = FileDialogEvent::Kind;
  // The start and showing handlers run before dispatch(); help() runs after it and is called even
  // when dispatch() already handled the event.
  if (event.kind == K::Init) initDlg(event);
  if (event.kind == K::InitDone) endInitDlg(event);
  bool handled = dispatch(event);
  if (event.kind == K::Help) handled = help() || handled;
  if (event.kind == K::Close) onClose(event);
  return handled;
}

UtlOpenDialogEx::UtlOpenDialogEx(QWidget* owner, const QString& fileName) : QFileDialog(owner, QString(), fileName) {
  // addHelpButton looks for a QDialogButtonBox child, which exists only in Qt's widget dialog.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
}

namespace {
void addHelpButton(QFileDialog& dialog, const QString& text, const std::function<void()>& pressed) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  // No button is added when the text is empty or the dialog has no button box.
  if (text.isEmpty() || !buttons) return;
  QPushButton* help = buttons->addButton(text, QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("helpButton"));
  QObject::connect(help, &QPushButton::clicked, &dialog, pressed);
}
}  // namespace

void UtlOpenDialogEx::showEvent(QShowEvent* e) {
  // Later shows skip this, so the box and the help button are added only once.
  if (!m_initialised) {
    m_initialised = true;
    gui::setFileDialogLabels(*this, labels());
    if (!checkText.isEmpty()) m_readOnlyBox = gui::addReadOnlyBox(*this, checkText, readOnly);
    addHelpButton(*this, helpText, [this] { emit helpRequested(); });
  }
  QFileDialog::showEvent(e);
}

void UtlOpenDialogEx::done(int result) {
  // Only an accepted dialog writes the box back; a cancel keeps readOnly as it was.
  if (result == QDialog::Accepted && m_readOnlyBox) readOnly = m_readOnlyBox->isChecked();
  QFileDialog::done(result);
}

UtlSaveAsDialogEx::UtlSaveAsDialogEx(QWidget* owner, const QString& fileName)
    : QFileDialog(owner, QString(), fileName) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile accepts a name that does not exist yet.
  setFileMode(QFileDialog::AnyFile);
}

void UtlSaveAsDialogEx::showEvent(QShowEvent* e) {
  if (!m_initialised) {
    m_initialised = true;
    gui::setFileDialogLabels(*this, labels());
    addHelpButton(*this, helpText, [this] { emit helpRequested(); });
  }
  QFileDialog::showEvent(e);
}

}  // namespace vz
