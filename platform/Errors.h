// Exception classes of the platform layer.
#pragma once

#include <stdexcept>
#include <string>

namespace plat {

// A value read from outside data is malformed (a number that does not parse, an
// ordinal out of range). Readers catch it and report a failed load.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An object was asked to copy itself from an object of an unrelated class.
class EAssignError : public std::runtime_error {
 public:
  EAssignError(const std::string& sourceClass, const std::string& targetClass)
      : std::runtime_error("Cannot assign a " + sourceClass + " to a " + targetClass) {}
};

}  // namespace plat
