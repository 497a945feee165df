#pragma once

#include <cstdint>

namespace vz::db {

// The sequence in which a server visits its records. The server itself applies the filter and
// the deleted-records setting on top; an order only answers "which record comes first, last,
// after, before this one". Record numbers start at 1; 0 means "none".
//
// The record-number order is built in; an index order (a CDX tag) implements the same
// interface and is installed with DbServer::setNavigationOrder.
class NavigationOrder {
 public:
  virtual ~NavigationOrder() = default;
  virtual std::uint32_t first() = 0;
  virtual std::uint32_t last() = 0;
  virtual std::uint32_t next(std::uint32_t recno) = 0;
  virtual std::uint32_t previous(std::uint32_t recno) = 0;
};

}  // namespace vz::db
