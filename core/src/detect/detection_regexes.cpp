#include "detect/detection_regexes.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "detect/pattern_pieces.h"
#include "detect/pattern_starts.h"
#include "detect/word_lists.h"
#include "zephane/detect/detect.h"

namespace zephane::detect {

namespace {

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

// Where a pattern takes a space between groups or words, it takes the no-break spaces too.
text::Regex fixed(std::string_view source, text::StartCheck check = nullptr) {
  return text::Regex::compile_fixed(text::with_no_break_spaces(source), text::StartPlaces::derived,
                                    check);
}

std::string join_first_names() {
  std::string out;
  for (std::string_view name : first_names()) {
    if (!out.empty()) out += '|';
    out += name;
  }
  return out;
}

DetectionRegexes build_detection_regexes() {
  // Building blocks of the assembled sources; each is used verbatim. Names are written in
  // letters beyond the French alphabet too (ñ, ł, ø, ș, ă, ž): the engine's classes of
  // capitals and small letters hold them, and it cannot narrow a class to one script.
  const std::string upper_letters = R"(A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ\p{Lu})";
  const std::string lower_letters = R"(a-zàâäçéèêëîïôöùûüÿœæ\p{Ll})";
  const std::string name_gap = R"((?:[ ]+|[ ]*\r?\n[ ]*))";
  // One capital and an apostrophe may open a word of a name: D'ALMEIDA, N'Doye, O'Neil.
  const std::string elided_initial = cat({R"((?:[)", upper_letters, R"(]['’])?)"});
  // A word hyphenated at a line's end ("Trégou‐" over "ët") reads with its soft hyphen or
  // typographic hyphen inside: it goes on in small letters after them. A Breton name keeps
  // its apostrophe inside (Guivarc'h, GUIVARC'H).
  const std::string small_letters =
      cat({R"([)", lower_letters, R"(]+(?:[\x{AD}\x{2010}]+[)", lower_letters, R"(]+)?(?:['’][)",
           lower_letters, R"(]+)?)"});
  const std::string capitals =
      cat({R"([)", upper_letters, R"(]{2,}(?:['’][)", upper_letters, R"(]+)?)"});
  const std::string name_word =
      cat({R"((?:)", elided_initial, R"([)", upper_letters, R"(])", small_letters, R"((?:-[)",
           upper_letters, R"(])", small_letters, R"()?|)", elided_initial, capitals, R"((?:-)",
           capitals, R"()?))"});
  const std::string caps_word = cat({elided_initial, capitals, R"((?:-)", capitals, R"()?)"});
  const std::string person_name =
      cat({name_word, R"((?:)", name_gap, R"((?:(?:de|du|des|d'|le|la))", name_gap, R"()?)",
           name_word, R"(){0,3})"});
  const std::string first_name_alternation = join_first_names();

  // A lead-in word written in lower case is also written with a capital at a sentence's or a
  // line's start ("Née le", "Épouse"), and a title written with a capital also stands in lower
  // case inside a sentence ("le docteur Paul Lemaire"); the titles' abbreviations keep theirs.
  // Compiled in this order, each with the engine's default options. A pattern given a start
  // check names it here; the check, in pattern_starts.h, names its pattern back and holds the
  // texts the pattern must find through it.
  return DetectionRegexes{
      // The local part holds letters of any script and begins at a word's start, never
      // inside one ("léa.martin@…" whole, not ".martin@…").
      .email_address = text::Regex::compile_fixed(
          R"((?i)\b[\p{L}\p{N}_][\p{L}\p{M}\p{N}._%+\-]*@[a-z0-9.\-]+\.[a-z]{2,}\b)",
          starts::email_windows),
      .phone_number = fixed(
          R"((?:(?:\+|\b00)33[\s.\-]?(?:\(0\)[\s.\-]?)?[1-9]|\b0[1-9])(?:(?:[.\-]|[ ]?\r?\n|[ ]))"
          R"(?\d{2}){4}\b)",
          starts::phone_number),
      .iban_number =
          fixed(R"(\b[A-Z]{2}\d{2}(?:(?:[ ]?\r?\n|[ ])?[A-Z0-9]{4}){2,7}(?:(?:[ ]?\r?\n|[ ]))"
                R"(?[A-Z0-9]{1,3})?\b)",
                starts::iban_number),
      .nir_number =
          fixed(R"(\b[12](?:[ ]?\r?\n|[ ])?\d{2}(?:[ ]?\r?\n|[ ])?(?:0[1-9]|1[0-2]|[2-9]\d))"
                R"((?:[ ]?\r?\n|[ ])?(?:\d{2}|2A|2B)(?:[ ]?\r?\n|[ ])?\d{3}(?:[ ]?\r?\n|[ ]))"
                R"(?\d{3}(?:(?:[ ]?\r?\n|[ ])?\d{2})?\b)",
                starts::nir_number),
      .card_number =
          fixed(R"(\b\d{4}(?:(?:[ \-]|[ ]?\r?\n)?\d{4}){2}(?:[ \-]|[ ]?\r?\n)?\d{1,7}\b|)"
                R"(\b\d{4}(?:[ \-]|[ ]?\r?\n)?\d{6}(?:[ \-]|[ ]?\r?\n)?\d{5}\b)",
                starts::card_number),
      .siret_number =
          fixed(R"(\b\d{3}(?:[ ]?\r?\n|[ ])?\d{3}(?:[ ]?\r?\n|[ ])?\d{3}(?:[ ]?\r?\n|[ ])?\d{5}\b)",
                starts::siret_number),
      .siren_number = fixed(R"((?i)\b(?:siren|rcs)\b[^\d\n]{0,25}(\d{3}[ ]?\d{3}[ ]?\d{3})\b)"),
      .street = fixed(cat({R"((?i)\b\d{1,4})", pieces::street_after_number, R"([^\n,;:()]{2,45})"}),
                      starts::street),
      // Every word of the city is taken (La Rochelle, Bourg en Bresse, Villeneuve d'Ascq): a
      // small word only before a capital one, so that the sentence after it stays out.
      .postcode_city = fixed(
          cat({R"(\b(?:F-)?\d{5}[ ]+[)", upper_letters, R"(][)", lower_letters, upper_letters,
               R"('’\-]+(?:[ \-](?:(?:sur|sous|en|le|la|les|de|du)[ \-]|d')?(?!(?i)cedex\b)[)",
               upper_letters, R"(][)", lower_letters, upper_letters,
               R"('’\-]+)*(?:[ ]+[Cc][Ee][Dd][Ee][Xx](?:[ ]\d{1,2})?)?\b)"}),
          starts::postcode_city),
      .numeric_date =
          fixed(R"(\b(?:0?[1-9]|[12]\d|3[01])[/.\-](?:0?[1-9]|1[0-2])[/.\-](?:19|20)\d{2}\b)",
                starts::numeric_date),
      .written_date = fixed(
          R"((?i)\b(?:1er|0?[1-9]|[12]\d|3[01])[ ]+(?:janvier|f[ée]vrier|mars|avril|mai|juin|)"
          R"(juillet|ao[uû]t|septembre|octobre|novembre|d[ée]cembre)[ ]+(?:19|20)\d{2}\b)",
          starts::written_date),
      .iso_date = fixed(R"(\b(?:19|20)\d{2}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12]\d|3[01])\b)",
                        starts::iso_date),
      .plate_number =
          fixed(R"(\b[A-HJ-NP-TV-Z]{2}[\- ]\d{3}[\- ][A-HJ-NP-TV-Z]{2}\b)", starts::plate_number),
      .civil_title = fixed(
          cat({R"(\b(?:M\.|Mme\.?|Mlle\.?|[Mm]onsieur|[Mm]adame|[Mm]ademoiselle|[Mm]a[îi]tre|)"
               R"(Me\.?|Dr\.?|[Dd]octeur|Pr\.?|[Pp]rofesseur))",
               name_gap, R"(()", person_name, R"())"})),
      .plural_titles =
          fixed(cat({R"(\b(?:[Mm]essieurs|[Mm]esdames|MM\.|Mmes|[Mm]aîtres|Mes|Drs))", name_gap,
                     R"(()", person_name, R"((?:[ ]*(?:,|et))", name_gap, person_name, R"()*))"})),
      .initial_caps = fixed(cat({R"((?:^|[\s(])[)", upper_letters, R"(]\.(?:-[)", upper_letters,
                                 R"(]\.)?[ ]+()", caps_word, R"()\b)"}),
                            starts::initial_caps),
      // The list is written out once more for the first name that opens the match, so that
      // the engine still knows the characters a match can begin with; the other first names
      // call the defined group, which compiles far faster than three more copies.
      .firstname_caps =
          fixed(cat({R"(\b(?:)", first_name_alternation, R"()(?:-(?&first_name))?(?:)", name_gap,
                     R"((?&first_name)(?:-(?&first_name))?)*)", name_gap, R"(()", caps_word,
                     R"()\b(?(DEFINE)(?<first_name>)", first_name_alternation, R"()))"}),
                starts::firstname_caps),
      .nee_epouse = fixed(cat({R"(\b(?:[Nn]ée|[Éé]pouse|[Éé]p\.|[Vv]euve|[Dd]ite|[Aa]lias)[ ]+()",
                               name_word, R"()\b)"})),
      .law_firm =
          fixed(cat({R"(\b(?:SELARL|SELAS|SELAFA|SCP|AARPI|SELURL|[Cc]abinet)[ ]+((?:)", caps_word,
                     R"(|[)", upper_letters, R"(][)", lower_letters, R"(]+-[)", upper_letters,
                     R"(][)", lower_letters, R"(]+)(?:[ ]*(?:&|et)[ ]*(?:)", caps_word, R"(|[)",
                     upper_letters, R"(][)", lower_letters, R"(]+))*))"})),
      .birth_place = fixed(
          cat({R"(\b(?:[Nn]é|[Nn]ée|[Nn]é\(e\)|[Nn]ée?s?)[ ]+(?:le[ ]+[^,;\n]{4,25}?[ ]+)?à[ ]+([)",
               upper_letters, R"(][)", lower_letters, upper_letters, R"('’\-]+(?:[ \-](?:[)",
               upper_letters, R"(][)", lower_letters, upper_letters,
               R"('’\-]+|sur|sous|en|le|la|les|de|du|d'))*(?:[ ]+\((?:\d{2,3}|2A|2B)\))?))"})),
      // Tried on the windows that starts::may_end_with_birth_lead_in lets through.
      .birth_lead_in =
          fixed(R"((?i)(?:\bn[ée]e?|\bnaissance|n[ée]\(e\))[ ]+(?:le[ ]+|du[ ]+|:[ ]*)?$)"),
      // A keyword or a complement that ends with a letter is a whole word: a letter or a
      // hyphen after it ("code-barres") means it is not there.
      .announced_number = fixed(
          R"((?i)\b(?:n[°º]|no\.|r[ée]f\.|(?:num[ée]ro|matricule|r[ée]f[ée]rence|identifiant|)"
          R"(code|rpps|adeli|finess|crpcen|ipp|ine|urssaf|mdph|imei|vin|lrar|siren|siret|)"
          R"(tva(?:[ ]+intracommunautaire)?|iban|bic|swift|passeport|toque|carpa|rg|parquet|)"
          R"(pourvoi|minute|[ée]crou|police|sinistre|adh[ée]rent|allocataire|d[ée]clarant|)"
          R"(parcelle|cadastr(?:e|ale)|pdl|pce)(?![\p{L}\-]))(?:[ ]+(?:(?:de|d'|d’|du|des|la|l'|)"
          R"(l’)?[ ]*(?:n[°º]|(?:s[ée]rie|dossier|interne|client|adh[ée]rent|police|sinistre|contrat|)"
          R"(facture|devis|commande|allocataire|d[ée]clarant|salari[ée]|badge|ticket|licence|)"
          R"(compte|ch[èe]que|lot|bail|mandat|parcelle|acte|r[ée]pertoire|minute|r[ôo]le|parquet|)"
          R"(pourvoi|[ée]crou|plainte|instance|affaire|s[ée]jour|patient|[ée]l[èe]ve|[ée]tudiant|)"
          R"(inscription|agent|usager|b[ée]n[ée]ficiaire|stagiaire|convention|quittance|)"
          R"(livraison|fiscal|avis|imp[ôo]t|demande|carte|permis|titre|autorisation|march[ée]|)"
          R"(urssaf|mutuelle|assur[ée]|s[ée]curit[ée][ ]+sociale|cadastrale|cadastre|client|)"
          R"(utilisateur|employ[ée]|personnel)(?![\p{L}\-]))))*[ ]*:?[ ]*(?:\r?\n[ ]*)?)"),
      .reference_code = fixed(R"(\b[A-Z]{1,5}(?:-\d{2,}){2,}\b)", starts::reference_code),
      .company_form = fixed(cat({R"(\b((?:[)",
                                 upper_letters,
                                 R"(0-9][)",
                                 upper_letters,
                                 R"(0-9&'’\-]*[ ]+){0,3}[)",
                                 upper_letters,
                                 R"(][)",
                                 upper_letters,
                                 R"(0-9&'’\-]+)[ ]+)",
                                 pieces::legal_forms_after_name,
                                 R"(|\b)",
                                 pieces::legal_forms_before_name,
                                 R"(([)",
                                 upper_letters,
                                 R"(][)",
                                 upper_letters,
                                 R"(0-9&'’\-]+(?:[ ]+[)",
                                 upper_letters,
                                 R"(][)",
                                 upper_letters,
                                 R"(0-9&'’\-]+){0,3}))"}),
                            starts::company_form),
      .societe_name =
          fixed(cat({R"((?i:\bsoci[ée]t[ée])[ ]+((?:[)", upper_letters, R"(][)", upper_letters,
                     lower_letters, R"(0-9&'’\-]*)(?:[ ]+(?:[)", upper_letters, R"(][)",
                     upper_letters, lower_letters, R"(0-9&'’\-]*|&)){0,4}))"})),
      .nationality = fixed(
          R"((?i)\bnationalit[ée][ ]*:?[ ]+([a-zàâäçéèêëîïôöùûüÿ][a-zàâäçéèêëîïôöùûüÿ\-]{3,}))"),
      .ipv4_address = fixed(
          R"(\b(?:(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\b)",
          starts::ipv4_address),
      .ipv6_address = fixed(R"((?i)\b(?:[0-9a-f]{1,4}:){7}[0-9a-f]{1,4}\b|)"
                            R"(\b(?:[0-9a-f]{1,4}:){1,6}:(?:[0-9a-f]{1,4}:){0,5}[0-9a-f]{1,4}\b)",
                            starts::ipv6_address),
      .mac_address = fixed(R"((?i)\b[0-9a-f]{2}(?:([:\-])[0-9a-f]{2})(?:[:\-][0-9a-f]{2}){4}\b)",
                           starts::mac_address),
      .postcode_nl_city = fixed(
          cat({R"(\b\d{5}[ ]*\r?\n[ ]*([)", upper_letters, R"(][)", upper_letters,
               R"('’\-]{2,}(?:[ \-][)", upper_letters, R"(][)", upper_letters, R"('’\-]*)*))"}),
          starts::postcode_nl_city),
      .portalis_number = fixed(R"((?i)\bportalis\b[ ]*:?[ ]*(?:\r?\n[ ]*)?)"
                               R"(([A-Z0-9]{4}-[A-Z0-9]-[A-Z0-9]{3}-[A-Z0-9]{4})\b)"),
      .name_function =
          fixed(cat({R"(([)", upper_letters, R"(][)", lower_letters, R"(]+(?:-[)", upper_letters,
                     R"(][)", lower_letters, R"(]+)?(?:[ ]+[)", upper_letters, R"(][)",
                     upper_letters, R"('’\-]{1,})+)[ ]*,[ ]*)", pieces::function_words}),
                starts::name_function),
      .dotted_company = fixed(cat(
          {R"(\b(?:S\.A\.S\.?(?:U\.?)?|S\.A\.R\.L\.?|E\.U\.R\.L\.?|S\.C\.I\.?|S\.N\.C\.?|S\.A\.))"
           R"([ ]+([)",
           upper_letters, R"(][)", upper_letters, R"(0-9&'’\-]+(?:[ ]+[)", upper_letters, R"(][)",
           upper_letters, R"(0-9&'’\-]+){0,3}))"})),
      // Searched on starts::city_continuation_window.
      .comma_continuation = fixed(
          cat({R"(^,[ ]*([)", upper_letters, R"(][)", upper_letters, R"('’\-]{2,}(?:[ ]+[)",
               upper_letters, R"(][)", upper_letters, R"('’\-]{2,}){0,3})(?:[,.;]|\r?\n|$))"})),
  };
}

}  // namespace

const DetectionRegexes& detection_regexes() {
  static const DetectionRegexes regexes = build_detection_regexes();
  return regexes;
}

std::span<const text::Regex* const> fixed_rule_patterns() {
  static const auto patterns = [] {
    const DetectionRegexes& regexes = detection_regexes();
    return std::array{
        &regexes.email_address,     &regexes.phone_number,   &regexes.iban_number,
        &regexes.nir_number,        &regexes.card_number,    &regexes.siret_number,
        &regexes.siren_number,      &regexes.street,         &regexes.postcode_city,
        &regexes.numeric_date,      &regexes.written_date,   &regexes.iso_date,
        &regexes.plate_number,      &regexes.civil_title,    &regexes.plural_titles,
        &regexes.initial_caps,      &regexes.firstname_caps, &regexes.nee_epouse,
        &regexes.law_firm,          &regexes.birth_place,    &regexes.birth_lead_in,
        &regexes.announced_number,  &regexes.reference_code, &regexes.company_form,
        &regexes.societe_name,      &regexes.nationality,    &regexes.ipv4_address,
        &regexes.ipv6_address,      &regexes.mac_address,    &regexes.postcode_nl_city,
        &regexes.portalis_number,   &regexes.name_function,  &regexes.dotted_company,
        &regexes.comma_continuation};
  }();
  static_assert(
      sizeof(DetectionRegexes) ==
          std::tuple_size_v<std::remove_const_t<decltype(patterns)>> * sizeof(text::Regex),
      "every pattern is listed");
  return patterns;
}

}  // namespace zephane::detect
