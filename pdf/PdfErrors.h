// Exception classes of the PDF engine.
//
// EPdfInvalidValue: a bad argument (a duplicate bookmark name, a zoom out of range).
// EPdfInvalidOperation: a call in the wrong state (no current page, PDF/A-1 with encryption).
// EPdfError: a failure while writing (compression, output stream).
#pragma once

#include <stdexcept>
#include <string>

class EPdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EPdfInvalidValue : public EPdfError {
 public:
  using EPdfError::EPdfError;
};

class EPdfInvalidOperation : public EPdfError {
 public:
  using EPdfError::EPdfError;
};
