/*
 * Opens report designer windows for existing definition files, for blank new reports and for
 * reports built by a wizard. RpDesignReport builds one DesignerSetup at construction and hands it
 * to every designer it opens. Each call creates a ReportDesigner, shows it and returns it to the
 * caller, or returns nullptr on cancel or failure. Blank reports first ask for a data source
 * through a replaceable static chooser, whose default is a list dialog.
 */
#include "platform/report/designer/rpdesigner.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/report/designer/reportwizards.h"

namespace vz::report {

namespace {

// Gives the index of the chosen source, or -1 on cancel. Row 0 is preselected, so pressing OK
// without a click picks the first source, and a double click also accepts.
int askSource(QWidget* owner, const DataSources& sources) {
  QDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Datenquelle wählen"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  for (const DataSource& s : sources)
    list->addItem(QStringLiteral("%1  (%2)").arg(s.description, QFileInfo(s.path).fileName()));
  list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

// Shows the designer before returning it; unsaved marks the definition as work not yet on disk.
ReportDesigner* open(const DesignerSetup& setup, const QJsonObject& definition, bool unsaved = false) {
  auto* designer = new ReportDesigner(setup);
  designer->startNew(definition, unsaved);
  designer->showDesigner();
  return designer;
}

template <class Wizard>
ReportDesigner* runWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory) {
  Wizard wizard(owner, sources);
  // A cancelled wizard opens nothing and the caller gets nullptr.
  if (wizard.exec() != QDialog::Accepted) return nullptr;
  // What the wizard built is the user's work: closing asks before it is thrown away.
  return open({owner, sources, reportDirectory, dataDirectoryOf(sources)}, wizard.definition(), true);
}

}  // namespace

RpDesignReport::RpDesignReport(QWidget* owner, const DataSources& sources, const QString& reportDirectory,
                               const QString& dataDirectory)
    : m_setup{owner, sources, reportDirectory, dataDirectory.isEmpty() ? dataDirectoryOf(sources) : dataDirectory} {}

std::function<int(QWidget*, const DataSources&)>& RpDesignReport::sourceChooser() {
  // One function-local static serves every instance, so assigning through the returned reference
  // changes the chooser for all later startNew calls.
  static std::function<int(QWidget*, const DataSources&)> chooser = askSource;
  return chooser;
}

ReportDesigner* RpDesignReport::loadRpt(const QString& file) {
  auto* designer = new ReportDesigner(m_setup);
  // A file that fails to open leaves no designer behind, because the object is deleted before
  // nullptr is returned.
  if (!designer->openFile(file)) {
    delete designer;
    return nullptr;
  }
  designer->showDesigner();
  return designer;
}

ReportDesigner* RpDesignReport::startNew(int kind) {
  if (m_setup.sources.isEmpty()) return nullptr;
  const int source = sourceChooser()(m_setup.owner, m_setup.sources);
  // Rejects any index the chooser returns outside the list, not only -1.
  if (source < 0 || source >= m_setup.sources.size()) return nullptr;
  // Only the file name goes into the definition, so dir/KUNDEN.DBF becomes KUNDEN.DBF.
  const QString file = QFileInfo(m_setup.sources[source].path).fileName();
  return open(m_setup, DesignDocument::newDefinition(DesignDocument::Kind(kind), file));
}

// The kind is passed as an int and cast back to DesignDocument::Kind in startNew.
ReportDesigner* RpDesignReport::newRpt() { return startNew(int(DesignDocument::Kind::List)); }
ReportDesigner* RpDesignReport::newLabelRpt() { return startNew(int(DesignDocument::Kind::Label)); }
ReportDesigner* RpDesignReport::newCrossTabRpt() { return startNew(int(DesignDocument::Kind::CrossTab)); }

ReportDesigner* standardReportWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory) {
  return runWizard<StandardReportWizard>(owner, sources, reportDirectory);
}

ReportDesigner* labelReportWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory) {
  return runWizard<LabelReportWizard>(owner, sources, reportDirectory);
}

ReportDesigner* crossTabReportWizard(QWidget* owner, const DataSources& sources, const QString& reportDirectory) {
  return runWizard<CrossTabReportWizard>(owner, sources, reportDirectory);
}

}  // namespace vz::report
