/*
 * Keeps the detection vocabulary in constant arrays and offers it in two ways: as spans in list
 * order, for callers that walk the entries, and as yes-or-no look-ups through hash sets. Each
 * look-up builds its set from the array on its first call and keeps it for later calls; C++ guards
 * that first construction against concurrent callers, and the set is only read afterwards. What
 * differs is the treatment of the word: the capitals list takes it as it stands, the role, company
 * and legal lists expect its folded form, and the first names are folded on both sides.
 */
#include "detect/word_lists.h"

#include <array>
#include <string>
#include <unordered_set>

#include "zephane/text/folding.h"

namespace zephane::detect {

namespace {

// As written: the first-name pattern compares them with their case and accents.
constexpr std::array<std::string_view, 247> first_name_list{
    "Adam",       "Adèle",      "Adrien",     "Agathe",    "Agnès",      "Ahmed",      "Aïcha",
    "Alain",      "Albert",     "Alexandra",  "Alexandre", "Alexis",     "Alice",      "Aline",
    "Amandine",   "Amélie",     "Amina",      "Amine",     "Anaïs",      "André",      "Andrée",
    "Anne",       "Annie",      "Antoine",    "Arnaud",    "Arthur",     "Audrey",     "Aurélie",
    "Aurélien",   "Axel",       "Baptiste",   "Benjamin",  "Benoît",     "Bernadette", "Bernard",
    "Bertrand",   "Brigitte",   "Bruno",      "Camille",   "Caroline",   "Catherine",  "Cécile",
    "Céline",     "Charles",    "Charlotte",  "Chantal",   "Chloé",      "Christian",  "Christine",
    "Christophe", "Claire",     "Clara",      "Claude",    "Clément",    "Coralie",    "Corinne",
    "Cyril",      "Damien",     "Daniel",     "Danielle",  "David",      "Delphine",   "Denis",
    "Didier",     "Dominique",  "Dylan",      "Édouard",   "Éléonore",   "Élisa",      "Élise",
    "Élodie",     "Éloïse",     "Emma",       "Emmanuel",  "Emmanuelle", "Éric",       "Estelle",
    "Étienne",    "Eva",        "Fabien",     "Fabienne",  "Fabrice",    "Fanny",      "Farid",
    "Fatima",     "Fatou",      "Florence",   "Florian",   "Francis",    "Franck",     "François",
    "Françoise",  "Frédéric",   "Frédérique", "Gabriel",   "Gaëlle",     "Gaëtan",     "Georges",
    "Gérard",     "Gilles",     "Grégoire",   "Grégory",   "Guillaume",  "Guy",        "Hakim",
    "Hélène",     "Henri",      "Hervé",      "Hugo",      "Inès",       "Isabelle",   "Jacqueline",
    "Jacques",    "Jean",       "Jeanne",     "Jérémy",    "Jérôme",     "Jessica",    "Joël",
    "Jonathan",   "Joseph",     "Josiane",    "Jules",     "Julie",      "Julien",     "Juliette",
    "Justine",    "Karim",      "Karima",     "Kevin",     "Laetitia",   "Laura",      "Laure",
    "Laurence",   "Laurent",    "Léa",        "Léo",       "Léon",       "Lina",       "Line",
    "Lionel",     "Loïc",       "Louis",      "Louise",    "Luc",        "Lucas",      "Lucie",
    "Ludovic",    "Lydie",      "Madeleine",  "Malik",     "Manon",      "Marc",       "Marcel",
    "Margaux",    "Marguerite", "Maria",      "Marie",     "Marine",     "Mario",      "Martine",
    "Mathieu",    "Mathilde",   "Matthieu",   "Maurice",   "Maxime",     "Mehdi",      "Mélanie",
    "Michel",     "Michèle",    "Mickaël",    "Mohamed",   "Monique",    "Muriel",     "Nadia",
    "Nadine",     "Nathalie",   "Nathan",     "Nicolas",   "Nicole",     "Noah",       "Noémie",
    "Océane",     "Olivia",     "Olivier",    "Omar",      "Pascal",     "Pascale",    "Patrice",
    "Patricia",   "Patrick",    "Paul",       "Pauline",   "Philippe",   "Pierre",     "Quentin",
    "Rachid",     "Raphaël",    "Raymond",    "Rémi",      "Renaud",     "René",       "Richard",
    "Robert",     "Roger",      "Romain",     "Rose",      "Sabrina",    "Salomé",     "Samia",
    "Samir",      "Samuel",     "Sandrine",   "Sarah",     "Sébastien",  "Serge",      "Simon",
    "Simone",     "Sofia",      "Sophie",     "Stéphane",  "Stéphanie",  "Suzanne",    "Sylvain",
    "Sylvie",     "Théo",       "Thierry",    "Thomas",    "Timothée",   "Tristan",    "Valentin",
    "Valérie",    "Vanessa",    "Véronique",  "Victor",    "Victoria",   "Vincent",    "Virginie",
    "Xavier",     "Yann",       "Yannick",    "Yasmine",   "Youssef",    "Yves",       "Yvette",
    "Yvonne",     "Zoé",
};

// Words that name a role, not a person (folded).
constexpr std::array<std::string_view, 58> role_word_list{
    "avocat",      "avocate",      "avocats",     "president",    "presidente",
    "gerant",      "gerante",      "directeur",   "directrice",   "notaire",
    "huissier",    "commissaire",  "docteur",     "medecin",      "salarie",
    "salariee",    "societe",      "sas",         "sasu",         "sarl",
    "sa",          "eurl",         "sci",         "client",       "cliente",
    "employeur",   "maitre",       "conseil",     "expert",       "experte",
    "associe",     "associee",     "secretaire",  "juge",         "greffier",
    "greffiere",   "mandataire",   "liquidateur", "representant", "representante",
    "responsable", "dirigeant",    "dirigeante",  "demandeur",    "demanderesse",
    "defendeur",   "defenderesse", "requerant",   "requerante",   "intime",
    "intimee",     "appelant",     "appelante",   "monsieur",     "madame",
    "mme",         "et",           "ou",
};

// Acronyms and words in capitals that are never names (compared as written).
constexpr std::array<std::string_view, 90> capitals_stop_list_entries{
    "CDI",  "CDD",  "SAS",  "SASU",  "SARL",   "EURL",   "SCI",     "SELARL", "SELAS", "SCP",
    "RCS",  "TVA",  "CPAM", "CAF",   "URSSAF", "LRAR",   "IBAN",    "BIC",    "RIB",   "CFDT",
    "CGT",  "FO",   "CFTC", "CFE",   "UNSA",   "SIRET",  "SIREN",   "NIR",    "RG",    "PV",
    "CR",   "HT",   "TTC",  "CARPA", "MACIF",  "MAIF",   "MAAF",    "GMF",    "AXA",   "RGPD",
    "CNIL", "SNCF", "EDF",  "TGI",   "TJ",     "CPH",    "CEDEX",   "BP",     "CS",    "ZI",
    "ZA",   "ZAC",  "RPPS", "IMEI",  "VIN",    "PDF",    "DPO",     "SA",     "SNC",   "EI",
    "CE",   "CSE",  "DRH",  "PDG",   "DG",     "UE",     "EU",      "USA",    "TOTAL", "NB",
    "PS",   "OK",   "TEL",  "FAX",   "ART",    "ANNEXE", "ARTICLE", "ENTRE",  "ET",    "LE",
    "LA",   "LES",  "DES",  "DU",    "DE",     "POUR",   "PAR",     "AVEC",   "SUR",   "SOUS",
};

// Words found around a company name (folded).
constexpr std::array<std::string_view, 29> company_context_list{
    "sas",   "sasu",        "sarl",       "eurl", "sa", "sci",     "snc",          "sca",
    "scop",  "sem",         "gie",        "se",   "au", "capital", "de",           "du",
    "des",   "la",          "le",         "les",  "et", "&",       "immatriculee", "immatricule",
    "siege", "representee", "represente", "dont", "c/",
};

// Words of court and contract headings; a name line made only of them is cut (folded).
constexpr std::array<std::string_view, 88> legal_vocabulary_list{
    "audience",
    "publique",
    "refere",
    "referes",
    "ordonnance",
    "jugement",
    "arret",
    "tribunal",
    "judiciaire",
    "cour",
    "appel",
    "chambre",
    "greffe",
    "minute",
    "copie",
    "copies",
    "expedition",
    "grosse",
    "expose",
    "litige",
    "motifs",
    "dispositif",
    "decision",
    "entre",
    "demandeur",
    "demanderesse",
    "defendeur",
    "defenderesse",
    "defenderesses",
    "defendeurs",
    "parties",
    "faits",
    "procedure",
    "moyens",
    "pretentions",
    "conclusions",
    "assignation",
    "sommaire",
    "objet",
    "contrat",
    "avenant",
    "convention",
    "annexe",
    "article",
    "preambule",
    "attendu",
    "considerant",
    "par",
    "ces",
    "des",
    "de",
    "du",
    "la",
    "le",
    "les",
    "et",
    "en",
    "aux",
    "au",
    "sur",
    "pour",
    "civile",
    "penale",
    "sociale",
    "commerciale",
    "administrative",
    "conseil",
    "prud'hommes",
    "prudhommes",
    "premier",
    "premiere",
    "instance",
    "debats",
    "deliberation",
    "delibere",
    "president",
    "vice-president",
    "greffier",
    "juge",
    "expert",
    "expertise",
    "rapport",
    "total",
    "nativement",
    "numerique",
    "dossier",
    "notification",
    "signification",
};

// Membership by hashing: only equality with an entry matters, not the order of the lists.
class WordSet {
 public:
  // The set copies the views, not the characters, so the entries must refer to text that outlives
  // it. Here they are string literals, which last as long as the program. An entry listed twice in
  // one array is stored once and changes no answer.
  explicit WordSet(std::span<const std::string_view> list) : words_(list.begin(), list.end()) {}
  // Compares whole words byte for byte: no folding, trimming or prefix match happens here, so a
  // caller with folded entries must fold the word first.
  bool contains(std::string_view word) const { return words_.contains(word); }

 private:
  std::unordered_set<std::string_view> words_;
};

}  // namespace

// These spans cover constants and stay valid for the whole run, so callers may keep them. The
// array sizes are written out by hand and must change with the entries: one entry too many does
// not compile, but one too few leaves an empty view at the end, which callers would receive as a
// word and which would enter the matching set.
std::span<const std::string_view> first_names() { return first_name_list; }
std::span<const std::string_view> role_words() { return role_word_list; }
std::span<const std::string_view> company_context_words() { return company_context_list; }
std::span<const std::string_view> legal_vocabulary() { return legal_vocabulary_list; }
std::span<const std::string_view> capitals_stop_list() { return capitals_stop_list_entries; }

// The word is deliberately left unfolded, since the entries are in capitals and a folded word
// would match none of them. "ET" is found here and "et" is not, while is_role_word finds both.
bool is_stop_capitals(std::string_view word) {
  static const WordSet words(capitals_stop_list_entries);
  return words.contains(word);
}

// The entries are already stored folded, so only the word needs folding: "Gérante" becomes
// "gerante" and is found. An entry added with a capital or an accent could never match.
bool is_role_word(std::string_view word) {
  static const WordSet words(role_word_list);
  // The folded string is a temporary that lives until the end of this statement, long enough for
  // the look-up, which keeps no view of it.
  return words.contains(text::fold_text(word));
}

// The lists overlap, and each function has its own set: "sas" is both a role word and a
// company-context word. Adding or removing it in one list leaves the other answer as it was.
bool is_company_context_word(std::string_view word) {
  static const WordSet words(company_context_list);
  return words.contains(text::fold_text(word));
}

// Takes one word at a time. Entries such as "vice-president" and "prud'hommes" match only if the
// caller passes them whole, with the hyphen or apostrophe, not cut in two.
bool is_legal_vocabulary(std::string_view word) {
  static const WordSet words(legal_vocabulary_list);
  return words.contains(text::fold_text(word));
}

// The first names are stored with their accents for the pattern, so their folded forms are made
// here, once. The set owns its strings, unlike WordSet, because those forms are temporaries and a
// view of them would dangle. A name typed "FREDERIC" or "Frédéric" is found through the one entry
// "frederic". No entry has a hyphen, so "Jean-Pierre" is not found as one word although "Jean" and
// "Pierre" are.
bool is_first_name_folded(std::string_view word) {
  static const std::unordered_set<std::string> folded_names = [] {
    std::unordered_set<std::string> names;
    for (std::string_view name : first_name_list) names.insert(text::fold_text(name));
    return names;
  }();
  return folded_names.contains(text::fold_text(word));
}

}  // namespace zephane::detect
