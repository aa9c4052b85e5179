#pragma once

// The fixed detection patterns, compiled once per process on first use and shared by
// every analysis.

#include "zephane/text/regex.h"

namespace zephane::detect {

struct DetectionRegexes {
  text::Regex email_address;
  text::Regex phone_number;
  text::Regex iban_number;
  text::Regex nir_number;
  text::Regex card_number;
  text::Regex siret_number;
  text::Regex siren_number;  // group 1: the nine digits
  text::Regex street;
  text::Regex postcode_city;
  text::Regex numeric_date;
  text::Regex written_date;
  text::Regex iso_date;  // year, month and day
  text::Regex plate_number;
  text::Regex civil_title;     // group 1: the name
  text::Regex plural_titles;   // group 1: the names
  text::Regex initial_caps;    // group 1: the surname
  text::Regex firstname_caps;  // group 1: the surname
  text::Regex nee_epouse;      // group 1: the name
  text::Regex law_firm;        // group 1: the names
  text::Regex birth_place;     // group 1: the place
  text::Regex birth_lead_in;   // anchored at the end
  text::Regex announced_number;
  text::Regex reference_code;
  text::Regex company_form;  // groups 1 and 2: the company name
  text::Regex societe_name;  // group 1: the company name
  text::Regex nationality;   // group 1: the nationality
  text::Regex ipv4_address;
  text::Regex ipv6_address;
  text::Regex mac_address;         // group 1: the first separator
  text::Regex postcode_nl_city;    // group 1: the city
  text::Regex portalis_number;     // group 1: the number
  text::Regex name_function;       // group 1: the name
  text::Regex dotted_company;      // group 1: the company name
  text::Regex comma_continuation;  // group 1: the city; anchored at the start
};

// The one shared set; the first call builds it (concurrent first calls wait for it).
// Read-only afterwards and safe to search from any thread.
const DetectionRegexes& detection_regexes();

}  // namespace zephane::detect
