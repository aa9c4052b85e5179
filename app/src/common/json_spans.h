#pragma once

// Where the values of a JSON text lie, found without building them: a value's extent, an
// object's members and an array's elements, each a view into the text. Made to cut the
// program's own long answers into parts in a few milliseconds, where building them as values
// takes the better part of a second; a text that is not JSON gives none.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zephane::app {

// One member of an object: its key as written between the quotes (escapes left as they are)
// and its value's text.
struct JsonMember {
  std::string_view key;
  std::string_view value;
};

// The text of the one value `text` holds, white space around it left out; none when `text`
// is not one JSON value.
std::optional<std::string_view> json_value(std::string_view text);

// The members of an object's text in their order; none when it is not an object.
std::optional<std::vector<JsonMember>> json_members(std::string_view object);

// The elements of an array's text in their order; none when it is not an array.
std::optional<std::vector<std::string_view>> json_elements(std::string_view array);

// The value of an object's member `key`, looked for in order; none without such a member.
std::optional<std::string_view> json_member(std::string_view object, std::string_view key);

// An integer's value; none for any other text.
std::optional<long long> json_integer(std::string_view value);

}  // namespace zephane::app
