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

std::string two_digits(unsigned n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

std::string letter(unsigned i) {
  const std::string first = first_names[i % first_names.size()];
  const std::string last = surnames[(i * 7 + 3) % surnames.size()];
  const std::string city = cities[i % cities.size()];
  return "Madame, Monsieur,\n\nMaître " + first + " " + last + "\n" + std::to_string(i % 90 + 1) +
         " " + streets[i % streets.size()] + "\n" + std::to_string(69000 + i % 900) + " " + city +
         "\nTél. : 06 " + two_digits(i) + " 34 56 78 - " + "contact" + std::to_string(i) +
         "@cabinet-exemple.fr\n\n" + city + ", le " + two_digits(i % 28 + 1) + "/03/2025\n\n" +
         "Réf. : VL-2025-" + std::to_string(1000 + i) + "\n\nObjet : votre dossier\n\n" +
         "Je fais suite à notre rendez-vous au cabinet. Comme convenu, j'ai écrit à la société " +
         "IMMOBILIERE " + surnames[(i + 5) % surnames.size()] + " SAS, représentée par M. " +
         first_names[(i + 2) % first_names.size()] + " " + surnames[(i + 4) % surnames.size()] +
         ", afin de lui rappeler ses obligations. " + last + " n'a toujours pas restitué le " +
         "dépôt de garantie. Vous trouverez ci-joint la copie de l'assignation délivrée devant " +
         "le tribunal judiciaire de " + city + ", enrôlée sous le numéro RG 25/0" +
         std::to_string(1000 + i % 9000) + ". L'audience est fixée au 3 avril 2025.\n\n" +
         "Je vous prie d'agréer l'expression de mes salutations distinguées.\n\n";
}

std::string judgment(unsigned i) {
  const std::string plaintiff = std::string(first_names[(i + 1) % first_names.size()]) + " " +
                                surnames[(i + 2) % surnames.size()];
  const std::string city = cities[(i + 3) % cities.size()];
  return "TRIBUNAL JUDICIAIRE DE " + city + "\nQuatrième chambre civile\n\nN° RG 24/0" +
         std::to_string(2000 + i % 7000) + " - N° Portalis DBX6-W-B7I-ZK4P\n\nDEMANDEUR\n" +
         "Monsieur " + plaintiff + "\nné le 21/06/1979 à " + city + " (33)\ndemeurant 42 " +
         streets[(i + 1) % streets.size()] + ", " + city + "\n\nDÉFENDERESSE\nLa société LOGIS " +
         "ATLANTIQUE SAS, immatriculée au RCS sous le numéro 512 345 672\n\nEXPOSÉ DU LITIGE\n" +
         "Par acte du 3 mai 2024, M. " + surnames[(i + 2) % surnames.size()] + " a fait " +
         "assigner la société devant le tribunal. Il expose que la défenderesse n'a pas réparé " +
         "les désordres constatés le 12.02.2024 dans son logement, malgré plusieurs relances " +
         "restées sans réponse et un constat dressé par commissaire de justice.\n\n" +
         "PAR CES MOTIFS\nLe tribunal condamne la défenderesse à payer à " + plaintiff +
         " la somme de 4 500 euros.\n\n";
}

std::string contract(unsigned i) {
  const std::string employee = std::string(first_names[(i + 4) % first_names.size()]) + " " +
                               surnames[(i + 6) % surnames.size()];
  return "CONTRAT DE TRAVAIL\n\nLa société BATIRENOV SARL, SIRET 443 061 841 00047, dont le " +
         "siège social est situé 14 " + streets[(i + 2) % streets.size()] + ", représentée par " +
         "Monsieur Laurent PICHON, gérant,\n\nEt :\n\nMadame " + employee + ", née le 3 " +
         "septembre 1991 à Saint-Nazaire (44), de nationalité française, demeurant 8 allée des " +
         "Mimosas\n44800 Saint-Herblain\nN° de sécurité sociale : 2 91 09 44 184 073 29\n" +
         "IBAN : FR76 3000 6000 0112 3456 7890 189\n\nArticle 1 - Engagement\n" + employee +
         " est engagée à compter du 01/04/2025 en qualité de conductrice de travaux. La période " +
         "d'essai est de quatre mois, renouvelable une fois par accord écrit des parties.\n\n";
}

// Pages of about 3 KB, as the units an analysis passes to detection.
const std::vector<std::string>& pages() {
  static const std::vector<std::string> built = [] {
    std::vector<std::string> out;
    std::string page;
    for (unsigned i = 0; out.size() * 3000 < 1'000'000; ++i) {
      page += i % 3 == 0 ? letter(i) : i % 3 == 1 ? judgment(i) : contract(i);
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
