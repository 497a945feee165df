#pragma once

#include <QString>
#include <QStringView>

namespace vz {

// What the platform layer knows of the program it serves, given once by the program at its start:
// the name the user sees (the help window's title) and the short name for folders, files and the
// environment (`<ID>_APPDATA`, `<ID>_HELP`, share/<id>/help, the help file <id>.chm). Until then
// both are empty and nothing is looked up under them.
struct ProductSettings {
  QString name;
  QString id;
};
void setProductSettings(ProductSettings settings);
const ProductSettings& productSettings();
// The environment variable `<ID>_<suffix>` (the id in capitals), trimmed; empty without an id.
QString productEnvironment(QStringView suffix);

}  // namespace vz
