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

// The one exception of the kit's own: thrown deep inside a reader or a
// stage, where a Result would have to be passed up through every call, and
// turned back into a Failure at its edge (by `refusing`, or a catch there).
struct Refusal {
  std::string text;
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

// Runs `work`, which returns a Result or a Status; a Refusal it throws
// becomes its Failure.
template <typename Work>
auto refusing(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const Refusal& refusal) {
    return Failure{refusal.text};
  }
}

}  // namespace kit
