#pragma once

// The arguments of one call, read key by key. Every failure names the key and the command.

#include <optional>
#include <string>
#include <string_view>

#include "common/json_kinds.h"
#include "zephane/result.h"

namespace zephane::app {

// The error of the argument `key` of `command`, for the reason `cause`.
std::string argument_error(std::string_view command, std::string_view key, std::string_view cause);

class ArgumentReader {
 public:
  // `arguments` should be an object; anything else fails every read.
  ArgumentReader(std::string_view command, const Json& arguments)
      : command_(command), arguments_(arguments) {}

  // The member `key` read with `convert` (one of the json_kinds readers).
  template <typename Convert>
  auto read(std::string_view key, Convert convert) const -> decltype(convert(nullptr)) {
    if (!arguments_.is_object()) {
      return fail(error(key, "les arguments ne forment pas un objet JSON"));
    }
    const auto found = arguments_.find(key);
    auto value = convert(found == arguments_.end() ? nullptr : &*found);
    if (!value) return fail(error(key, value.error()));
    return value;
  }

 private:
  std::string error(std::string_view key, const std::string& cause) const;

  std::string_view command_;
  const Json& arguments_;
};

// Reads keys one after another into the fields of an arguments record, and stops at the
// first that fails: the later keys are not read.
class ArgumentFields {
 public:
  explicit ArgumentFields(const ArgumentReader& reader) : reader_(reader) {}

  template <typename Field, typename Convert>
  ArgumentFields& read(std::string_view key, Field& field, Convert convert) {
    if (error_) return *this;
    auto value = reader_.read(key, convert);
    if (value) {
      field = static_cast<Field>(std::move(*value));
    } else {
      error_ = std::move(value.error());
    }
    return *this;
  }

  // The record, or the first failure.
  template <typename Arguments>
  Result<Arguments> finish(Arguments arguments) {
    if (error_) return fail(std::move(*error_));
    return arguments;
  }

 private:
  const ArgumentReader& reader_;
  std::optional<std::string> error_;
};

}  // namespace zephane::app
