// The failures of one check run. Each is written to standard error at once, with the step
// it happened in, and counted.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

namespace vanu_check {

class Checks {
 public:
  // Names what follows, for the failure messages.
  void Step(std::string name) { step_ = std::move(name); }
  const std::string& step() const { return step_; }

  void Fail(const std::string& what) {
    ++failures_;
    std::fprintf(stderr, "FAILED [%s] %s\n", step_.c_str(), what.c_str());
  }

  bool Expect(bool ok, const std::string& what) {
    if (!ok) Fail(what);
    return ok;
  }

  template <typename T>
  bool ExpectEq(const T& expected, const T& actual, const std::string& what) {
    if (expected == actual) return true;
    std::ostringstream message;
    message << what << ": expected " << expected << ", got " << actual;
    Fail(message.str());
    return false;
  }

  int failures() const { return failures_; }

 private:
  std::string step_;
  int failures_ = 0;
};

}  // namespace vanu_check
