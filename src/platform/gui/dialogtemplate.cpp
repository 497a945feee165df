/*
 * Keeps a process-wide table of dialog templates keyed by lower-cased name. TemplateRegistrar
 * objects, which VZ_REGISTER_TEMPLATE places as statics, fill the table, and findTemplate looks
 * names up in it. Templates are stored by pointer, so each must outlive every lookup.
 */
#include "platform/gui/dialogtemplate.h"

#include <QHash>
#include <QtGlobal>
#include <algorithm>

namespace vz::gui {

namespace {
QHash<QString, const DialogTemplate*>& registry() {
  // The table is a function-local static, so a registrar in another file's static initialisation
  // finds it built whatever order they run in.
  static QHash<QString, const DialogTemplate*> r;
  return r;
}
}  // namespace

const ControlTemplate* DialogTemplate::control(int id) const {
  for (const auto& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

const ControlTemplate* DialogTemplate::control(QStringView n) const {
  for (const auto& c : controls)
    if (n.compare(QString::fromUtf8(c.name), Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

const DialogTemplate* findTemplate(QStringView name) { return registry().value(name.toString().toLower()); }

QList<const DialogTemplate*> allTemplates() {
  QList<const DialogTemplate*> out = registry().values();
  std::sort(out.begin(), out.end(),
            [](const DialogTemplate* a, const DialogTemplate* b) { return qstricmp(a->name, b->name) < 0; });
  return out;
}

detail::TemplateRegistrar::TemplateRegistrar(const DialogTemplate& t) {
  const QString key = QString::fromUtf8(t.name).toLower();
  // Two templates under one name would silently shadow each other; stop at once instead.
  if (registry().contains(key)) qFatal("dialog template \"%s\" is defined twice", t.name);
  registry().insert(key, &t);
}

}  // namespace vz::gui
