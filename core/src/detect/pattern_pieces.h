#pragma once

// Pieces of the fixed patterns that their start checks read as well: each stands verbatim in
// its pattern (detection_regexes.cpp) and is compiled alone for its check
// (pattern_starts.cpp), so that a word added to the pattern is one its check lets through.

#include <string_view>

namespace zephane::detect::pieces {

// DetectionRegexes::street after the number, case-insensitive as the whole pattern: the
// suffix of the number, then the kind of street (read by starts::street).
inline constexpr std::string_view street_after_number =
    R"((?:[ ]?(?:bis|ter|b))?,?[ ]+(?:(?:rue|avenue|boulevard|bd|chemin|)"
    R"(all[ée]e|impasse|place|route|quai|cours|square|passage|rond-point|lieu-dit|)"
    R"(r[ée]sidence|voie|sentier|faubourg|passerelle|esplanade|parvis|cit[ée]|hameau|)"
    R"(mont[ée]e|traverse|promenade|ruelle|venelle|carrefour|clos|domaine|lotissement)\b|)"
    R"(av\.|bd\.))";

// DetectionRegexes::company_form: the legal forms written after the name, and those written
// before it (read by starts::company_form).
inline constexpr std::string_view legal_forms_after_name =
    R"((?:SAS|SASU|SARL|EURL|SA|SCI|SNC|SCA|SCOP|SEM|GIE|SE)\b)";
inline constexpr std::string_view legal_forms_before_name =
    R"((?:SAS|SASU|SARL|EURL|SCI|SNC|SCOP|GIE)[ ]+)";

// DetectionRegexes::name_function after the comma: the function (read by
// starts::name_function).
inline constexpr std::string_view function_words =
    R"((?i:premi[eè]re?[ ]+)?(?i:vice-)?(?i:greffi[eè]re?|)"
    R"(pr[ée]sidente?|juge|conseill[eè]re?|substitut|procureure?|avocate?|experte?|)"
    R"(huissier|commissaire[ ]+de[ ]+justice|notaire|m[ée]diat(?:eur|rice)|directeur|)"
    R"(directrice|g[ée]rante?|assesseur)\b)";

}  // namespace zephane::detect::pieces
