/*
 * Finds help pages on disk and shows them in one help window, creating that window on first use.
 * defaultHelpDirectory() and pageDirectory() choose the folder. resolve() turns a topic into a
 * page URL, and show() opens that URL in a QTextBrowser. While a modal dialog runs, attachTo() and
 * the event filter reparent the help window to that dialog so it stays usable, and release it
 * again when the dialog hides or closes. writeHandbook() joins the index page and the pages it
 * links to into one PDF.
 */
#include "platform/gui/helpdisplay.h"

#include "platform/base/product.h"

#include <QCoreApplication>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QPdfWriter>
#include <QTextDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>

#include "platform/base/atomicfile.h"

namespace vz::gui {

namespace {
// Empty until setHelpDirectory() sets it; when set, it wins over every other source of the help
// directory.
QString& configuredDirectory() {
  static QString dir;
  return dir;
}

QString findFile(const QDir& dir, const QString& name) {
  // Matches file names without regard to case and returns the path as spelled on disk, so
  // "Etat.html" finds etat.html; the result is empty when there is no match.
  for (const QString& f : dir.entryList(QDir::Files))
    if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
  return {};
}

// A page that serves several windows names them in its head: <meta name="fenster" content="a b">.
QString pageNamingWindow(const QDir& dir, const QString& topic) {
  // Only the first 4096 bytes of each page are searched, so the meta tag must come early. The
  // first page in listing order that names the topic wins.
  static const QRegularExpression meta(
      QStringLiteral("<meta\\s+name\\s*=\\s*\"fenster\"\\s+content\\s*=\\s*\"([^\"]*)\""),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString& f : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
    QFile file(dir.filePath(f));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const auto m = meta.match(QString::fromUtf8(file.read(4096)));
    if (!m.hasMatch()) continue;
    const QStringList windows = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (windows.contains(topic, Qt::CaseInsensitive)) return dir.filePath(f);
  }
  return {};
}
}  // namespace

HelpDisplay::HelpDisplay(const QString& helpFile, QObject* parent) : QObject(parent), m_file(helpFile) {}

// The help window has no QObject parent (or only a modal dialog as parent), so it is deleted here,
// except during application shutdown.
HelpDisplay::~HelpDisplay() {
  // The shared help goes with the application object, when widgets can no longer be destroyed.
  if (!QCoreApplication::closingDown()) delete m_viewer.data();
}

QString HelpDisplay::defaultHelpDirectory() {
  // Sources in order: the configured directory, the environment variable, then help/ beside the
  // program, then share/<id>/help. After these comes the build-time path or help/ beside the
  // program, even when it is missing.
  if (!configuredDirectory().isEmpty()) return configuredDirectory();
  const QString env = productEnvironment(u"HELP");
  if (!env.isEmpty()) return env;
  const QString app = QCoreApplication::applicationDirPath();
  QStringList candidates = {app + QStringLiteral("/help")};
  if (!productSettings().id.isEmpty())
    candidates << app + QStringLiteral("/../share/") + productSettings().id + QStringLiteral("/help");
  for (const QString& candidate : std::as_const(candidates))
    if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
#ifdef VZ_HELP_SOURCE_DIR
  return QStringLiteral(VZ_HELP_SOURCE_DIR);
#else
  return app + QStringLiteral("/help");
#endif
}

void HelpDisplay::setHelpDirectory(const QString& directory) { configuredDirectory() = directory; }

QString HelpDisplay::pageDirectory() const {
  const QString base = QFileInfo(m_file).completeBaseName();
  const QString root = defaultHelpDirectory();
  // A help file without a base name, or named after the product id, means the root;
  // "reportpro2.chm" means a sub-directory "ReportPro2" in any case.
  if (base.isEmpty() || base.compare(productSettings().id, Qt::CaseInsensitive) == 0) return root;
  const QDir dir(root);
  for (const QString& d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (d.compare(base, Qt::CaseInsensitive) == 0) return dir.filePath(d);
  // A help file with no matching sub-directory also gets the root.
  return root;
}

QUrl HelpDisplay::resolve(const QString& topic) const {
  const QDir dir(pageDirectory());
  // The index page is looked up first because every branch below falls back to it.
  const QString index = findFile(dir, QStringLiteral("index.html"));
  const QString t = topic.trimmed();
  if (!t.isEmpty()) {
    // Topics are names, never paths: anything else than letters, digits, "_" and "-" goes to the index.
    static const QRegularExpression name(QStringLiteral("^[\\w-]+$"));
    // Only letters, digits, "_" and "-" pass, so "../x" or "a b" never reach a file lookup and
    // give the index page.
    if (name.match(t).hasMatch()) {
      QString page = findFile(dir, t + QStringLiteral(".html"));
      if (page.isEmpty()) page = pageNamingWindow(dir, t);
      if (!page.isEmpty()) return QUrl::fromLocalFile(page);
      if (!index.isEmpty()) {
        QFile f(index);
        if (f.open(QIODevice::ReadOnly)) {
          const QString html = QString::fromUtf8(f.readAll());
          // The topic is escaped, and the captured spelling becomes the fragment: topic "konten"
          // matching id="Konten" gives index.html#Konten.
          const QRegularExpression anchor(
              QStringLiteral("(?:id|name)\\s*=\\s*\"(%1)\"").arg(QRegularExpression::escape(t)),
              QRegularExpression::CaseInsensitiveOption);
          const auto m = anchor.match(html);
          if (m.hasMatch()) {
            QUrl url = QUrl::fromLocalFile(index);
            url.setFragment(m.captured(1));
            return url;
          }
        }
      }
    }
  }
  // An empty URL, which makes show() return false.
  return index.isEmpty() ? QUrl() : QUrl::fromLocalFile(index);
}

bool HelpDisplay::show(const QString& topic) {
  const QUrl page = resolve(topic);
  if (page.isEmpty()) return false;
  if (!m_viewer) {
    // Created lazily; closing deletes it, and the QPointer then turns null, so the next show()
    // builds a new window.
    m_viewer = new QTextBrowser;
    m_viewer->setAttribute(Qt::WA_DeleteOnClose);
    m_viewer->setOpenExternalLinks(true);
    m_viewer->setWindowTitle((productSettings().name + QStringLiteral(" Hilfe")).trimmed());
    m_viewer->resize(720, 560);
    // The filter watches for WindowBlocked, which means a modal dialog opened while help was
    // shown.
    m_viewer->installEventFilter(this);
  }
  // Joins a running modal dialog before showing; otherwise the dialog would block the help window.
  attachTo(QApplication::activeModalWidget());
  // Relative images and links resolve against the page directory.
  m_viewer->setSearchPaths({pageDirectory()});
  m_viewer->setSource(page);
  m_viewer->show();
  m_viewer->raise();
  m_viewer->activateWindow();
  return true;
}

QUrl HelpDisplay::shownPage() const { return m_viewer ? m_viewer->source() : QUrl(); }

QWidget* HelpDisplay::window() const { return m_viewer; }

// A modal dialog blocks every window but its own: while one runs, the help window becomes a
// window of that dialog, so it can be read, scrolled and closed beside it. When the dialog ends
// the help window stands on its own again.
void HelpDisplay::attachTo(QWidget* modal) {
  // Nothing to do without a window or a dialog, or when the help window already belongs to this
  // dialog.
  if (!m_viewer || !modal || modal == m_viewer || m_viewer->parentWidget() == modal) return;
  const bool visible = m_viewer->isVisible();
  const QRect geometry = m_viewer->geometry();
  // Reparenting hides the widget, so its geometry and visibility are saved before and restored
  // after.
  m_viewer->setParent(modal, Qt::Window);
  m_viewer->setGeometry(geometry);
  // Only one dialog is watched at a time, so the previous one loses the filter.
  if (m_modal) m_modal->removeEventFilter(this);
  m_modal = modal;
  modal->installEventFilter(this);
  if (visible) m_viewer->show();
}

bool HelpDisplay::eventFilter(QObject* watched, QEvent* event) {
  // The event type comes first: a window being destroyed is no longer of its own class, and
  // comparing it with a QPointer of that class would cast it.
  // Open before the dialog came: it follows the dialog once the event is handled.
  if (event->type() == QEvent::WindowBlocked && watched == m_viewer)
    QTimer::singleShot(0, this, [this] { attachTo(QApplication::activeModalWidget()); });
  // The dialog hiding or closing returns the help window to top level, at the same place and
  // visibility.
  if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && watched == m_modal && m_viewer &&
      m_viewer->parentWidget() == m_modal) {
    const bool visible = m_viewer->isVisible();
    const QRect geometry = m_viewer->geometry();
    m_modal->removeEventFilter(this);
    m_modal = nullptr;
    m_viewer->setParent(nullptr, Qt::Window);
    m_viewer->setGeometry(geometry);
    if (visible) m_viewer->show();
  }
  // No event is consumed here.
  return QObject::eventFilter(watched, event);
}

HelpDisplay& HelpDisplay::shared() {
  // Owned by the application object; if it has been destroyed, the QPointer is null and a new
  // instance is made.
  static QPointer<HelpDisplay> help;
  if (!help) help = new HelpDisplay(QStringLiteral("vuzire.chm"), QCoreApplication::instance());
  return *help;
}

bool HelpDisplay::writeHandbook(const QString& pdfPath, QString* error) const {
  const QDir dir(pageDirectory());
  const QString index = findFile(dir, QStringLiteral("index.html"));
  // `error` is written only on failure, and it must not be null.
  if (index.isEmpty()) {
    *error = QStringLiteral("Die Hilfeseiten wurden nicht gefunden (%1).").arg(QDir::toNativeSeparators(dir.path()));
    return false;
  }
  const auto read = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  static const QRegularExpression bodyPattern(
      QStringLiteral("<body[^>]*>(.*)</body>"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
  const auto body = [&](const QString& html) {
    const auto m = bodyPattern.match(html);
    // Text with no <body> element is used whole.
    return m.hasMatch() ? m.captured(1) : html;
  };
  const QString indexHtml = read(index);
  QStringList pages;
  static const QRegularExpression link(QStringLiteral("href\\s*=\\s*\"([\\w-]+\\.html)(?:#[^\"]*)?\""),
                                       QRegularExpression::CaseInsensitiveOption);
  // Links are taken in index order with fragments dropped. Pages that do not exist, the index
  // itself and repeats are skipped.
  for (auto it = link.globalMatch(indexHtml); it.hasNext();) {
    const QString page = findFile(dir, it.next().captured(1));
    if (!page.isEmpty() && page != index && !pages.contains(page)) pages << page;
  }
  QString html = QStringLiteral("<html><body>") + body(indexHtml);
  for (const QString& page : pages)
    html += QStringLiteral("<p style=\"page-break-before: always; margin: 0\"></p>") + body(read(page));
  html += QStringLiteral("</body></html>");

  QTextDocument document;
  // The trailing slash makes relative image paths resolve inside the page directory.
  document.setBaseUrl(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
  document.setHtml(html);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // Scoped, so the writer is gone before the buffer's bytes are handed on.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("VU-ZIRE Handbuch"));
    writer.setCreator(QStringLiteral("VU-ZIRE"));
    document.print(&writer);
  }
  // The whole PDF is built in memory first, then replaces the target file in one step.
  return AtomicFile::replace(pdfPath, buffer.data(), error);
}

void HelpDisplay::close() {
  // Closing also deletes the window, through WA_DeleteOnClose.
  if (m_viewer) m_viewer->close();
}

HelpDisplay* addHelpKey(QWidget* window, const QString& topic, const QString& helpFile) {
  // The display and the shortcut are children of `window` and are deleted with it.
  auto* help = new HelpDisplay(helpFile, window);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
  QObject::connect(f1, &QShortcut::activated, help, [help, topic] { help->show(topic); });
  return help;
}

}  // namespace vz::gui
