// The process-wide registries behind the exception reports. They are defined
// in exc_util.cpp, before the throw hook, so that start-up builds them first
// and exit destroys them last.
#pragma once

#include <boost/exception/exception.hpp>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

namespace exc_util {
struct ExceptionTypeEntry {
  std::string name;
  std::string description;
};

using DetailWriter = std::function<void(const boost::exception&, std::ostream&)>;

extern std::vector<DetailWriter> g_detailWriters;
extern std::map<std::type_index, ExceptionTypeEntry> g_exceptionTypes;
}  // namespace exc_util
