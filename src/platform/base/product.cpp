/*
 * Keeps the program's product settings in one function-local static, replaced whole by
 * setProductSettings; environment lookups prefix its upper-cased id, so id "abc" with suffix HELP
 * reads ABC_HELP.
 */
#include "platform/base/product.h"

namespace vz {

namespace {
ProductSettings& settings() {
  static ProductSettings s;
  return s;
}
}  // namespace

void setProductSettings(ProductSettings s) { settings() = std::move(s); }

const ProductSettings& productSettings() { return settings(); }

QString productEnvironment(QStringView suffix) {
  if (settings().id.isEmpty()) return {};
  const QString name = settings().id.toUpper() + QLatin1Char('_') + suffix.toString();
  return qEnvironmentVariable(name.toLatin1().constData()).trimmed();
}

}  // namespace vz
