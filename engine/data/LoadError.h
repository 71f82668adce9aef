#pragma once
// A data file that cannot be used. Thrown inside the loader only; the loader's callers get a
// false result and an error line that names the file, the object path and the field.
#include <stdexcept>
#include <string>

namespace sk {

class LoadError : public std::runtime_error {
 public:
  explicit LoadError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sk
