#pragma once

// Reading one JSON value as one kind of command argument or record member. The value is
// given by address; a null address means the key was absent. Errors are French causes,
// for the caller to put after the key and the command.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret_text.h"
#include "zephane/result.h"

namespace zephane::app {

using Json = nlohmann::json;

// A point on a page, [x, y].
struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// An integer number from 0 to `max`; never a number written with a fraction or an
// exponent, even 3.0, and never a negative one.
Result<std::uint64_t> read_unsigned(const Json* value, std::uint64_t max);

// Any finite number, integer or not, rounded to single precision.
Result<float> read_f32(const Json* value);

// A string of valid UTF-8 (a JSON text cannot carry anything else).
Result<std::string> read_string(const Json* value);
// Absent or null: no value.
Result<std::optional<std::string>> read_optional_string(const Json* value);

// A password: a string read as read_string reads it, copied only into its SecretText.
Result<SecretText> read_secret(const Json* value);
// Absent or null: no value.
Result<std::optional<SecretText>> read_optional_secret(const Json* value);

// An array of strings, possibly empty.
Result<std::vector<std::string>> read_strings(const Json* value);
// Absent or null: the empty list.
Result<std::vector<std::string>> read_optional_strings(const Json* value);

// A file or folder path: a string read as read_string reads it, without the NUL
// character, which no path can hold (the system would end the path before it).
Result<std::string> read_path(const Json* value);
// An array of paths, possibly empty.
Result<std::vector<std::string>> read_paths(const Json* value);

// true or false.
Result<bool> read_flag(const Json* value);
// Absent or null: false.
Result<bool> read_optional_flag(const Json* value);

// Absent or null: no point; else an array of exactly two numbers, each read as read_f32.
Result<std::optional<Point>> read_optional_point(const Json* value);

// One of `names`: the string itself, or an object with exactly one member named after the
// value and set to null ({"pseudonymiser": null}). Answers the value's index in `names`.
Result<std::size_t> read_enumeration(const Json* value, std::span<const std::string_view> names);

// What a kind's cause says of the value it refused: "un texte", "null", ...
std::string json_kind_name(const Json& value);

// A record: read by member name from an object (other members ignored), or from an array
// holding exactly its members in `member_names` order. Each member is looked up with
// `member(i)`: the member's value, or null when the object lacks it.
class RecordValue {
 public:
  // Error: the value is neither an object nor an array of the right length.
  static Result<RecordValue> of(const Json* value, std::span<const std::string_view> member_names);

  const Json* member(std::size_t index) const;
  std::string_view member_name(std::size_t index) const { return names_[index]; }

 private:
  RecordValue(const Json& value, std::span<const std::string_view> names)
      : value_(&value), names_(names) {}
  const Json* value_;
  std::span<const std::string_view> names_;
};

// Reads member `index` of `record` with `read`, naming the member in the error.
template <typename Read>
auto read_member(const RecordValue& record, std::size_t index, Read read)
    -> decltype(read(record.member(index))) {
  auto value = read(record.member(index));
  if (!value) {
    return fail("membre « " + std::string(record.member_name(index)) + " » : " + value.error());
  }
  return value;
}

// An array whose elements are each read with `read`, naming the element in the error.
template <typename Read>
auto read_list(const Json* value, Read read)
    -> Result<std::vector<typename decltype(read(value))::value_type>> {
  using Element = typename decltype(read(value))::value_type;
  if (value == nullptr) return fail("argument absent");
  if (value->is_null()) return fail("valeur null refusée");
  if (!value->is_array()) return fail("une liste attendue, reçu " + json_kind_name(*value));
  std::vector<Element> elements;
  elements.reserve(value->size());
  for (std::size_t index = 0; index < value->size(); ++index) {
    auto element = read(&(*value)[index]);
    if (!element) {
      return fail("élément " + std::to_string(index + 1) + " : " + element.error());
    }
    elements.push_back(std::move(*element));
  }
  return elements;
}

}  // namespace zephane::app
