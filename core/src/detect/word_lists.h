#pragma once

// The compiled-in word lists that filter and cut detection candidates. Read-only
// constants; every function here may be called from any thread.

#include <span>
#include <string_view>

namespace zephane::detect {

// First names with their capitals and accents (247 entries). Their order fixes the order
// of the alternatives in the first-name pattern.
std::span<const std::string_view> first_names();

// Role words (58), company-context words (29) and legal vocabulary (88), stored folded.
std::span<const std::string_view> role_words();
std::span<const std::string_view> company_context_words();
std::span<const std::string_view> legal_vocabulary();

// Upper-case words that are never names (90), compared byte for byte.
std::span<const std::string_view> capitals_stop_list();

// Exact, case-sensitive: "SARL" is in the list, "Sarl" is not.
bool is_stop_capitals(std::string_view word);

// The word is folded first, then compared with the folded entries.
bool is_role_word(std::string_view word);
bool is_company_context_word(std::string_view word);
bool is_legal_vocabulary(std::string_view word);

// Both the word and each first name are folded before they are compared.
bool is_first_name_folded(std::string_view word);

}  // namespace zephane::detect
