// The document suite's exception for misuse of its programming interface.
#pragma once

#include <stdexcept>
#include <string>

class EQuilletError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
