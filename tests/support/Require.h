#pragma once
// A fatal assertion inside a helper returns from the helper only, and the calling test
// goes on with what the helper did not make. DINER_REQUIRE in a helper records the failure
// and ends the calling test: gtest reports the exception and still runs TearDown.
//
//   DINER_REQUIRE(go, "no node at " << path);
#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {

struct HelperFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace testsupport

#define DINER_REQUIRE(condition, message)                                                   \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      ADD_FAILURE() << "required: " #condition ": " << message;                             \
      throw ::testsupport::HelperFailed("a test helper did not find what it needs, above"); \
    }                                                                                       \
  } while (false)
