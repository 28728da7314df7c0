#pragma once
// Exceptions of the config subsystem. Everything else in it logs and goes on with a
// default; these are the few failures that reach the caller.
#include <stdexcept>
#include <string>

// A strictly parsed cell part is not a number of the wanted type, or a list cell lacks
// a part that the operation needs. Raised by the row functions documented to parse
// strictly; the post-load pass catches it for `OnLoad`.
class ConfigFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table asset is missing or cannot be read. Fatal at start-up: the message names
// the table and the file.
class ConfigLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
