#pragma once

// A strict JSON reader driven by the record being read: it checks the syntax (RFC 8259,
// nothing more lenient), refuses nulls, repeated and missing members, and describes
// every fault with " at line L column C", C being the bytes read on that line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zephane/result.h"

namespace zephane::table {

// Moves a read value into place.
template <typename T>
Result<void> store(Result<T> read, T& into) {
  if (!read) return std::unexpected(std::move(read).error());
  into = std::move(*read);
  return {};
}

class StrictJson {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  explicit StrictJson(std::string_view input) : in_(input) {}

  Result<std::string> read_string();
  // An integer without sign, fraction or exponent, at most `max`.
  Result<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);

  // The elements of an array, each read by read_one().
  template <typename T, typename ReadOne>
  Result<std::vector<T>> read_list(std::string_view expected, ReadOne read_one);

  // An object with the members `names` in any order (others skipped, each at most once,
  // all required) or an array of exactly their values in that order; read_member(i)
  // reads the value of names[i].
  template <typename ReadMember>
  Result<void> read_record(std::span<const std::string_view> names, std::string_view expected,
                           ReadMember read_member);

  // Only white space may follow the value read.
  Result<void> finish();

 private:
  std::unexpected<std::string> error(std::string_view description) const;
  std::unexpected<std::string> end_of_input(std::string_view while_parsing) const;
  std::unexpected<std::string> wrong_type(Kind found, std::string_view expected) const;
  // Reads past a value that is not of the `expected` kind and describes it.
  std::unexpected<std::string> skip_wrong_value(std::string_view expected);

  bool at_end() const { return pos_ >= in_.size(); }
  bool next_is(char c) const { return pos_ < in_.size() && in_[pos_] == c; }
  void skip_white();

  Result<Kind> skip_value();
  Result<void> skip_member();
  Result<Kind> literal(std::string_view word, Kind kind);
  Result<void> digits();
  struct NumberToken {
    bool negative = false;
    bool integral = true;  // no fraction and no exponent
    std::string_view digits;
  };
  Result<NumberToken> scan_number();
  Result<std::uint16_t> hex_unit();
  Result<char32_t> unicode_escape();
  Result<void> escape(std::string* out);
  Result<void> scan_string(std::string* out);

  Result<void> enter();
  // Past the "[": element(index) is called at the start of each element.
  template <typename Element>
  Result<std::size_t> walk_array(Element element);
  // Past the "{": member(name) is called once the name and its colon are read.
  template <typename Member>
  Result<void> walk_object(Member member);

  std::string_view in_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

template <typename Element>
Result<std::size_t> StrictJson::walk_array(Element element) {
  ++pos_;
  if (auto entered = enter(); !entered) return std::unexpected(std::move(entered).error());
  std::size_t count = 0;
  skip_white();
  if (next_is(']')) {
    ++pos_;
  } else {
    while (true) {
      if (auto read = element(count); !read) return std::unexpected(std::move(read).error());
      ++count;
      skip_white();
      if (at_end()) return end_of_input("an array");
      const char c = in_[pos_++];
      if (c == ']') break;
      if (c != ',') return error("expected `,` or `]`");
    }
  }
  --depth_;
  return count;
}

template <typename Member>
Result<void> StrictJson::walk_object(Member member) {
  ++pos_;
  if (auto entered = enter(); !entered) return entered;
  skip_white();
  if (next_is('}')) {
    ++pos_;
  } else {
    while (true) {
      skip_white();
      if (at_end()) return end_of_input("an object");
      if (!next_is('"')) {
        ++pos_;
        return error("expected a member name in double quotes");
      }
      std::string name;
      if (auto scanned = scan_string(&name); !scanned) return scanned;
      skip_white();
      if (at_end()) return end_of_input("an object");
      if (in_[pos_++] != ':') return error("expected `:`");
      if (auto read = member(name); !read) return read;
      skip_white();
      if (at_end()) return end_of_input("an object");
      const char c = in_[pos_++];
      if (c == '}') break;
      if (c != ',') return error("expected `,` or `}`");
    }
  }
  --depth_;
  return {};
}

template <typename T, typename ReadOne>
Result<std::vector<T>> StrictJson::read_list(std::string_view expected, ReadOne read_one) {
  skip_white();
  if (!next_is('[')) return skip_wrong_value(expected);
  std::vector<T> items;
  auto walked = walk_array([&](std::size_t) -> Result<void> {
    T item;
    if (auto read = store(read_one(), item); !read) return read;
    items.push_back(std::move(item));
    return {};
  });
  if (!walked) return std::unexpected(std::move(walked).error());
  return items;
}

template <typename ReadMember>
Result<void> StrictJson::read_record(std::span<const std::string_view> names,
                                     std::string_view expected, ReadMember read_member) {
  std::vector<bool> present(names.size(), false);
  skip_white();
  if (next_is('{')) {
    auto walked = walk_object([&](const std::string& name) -> Result<void> {
      std::size_t index = 0;
      while (index < names.size() && names[index] != name) ++index;
      if (index == names.size()) return skip_member();
      if (present[index]) return error("duplicate member `" + name + "`");
      present[index] = true;
      return read_member(index);
    });
    if (!walked) return walked;
  } else if (next_is('[')) {
    auto count = walk_array([&](std::size_t index) -> Result<void> {
      if (index >= names.size()) return skip_member();
      present[index] = true;
      return read_member(index);
    });
    if (!count) return std::unexpected(std::move(count).error());
    if (*count != names.size()) {
      return error("invalid length " + std::to_string(*count) + ", expected an array of " +
                   std::to_string(names.size()) + " elements");
    }
  } else {
    return skip_wrong_value(expected);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!present[i]) return error("missing member `" + std::string(names[i]) + "`");
  }
  return {};
}

}  // namespace zephane::table
