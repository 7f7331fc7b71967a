#pragma once
#include <optional>
#include <string>
#include <utility>

// How the kit's library functions fail: they return their result or a
// reason, and only a tool's main turns a reason into "tool: reason" on
// standard error.
namespace kit {

// Why something failed, as one line: "cannot read picture 'a.pcx': not a PCX
// file". `missing` marks a file that does not exist, which some callers take
// as an empty start rather than a failure.
struct Failure {
  std::string text;
  bool missing = false;
};

// A value, or the failure that left none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : failure_(std::move(failure)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const Failure& failure() const { return failure_; }
  const std::string& reason() const { return failure_.text; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

// Success, or the failure.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : failure_(std::move(failure)) {}

  explicit operator bool() const { return !failure_.has_value(); }
  const Failure& failure() const { return *failure_; }
  const std::string& reason() const { return failure_->text; }

 private:
  std::optional<Failure> failure_;
};

}  // namespace kit
