#include "platform/base/error.h"

namespace vz {

namespace {
std::string summary(const ErrorInfo& i) {
  QString s = i.description.isEmpty() ? QStringLiteral("Fehler %1").arg(i.genCode) : i.description;
  if (!i.fileName.isEmpty()) s += QStringLiteral(" (%1)").arg(i.fileName);
  return s.toStdString();
}
}  // namespace

VzError::VzError(ErrorInfo info) : std::runtime_error(summary(info)), m_info(std::move(info)) {}

}  // namespace vz
