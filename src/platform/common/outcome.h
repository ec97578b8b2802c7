// How everything below the screens tells a failure: a reason the caller can
// act on, and a message for the player or the log. Code decides by the
// reason, never by the message's words.
#pragma once

#include <optional>
#include <string>
#include <utility>

enum class FailReason {
  Missing,       // no such file or folder
  NotAFile,      // a folder, FIFO or device where a file was wanted
  TooLarge,      // larger than the reader takes
  Unreadable,    // the system refused or failed the read
  Unwritable,    // the system refused or failed the write
  LeavesFolder,  // a link out of the player's folders: not followed for a write
  Malformed,     // read whole, but not what it should be (a level, a code, a number)
  Exists,        // the name is taken and is not replaced
};

struct Failure {
  FailReason reason = FailReason::Unreadable;
  std::string message;
};

// A value, or the failure that stopped it. Reads like std::optional (test it,
// then * or ->), with failure() for why.
template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}              // NOLINT: a value is a success
  Outcome(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: so is a failure
  Outcome(FailReason reason, std::string message) : failure_{reason, std::move(message)} {}

  bool ok() const { return value_.has_value(); }
  bool has_value() const { return ok(); }
  explicit operator bool() const { return ok(); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  const Failure& failure() const { return failure_; }
  FailReason reason() const { return failure_.reason; }
  const std::string& message() const { return failure_.message; }

  // Equal to a value when it holds one that is equal.
  template <class U>
  bool operator==(const U& other) const {
    return ok() && *value_ == other;
  }

 private:
  std::optional<T> value_;
  Failure failure_;
};

// Success with nothing to hand back, or a failure.
template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Failure failure) : failed_(true), failure_(std::move(failure)) {}  // NOLINT: a failure
  Outcome(FailReason reason, std::string message) : failed_(true), failure_{reason, std::move(message)} {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return failure_; }
  FailReason reason() const { return failure_.reason; }
  const std::string& message() const { return failure_.message; }

 private:
  bool failed_ = false;
  Failure failure_;
};
