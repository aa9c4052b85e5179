#pragma once

// A text that may be absent, held in one pointer where `std::optional<std::string>` takes
// five: a long document's analysis holds a detection by the hundred thousand, and nearly
// all of them leave such members empty.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zephane::document {

// Used as `std::optional<std::string>` is: absent by default, set from a text, compared
// with texts and with `std::nullopt`, turned into `std::optional<std::string>`.
class OptionalText {
 public:
  OptionalText() = default;
  OptionalText(std::nullopt_t) {}
  OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
  OptionalText(const char* text) : OptionalText(std::string(text)) {}
  OptionalText(std::optional<std::string> text) {
    if (text) text_ = std::make_unique<std::string>(std::move(*text));
  }
  OptionalText(const OptionalText& other)
      : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(const OptionalText& other) {
    if (this != &other) *this = OptionalText(other);
    return *this;
  }
  OptionalText& operator=(OptionalText&&) noexcept = default;
  ~OptionalText() = default;

  bool has_value() const { return text_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  // Only when there is a text.
  const std::string& operator*() const { return *text_; }
  std::string& operator*() { return *text_; }
  const std::string* operator->() const { return text_.get(); }
  std::string value_or(std::string_view otherwise) const {
    return text_ ? *text_ : std::string(otherwise);
  }
  operator std::optional<std::string>() const {
    return text_ ? std::optional<std::string>(*text_) : std::nullopt;
  }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a; }
  friend bool operator==(const OptionalText& a, const std::string& b) { return a && *a == b; }
  friend bool operator==(const OptionalText& a, const char* b) { return a && *a == b; }

 private:
  std::unique_ptr<std::string> text_;
};

}  // namespace zephane::document
