#include "common/json_kinds.h"

#include <cmath>

namespace zephane::app {

namespace {

constexpr const char* absent = "argument absent";
constexpr const char* null_refused = "valeur null refusée";

// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::string part(text.substr(0, shown));
  if (!is_valid_utf8(part)) return "(texte illisible)";
  return "« " + part + (text.size() > shown ? "… »" : " »");
}

}  // namespace

std::string json_kind_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "un booléen";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "un nombre";
    case Json::value_t::string:
      return "un texte";
    case Json::value_t::array:
      return "une liste";
    case Json::value_t::object:
      return "un objet";
    default:
      return "une valeur d'un autre type";
  }
}

Result<std::uint64_t> read_unsigned(const Json* value, std::uint64_t max) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  std::uint64_t number = 0;
  if (value->is_number_unsigned()) {
    number = value->get<std::uint64_t>();
  } else if (value->is_number_integer()) {
    const auto signed_number = value->get<std::int64_t>();
    if (signed_number < 0) return fail("nombre négatif refusé");
    number = static_cast<std::uint64_t>(signed_number);
  } else if (value->is_number_float()) {
    return fail("nombre entier attendu, reçu un nombre à virgule ou à exposant");
  } else {
    return fail("nombre entier attendu, reçu " + json_kind_name(*value));
  }
  if (number > max) return fail("nombre hors limites (de 0 à " + std::to_string(max) + ")");
  return number;
}

Result<float> read_f32(const Json* value) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  if (!value->is_number()) return fail("nombre attendu, reçu " + json_kind_name(*value));
  const auto number = static_cast<float>(value->get<double>());
  if (!std::isfinite(number)) return fail("nombre hors limites");
  return number;
}

Result<std::string> read_string(const Json* value) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  if (!value->is_string()) return fail("texte attendu, reçu " + json_kind_name(*value));
  const auto& text = value->get_ref<const std::string&>();
  if (!is_valid_utf8(text)) return fail("texte UTF-8 invalide");
  return text;
}

Result<std::optional<std::string>> read_optional_string(const Json* value) {
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  return read_string(value);
}

Result<SecretText> read_secret(const Json* value) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  if (!value->is_string()) return fail("texte attendu, reçu " + json_kind_name(*value));
  const auto& text = value->get_ref<const std::string&>();
  if (!is_valid_utf8(text)) return fail("texte UTF-8 invalide");
  return SecretText(text);
}

Result<std::optional<SecretText>> read_optional_secret(const Json* value) {
  if (value == nullptr || value->is_null()) return std::optional<SecretText>();
  auto secret = read_secret(value);
  if (!secret) return fail(std::move(secret.error()));
  return std::optional<SecretText>(std::move(*secret));
}

Result<std::vector<std::string>> read_strings(const Json* value) {
  return read_list(value, read_string);
}

Result<std::string> read_path(const Json* value) {
  auto text = read_string(value);
  if (text && text->find('\0') != std::string::npos) {
    return fail("chemin contenant le caractère nul");
  }
  return text;
}

Result<std::vector<std::string>> read_paths(const Json* value) {
  return read_list(value, read_path);
}

Result<std::vector<std::string>> read_optional_strings(const Json* value) {
  if (value == nullptr || value->is_null()) return std::vector<std::string>();
  return read_strings(value);
}

Result<bool> read_flag(const Json* value) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  if (!value->is_boolean()) return fail("booléen attendu, reçu " + json_kind_name(*value));
  return value->get<bool>();
}

Result<bool> read_optional_flag(const Json* value) {
  if (value == nullptr || value->is_null()) return false;
  return read_flag(value);
}

Result<std::optional<Point>> read_optional_point(const Json* value) {
  if (value == nullptr || value->is_null()) return std::optional<Point>();
  if (!value->is_array() || value->size() != 2) {
    return fail("point [x, y] attendu, reçu " + json_kind_name(*value));
  }
  auto x = read_f32(&(*value)[0]);
  if (!x) return fail("x : " + x.error());
  auto y = read_f32(&(*value)[1]);
  if (!y) return fail("y : " + y.error());
  return std::optional<Point>(Point{*x, *y});
}

Result<std::size_t> read_enumeration(const Json* value, std::span<const std::string_view> names) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  const auto index_of = [&](std::string_view text) -> Result<std::size_t> {
    for (std::size_t index = 0; index < names.size(); ++index) {
      if (names[index] == text) return index;
    }
    std::string accepted;
    for (std::string_view name : names) {
      accepted += (accepted.empty() ? "« " : ", « ") + std::string(name) + " »";
    }
    return fail("valeur " + quoted(text) + " inconnue, valeurs acceptées : " + accepted);
  };
  if (value->is_string()) return index_of(value->get_ref<const std::string&>());
  if (value->is_object()) {
    if (value->size() != 1) return fail("objet d'un seul membre attendu");
    const auto member = value->begin();
    if (!member.value().is_null()) return fail("la valeur du membre doit être null");
    return index_of(member.key());
  }
  return fail("texte attendu, reçu " + json_kind_name(*value));
}

Result<RecordValue> RecordValue::of(const Json* value,
                                    std::span<const std::string_view> member_names) {
  if (value == nullptr) return fail(absent);
  if (value->is_null()) return fail(null_refused);
  if (value->is_array() && value->size() != member_names.size()) {
    return fail("liste de " + std::to_string(member_names.size()) + " éléments attendue, reçu " +
                std::to_string(value->size()) + " éléments");
  }
  if (!value->is_array() && !value->is_object()) {
    return fail("objet attendu, reçu " + json_kind_name(*value));
  }
  return RecordValue(*value, member_names);
}

const Json* RecordValue::member(std::size_t index) const {
  if (value_->is_array()) return &(*value_)[index];
  const auto found = value_->find(names_[index]);
  return found == value_->end() ? nullptr : &*found;
}

}  // namespace zephane::app
