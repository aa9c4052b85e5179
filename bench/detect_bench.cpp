// Detection throughput on about 1 MB of generated French documents (letters, judgments,
// contracts), page by page as an analysis runs it, against one simple pattern searched over
// the same pages in the same run. Prints both speeds and their ratio.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zephane/detect/detect.h"
#include "zephane/text/regex.h"

namespace {

using zephane::detect::TermsList;

constexpr std::array<const char*, 12> first_names{"Jean",    "Marie",  "Karim",  "Élodie",
                                                  "Laurent", "Sophie", "Julien", "Nathalie",
                                                  "Patrick", "Inès",   "Gérard", "Claire"};
constexpr std::array<const char*, 12> surnames{"DUPONT",   "GARNIER", "BENSAID", "MARCHAND",
                                               "PICHON",   "DELMAS",  "MOREAU",  "ROUSSEL",
                                               "OLLIVIER", "KHELIFI", "TESSIER", "VASSEUR"};
constexpr std::array<const char*, 6> cities{"Lyon",   "Bordeaux", "Nantes",
                                            "Rennes", "Valence",  "Toulouse"};
constexpr std::array<const char*, 6> streets{"rue des Tanneurs",    "avenue Thiers",
                                             "boulevard Guist'hau", "impasse des Acacias",
                                             "quai de Bacalan",     "allée des Mimosas"};

// Three kinds of documents; each {name} is replaced by the document's own value.
constexpr std::array<std::string_view, 3> templates{
    R"(Madame, Monsieur,

Maître {first} {last}
{number} {street}
{postcode} {city}
Tél. : 06 {pair} 34 56 78 - contact{number}@cabinet-exemple.fr

{city}, le {day}/03/2025

Réf. : VL-2025-{serial}

Objet : votre dossier

Je fais suite à notre rendez-vous au cabinet. Comme convenu, j'ai écrit à la société
IMMOBILIERE {other} SAS, représentée par M. {first2} {last2}, afin de lui rappeler ses
obligations. {last} n'a toujours pas restitué le dépôt de garantie. Vous trouverez ci-joint la
copie de l'assignation délivrée devant le tribunal judiciaire de {city}, enrôlée sous le numéro
RG 25/0{serial}. L'audience est fixée au 3 avril 2025.

Je vous prie d'agréer l'expression de mes salutations distinguées.

)",
    R"(TRIBUNAL JUDICIAIRE DE {city}
Quatrième chambre civile

N° RG 24/0{serial} - N° Portalis DBX6-W-B7I-ZK4P

DEMANDEUR
Monsieur {first} {last}
né le 21/06/1979 à {city} (33)
demeurant {number} {street}, {city}

DÉFENDERESSE
La société LOGIS ATLANTIQUE SAS, immatriculée au RCS sous le numéro 512 345 672

EXPOSÉ DU LITIGE
Par acte du 3 mai 2024, M. {last} a fait assigner la société devant le tribunal. Il expose que
la défenderesse n'a pas réparé les désordres constatés le 12.02.2024 dans son logement, malgré
plusieurs relances restées sans réponse et un constat dressé par commissaire de justice.

PAR CES MOTIFS
Le tribunal condamne la défenderesse à payer à {first} {last} la somme de 4 500 euros.

)",
    R"(CONTRAT DE TRAVAIL

La société BATIRENOV SARL, SIRET 443 061 841 00047, dont le siège social est situé
{number} {street}, représentée par Monsieur {first2} {last2}, gérant,

Et :

Madame {first} {last}, née le 3 septembre 1991 à Saint-Nazaire (44), de nationalité
française, demeurant 8 allée des Mimosas
{postcode} {city}
N° de sécurité sociale : 2 91 09 44 184 073 29
IBAN : FR76 3000 6000 0112 3456 7890 189

Article 1 - Engagement
{first} {last} est engagée à compter du 01/04/2025 en qualité de conductrice de travaux. La
période d'essai est de quatre mois, renouvelable une fois par accord écrit des parties.

)",
};

std::string two_digits(unsigned n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

std::string document(unsigned i) {
  const std::map<std::string, std::string> values{
      {"first", first_names[i % first_names.size()]},
      {"last", surnames[(i * 7 + 3) % surnames.size()]},
      {"first2", first_names[(i + 2) % first_names.size()]},
      {"last2", surnames[(i + 4) % surnames.size()]},
      {"other", surnames[(i + 5) % surnames.size()]},
      {"city", cities[i % cities.size()]},
      {"street", streets[i % streets.size()]},
      {"number", std::to_string(i % 90 + 1)},
      {"postcode", std::to_string(10000 + i * 37 % 80000)},
      {"pair", two_digits(i)},
      {"day", two_digits(i % 28 + 1)},
      {"serial", std::to_string(1000 + i % 9000)},
  };
  const std::string_view pattern = templates[i % templates.size()];
  std::string out;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t open = pattern.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) {
      out += pattern.substr(at);
      break;
    }
    out += pattern.substr(at, open - at);
    out += values.at(std::string(pattern.substr(open + 1, close - open - 1)));
    at = close + 1;
  }
  return out;
}

// Pages of about 3 KB, as the units an analysis passes to detection.
const std::vector<std::string>& pages() {
  static const std::vector<std::string> built = [] {
    std::vector<std::string> out;
    std::string page;
    for (unsigned i = 0; out.size() * 3000 < 1'000'000; ++i) {
      page += document(i);
      if (page.size() >= 3000) {
        out.push_back(std::move(page));
        page.clear();
      }
    }
    return out;
  }();
  return built;
}

std::int64_t total_bytes() {
  std::int64_t bytes = 0;
  for (const std::string& page : pages()) bytes += static_cast<std::int64_t>(page.size());
  return bytes;
}

void BM_Detect(benchmark::State& state) {
  const TermsList terms{std::string("profil") + '\x1F' + "avocat",
                        std::string("personne") + '\x1F' + "Hélène Garnier"};
  for (auto _ : state) {
    for (const std::string& page : pages()) {
      benchmark::DoNotOptimize(zephane::detect::detect(page, terms));
    }
  }
  state.SetBytesProcessed(state.iterations() * total_bytes());
}

void BM_SimplePattern(benchmark::State& state) {
  const zephane::text::Regex postcode = zephane::text::Regex::compile_fixed("\\b\\d{5}\\b");
  for (auto _ : state) {
    for (const std::string& page : pages()) benchmark::DoNotOptimize(postcode.find_all(page));
  }
  state.SetBytesProcessed(state.iterations() * total_bytes());
}

BENCHMARK(BM_Detect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplePattern)->Unit(benchmark::kMillisecond);

// Keeps the speed of each benchmark to print their ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto speed = run.counters.find("bytes_per_second");
      if (speed != run.counters.end()) speeds[run.benchmark_name()] = speed->second.value;
    }
  }
  std::map<std::string, double> speeds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double detect = reporter.speeds["BM_Detect"];
  const double simple = reporter.speeds["BM_SimplePattern"];
  std::printf("\nTexte : %.2f Mo en %zu pages\n", static_cast<double>(total_bytes()) / 1e6,
              pages().size());
  std::printf(
      "detect : %.1f Mo/s ; motif simple : %.1f Mo/s ; rapport motif simple / detect : %.1f\n",
      detect / 1e6, simple / 1e6, detect > 0 ? simple / detect : 0.0);
  benchmark::Shutdown();
  return 0;
}
