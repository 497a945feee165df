#include "platform/gui/helpdisplay.h"

#include "platform/base/product.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

namespace vz::gui {

namespace {
QString& configuredDirectory() {
  static QString dir;
  return dir;
}

QString findFile(const QDir& dir, const QString& name) {
  for (const QString& f : dir.entryList(QDir::Files))
    if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
  return {};
}
}  // namespace

HelpDisplay::HelpDisplay(const QString& helpFile, QObject* parent) : QObject(parent), m_file(helpFile) {}

HelpDisplay::~HelpDisplay() { delete m_viewer.data(); }

QString HelpDisplay::defaultHelpDirectory() {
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
  if (base.isEmpty() || base.compare(productSettings().id, Qt::CaseInsensitive) == 0) return root;
  const QDir dir(root);
  for (const QString& d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (d.compare(base, Qt::CaseInsensitive) == 0) return dir.filePath(d);
  return root;
}

QUrl HelpDisplay::resolve(const QString& topic) const {
  const QDir dir(pageDirectory());
  const QString index = findFile(dir, QStringLiteral("index.html"));
  const QString t = topic.trimmed();
  if (!t.isEmpty()) {
    // Topics are names, never paths: anything else than letters, digits, "_" and "-" goes to the index.
    static const QRegularExpression name(QStringLiteral("^[\\w-]+$"));
    if (name.match(t).hasMatch()) {
      const QString page = findFile(dir, t + QStringLiteral(".html"));
      if (!page.isEmpty()) return QUrl::fromLocalFile(page);
      if (!index.isEmpty()) {
        QFile f(index);
        if (f.open(QIODevice::ReadOnly)) {
          const QString html = QString::fromUtf8(f.readAll());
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
  return index.isEmpty() ? QUrl() : QUrl::fromLocalFile(index);
}

bool HelpDisplay::show(const QString& topic) {
  const QUrl page = resolve(topic);
  if (page.isEmpty()) return false;
  if (!m_viewer) {
    m_viewer = new QTextBrowser;
    m_viewer->setAttribute(Qt::WA_DeleteOnClose);
    m_viewer->setOpenExternalLinks(true);
    m_viewer->setWindowTitle((productSettings().name + QStringLiteral(" Hilfe")).trimmed());
    m_viewer->resize(720, 560);
  }
  m_viewer->setSearchPaths({pageDirectory()});
  m_viewer->setSource(page);
  m_viewer->show();
  m_viewer->raise();
  m_viewer->activateWindow();
  return true;
}

QUrl HelpDisplay::shownPage() const { return m_viewer ? m_viewer->source() : QUrl(); }

void HelpDisplay::close() {
  if (m_viewer) m_viewer->close();
}

}  // namespace vz::gui
