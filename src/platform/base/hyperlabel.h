#pragma once

#include <QString>

#include "platform/base/value.h"

namespace vz {

// The label of a field, a table or a window: the name it answers to, a caption, a description
// and the help topic. A label made from a bare name takes the name as its caption too.
struct HyperLabel {
  HyperLabel() = default;
  HyperLabel(Symbol name, QString caption = {}, QString description = {}, QString helpContext = {})
      : name(std::move(name)),
        caption(std::move(caption)),
        description(std::move(description)),
        helpContext(std::move(helpContext)) {}
  HyperLabel(const QString& name) : name(name), caption(name) {}

  Symbol name;
  QString caption;
  QString description;
  QString helpContext;
  bool operator==(const HyperLabel&) const = default;
};

}  // namespace vz
