#pragma once

// Documents shared by the benchmarks: varied French pages where every line is its own and
// every page names its own people, addresses and numbers, so that the costs that grow
// with the number of values found show.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_file.h"

namespace zephane::bench {

inline constexpr std::size_t lines_per_page = 50;

namespace detail {

// Men and women in turn, so that an even index takes "M." and an odd one "Mme".
constexpr std::array<std::string_view, 38> first_names{
    "Jean",    "Marie",  "Karim",   "Élodie",  "Laurent", "Sophie",   "Julien",  "Nathalie",
    "Gérard",  "Inès",   "Mathieu", "Claire",  "Bruno",   "Camille",  "Olivier", "Agnès",
    "Thierry", "Hélène", "Franck",  "Céline",  "Yannick", "Martine",  "Denis",   "Amélie",
    "Pascal",  "Lucie",  "Rémi",    "Aurélie", "Hugo",    "Sandrine", "Nicolas", "Léa",
    "Xavier",  "Chloé",  "Cédric",  "Margaux", "Gilles",  "Véronique"};

// Surnames and company names are made of three pieces, which gives a few thousand of
// each, none of them a word of the dictionaries.
constexpr std::array<std::string_view, 23> heads{
    "Ber", "Lo",  "Gar", "Mar", "Du",  "Che", "Ro", "Fa",  "Vil", "Mon", "La",  "Sau",
    "Pel", "Tes", "Bou", "Cor", "Dal", "Hu",  "Jo", "Kel", "Nau", "Pru", "Quen"};
constexpr std::array<std::string_view, 9> middles{"",   "ri", "va",  "lan", "mo",
                                                  "te", "ni", "ssi", "ber"};
constexpr std::array<std::string_view, 11> tails{"don", "rin", "chet", "lier", "mont", "ret",
                                                 "zac", "vel", "nier", "deau", "gnac"};
constexpr std::size_t name_count = heads.size() * middles.size() * tails.size();

constexpr std::array<std::string_view, 16> cities{
    "Lyon",     "Bordeaux",  "Nantes",           "Rennes",       "Valence",  "Toulouse",
    "Grenoble", "Besançon",  "Limoges",          "Angers",       "Poitiers", "Dijon",
    "Orléans",  "Montauban", "Clermont-Ferrand", "Saint-Étienne"};
constexpr std::array<std::string_view, 12> street_kinds{"rue",   "avenue", "boulevard", "impasse",
                                                        "allée", "chemin", "quai",      "place",
                                                        "route", "cours",  "square",    "passage"};
constexpr std::array<std::string_view, 8> jobs{
    "comptable",    "infirmière", "électricien", "professeure", "conducteur de travaux",
    "pharmacienne", "menuisier",  "juriste"};
constexpr std::array<std::string_view, 12> months{"janvier",   "février", "mars",     "avril",
                                                  "mai",       "juin",    "juillet",  "août",
                                                  "septembre", "octobre", "novembre", "décembre"};

inline std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

inline std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

inline std::string made_name(std::size_t k) {
  k %= name_count;
  return std::string(heads[k % heads.size()]) +
         std::string(middles[k / heads.size() % middles.size()]) +
         std::string(tails[k / (heads.size() * middles.size())]);
}

// Spreads consecutive numbers over all 64 bits.
inline std::uint64_t mixed(std::uint64_t n) {
  n = (n ^ (n >> 30)) * 0xbf58476d1ce4e5b9ULL;
  n = (n ^ (n >> 27)) * 0x94d049bb133111ebULL;
  return n ^ (n >> 31);
}

inline std::string digits(std::uint64_t value, std::size_t width) {
  std::string out(width, '0');
  for (std::size_t i = width; i-- > 0; value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out;
}

// Digits in groups of two, from the left: "06 12 34 56 78".
inline std::string in_pairs(const std::string& number) {
  std::string out;
  for (std::size_t i = 0; i < number.size(); i += 2) {
    if (i > 0) out += ' ';
    out += number.substr(i, 2);
  }
  return out;
}

inline std::string in_fours(const std::string& number) {
  std::string out;
  for (std::size_t i = 0; i < number.size(); i += 4) {
    if (i > 0) out += ' ';
    out += number.substr(i, 4);
  }
  return out;
}

// The remainder by 97 of a number written in decimal digits.
inline unsigned mod_97(std::string_view decimal) {
  unsigned rest = 0;
  for (const char c : decimal) rest = (rest * 10 + static_cast<unsigned>(c - '0')) % 97;
  return rest;
}

// A French IBAN with valid check digits for a 23-digit account.
inline std::string iban(std::uint64_t n) {
  const std::string bban = "30006" + digits(mixed(n) % 100000, 5) +
                           digits(mixed(n + 1) % 100000000000ULL, 11) + digits(n % 97, 2);
  // "FR00" moved to the end, its letters as numbers (F = 15, R = 27).
  const unsigned check = 98 - mod_97(bban + "152700");
  return in_fours("FR" + digits(check, 2) + bban);
}

// A SIRET whose Luhn sum is right.
inline std::string siret(std::uint64_t n) {
  std::string number = digits(mixed(n) % 10000000000000ULL, 13);
  unsigned sum = 0;
  for (std::size_t i = 0; i < number.size(); ++i) {
    unsigned d = static_cast<unsigned>(number[number.size() - 1 - i] - '0');
    if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  number += static_cast<char>('0' + (10 - sum % 10) % 10);
  return number.substr(0, 3) + " " + number.substr(3, 3) + " " + number.substr(6, 3) + " " +
         number.substr(9);
}

struct Person {
  std::string title;  // "M." or "Mme"
  std::string first;
  std::string surname;
  std::string written;  // as a line writes it, surname in capitals one time in two
};

inline Person person(std::size_t k) {
  Person p;
  const std::size_t first = k % first_names.size();
  p.title = first % 2 == 0 ? "M." : "Mme";
  p.first = std::string(first_names[first]);
  p.surname = made_name(k * 31 + 7);
  p.written = p.first + " " + (k % 3 == 0 ? upper_ascii(p.surname) : p.surname);
  return p;
}

inline std::string date(std::size_t n) {
  return digits(n % 28 + 1, 2) + "/" + digits(n / 28 % 12 + 1, 2) + "/" +
         std::to_string(1950 + n % 73);
}

inline std::string written_date(std::size_t n) {
  return std::to_string(n % 28 + 1) + " " + std::string(months[n / 3 % 12]) + " " +
         std::to_string(2000 + n % 25);
}

inline std::string address(std::size_t n) {
  return std::to_string(n % 180 + 1) + " " + std::string(street_kinds[n % street_kinds.size()]) +
         " " + (n % 2 == 0 ? "des " : "") + made_name(n * 13 + 5) + ", " +
         digits(10000 + n * 37 % 85000, 5) + " " + std::string(cities[n / 5 % cities.size()]);
}

inline std::string company(std::size_t n) { return upper_ascii(made_name(n * 17 + 11)) + "IS"; }

// Line `line` of page `page`: 50 kinds of lines, each with the numbers of its place in
// the document, and people met on this page only but named again further down it.
inline std::string line_of(std::size_t page, std::size_t line) {
  const std::size_t n = page * lines_per_page + line;
  // Eight people a page, each named in full once and again by title and surname.
  const Person p = person(page * 8 + line % 8);
  const Person q = person(page * 8 + (line + 3) % 8);
  const std::string num = std::to_string(n);
  switch (line % 10) {
    case 0:
      return "Le " + date(n) + ", " + p.title + " " + p.written +
             " a été reçu au cabinet (dossier " + num + ").";
    case 1:
      return p.title + " " + p.written + ", demeurant " + address(n) + ".";
    case 2:
      return "Tél. : " + in_pairs("06" + digits(mixed(n) % 100000000, 8)) +
             ", courriel : " + lower_ascii(p.surname) + "." + num + "@exemple.fr.";
    case 3:
      return "IBAN : " + iban(n) + ", au nom de " + p.title + " " + p.surname + ".";
    case 4:
      return "La société " + company(n) + " SAS, SIRET " + siret(n) + ", siège au " +
             std::to_string(n % 90 + 2) + " rue " + made_name(n + 3) + ".";
    case 5:
      return "Par acte du " + written_date(n) + ", " + q.title + " " + q.surname +
             " a saisi le tribunal de " + std::string(cities[n % cities.size()]) + ".";
    case 6:
      return "Le montant réclamé par " + p.surname + " s'élève à " +
             std::to_string(n % 9000 + 500) + " euros (pièce " + num + ").";
    case 7:
      return "Né le " + date(n * 3) + " à " + std::string(cities[(n + 7) % cities.size()]) + ", " +
             p.title + " " + p.surname + " est " + std::string(jobs[n % jobs.size()]) + ".";
    case 8:
      return "Affaire RG " + digits(n % 25, 2) + "/" + digits(n % 99991, 5) +
             " : audience fixée au " + date(n + 11) + " devant la chambre civile.";
    default:
      return "Selon le rapport " + num + ", " + q.title + " " + q.written +
             " conteste les désordres du " + date(n + 5) + ".";
  }
}

// The UTF-8 text of the French letters above as a string of Windows-1252 bytes escaped
// for a PDF literal string.
inline std::string pdf_literal(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      if (byte == '(' || byte == ')' || byte == '\\') out += '\\';
      out += static_cast<char>(byte);
      continue;
    }
    // Two-byte sequences of U+0080 to U+00FF are those letters' Latin-1 code.
    const auto next = static_cast<unsigned char>(utf8[++i]);
    out += static_cast<char>(((byte & 0x1F) << 6) | (next & 0x3F));
  }
  return out;
}

}  // namespace detail

// The 50 lines of page `page` (from 0).
inline std::vector<std::string> page_lines(std::size_t page) {
  std::vector<std::string> lines;
  for (std::size_t line = 0; line < lines_per_page; ++line) {
    lines.push_back(detail::line_of(page, line));
  }
  return lines;
}

// The pages' lines, one a line, until the text is at least `bytes` long.
inline std::string varied_text(std::size_t bytes) {
  std::string text;
  for (std::size_t page = 0; text.size() < bytes; ++page) {
    for (const std::string& line : page_lines(page)) text += line + "\n";
  }
  return text;
}

// The text cut after each line that reaches `page_bytes` bytes since the last cut: pages
// of about that size, as an analysis passes them to detection.
inline std::vector<std::string> cut_in_pages(const std::string& text,
                                             std::size_t page_bytes = 3000) {
  std::vector<std::string> pages;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', std::min(start + page_bytes, text.size() - 1));
    end = end == std::string::npos ? text.size() : end + 1;
    pages.push_back(text.substr(start, end - start));
    start = end;
  }
  return pages;
}

// `pages` A4 pages of 50 lines of varied French in Helvetica 10.
inline std::string varied_pdf(std::size_t pages) {
  std::vector<std::string> contents;
  for (std::size_t page = 0; page < pages; ++page) {
    std::string content = "BT /F1 10 Tf 14 TL 50 800 Td\n";
    for (const std::string& line : page_lines(page)) {
      content += '(';
      content += detail::pdf_literal(line);
      content += ") '\n";
    }
    contents.push_back(content + "ET");
  }
  return pdf::testing::helvetica_pages_pdf(contents, "[0 0 595 842]");
}

// `pages` A4 pages, each a table of 22 rows without side rules, a rule under each row, in
// Helvetica 9: a titled name over two lines, an address whose city wraps, a telephone and
// an e-mail cut after its dot, as a directory prints them.
inline std::string table_pdf(std::size_t pages) {
  constexpr std::size_t rows = 22;
  constexpr int row_height = 30;
  constexpr std::array<int, 4> columns{50, 180, 350, 440};
  std::vector<std::string> contents;
  for (std::size_t page = 0; page < pages; ++page) {
    std::string content = "0.5 w\n";
    const auto text = [&content](int x, int y, const std::string& utf8) {
      content += "BT /F1 9 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" +
                 detail::pdf_literal(utf8) + ") Tj ET\n";
    };
    const auto rule = [&content](int y) {
      content += "50 " + std::to_string(y) + " m 545 " + std::to_string(y) + " l S\n";
    };
    int top = 800;
    text(columns[0], top - 12, "Nom");
    text(columns[1], top - 12, "Adresse");
    text(columns[2], top - 12, "Téléphone");
    text(columns[3], top - 12, "Courriel");
    rule(top - 18);
    top -= 18;
    for (std::size_t row = 0; row < rows; ++row) {
      const std::size_t n = page * rows + row;
      const detail::Person p = detail::person(n);
      const std::string street = detail::address(n);
      const std::size_t comma = street.find(", ");
      text(columns[0], top - 11, p.title + " " + p.first);
      text(columns[0], top - 22, p.surname);
      text(columns[1], top - 11, street.substr(0, comma));
      text(columns[1], top - 22, street.substr(comma + 2));
      text(columns[2], top - 11,
           detail::in_pairs("02" + detail::digits(detail::mixed(n) % 100000000, 8)));
      text(columns[3], top - 11, detail::lower_ascii(p.first) + ".");
      text(columns[3], top - 22, detail::lower_ascii(p.surname) + "@exemple.fr");
      top -= row_height;
      rule(top + 3);
    }
    contents.push_back(content);
  }
  return pdf::testing::helvetica_pages_pdf(contents, "[0 0 595 842]");
}

}  // namespace zephane::bench
