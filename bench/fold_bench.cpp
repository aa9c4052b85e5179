// Throughput of folding and term search on a generated French text, with the whole-text
// canonical decomposition of the Unicode library alongside as the reference cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace {

// About `size` bytes of French prose with accents, names, capitals and line breaks,
// some names cut in two by a line feed as a PDF text layer leaves them.
std::string french_text(std::size_t size) {
  static const char* const sentences[] = {
      "Entre les soussignés, Mme Élodie LEFÈVRE, née le 3 février 1984 à Besançon, ",
      "demeurant 12 rue de l’Étoile, 75017 Paris, d’une part,\n",
      "et M. Jean-Pierre DUPONT, gérant de la société Œuvres & Fils, d’autre part. ",
      "Il a été convenu ce qui suit : le prêteur remet à l’emprunteur la somme de 12 500 €, ",
      "remboursable en douze échéances. Fait à Aix-en-Provence, le 14 juillet 2023. Du\npont ",
      "reconnaît avoir reçu copie du présent acte ; LEFÈ\nVRE Élodie, épouse Dupont.\n",
  };
  std::string text;
  text.reserve(size + 128);
  for (std::size_t i = 0; text.size() < size; ++i) text += sentences[i % std::size(sentences)];
  return text;
}

const std::string& sample() {
  static const std::string text = french_text(1 << 20);
  return text;
}

void BM_FoldText(benchmark::State& state) {
  const std::string& text = sample();
  for (auto _ : state) benchmark::DoNotOptimize(zephane::text::fold_text(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FoldText)->Unit(benchmark::kMillisecond);

void BM_ReferenceNfd(benchmark::State& state) {
  const std::string& text = sample();
  for (auto _ : state) benchmark::DoNotOptimize(zephane::text::nfd(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceNfd)->Unit(benchmark::kMillisecond);

// A term of five letters or more runs the exact and the tolerant pass; a shorter one
// the exact pass only.
void BM_FindTermOccurrences(benchmark::State& state, const char* term) {
  const std::string& text = sample();
  for (auto _ : state) benchmark::DoNotOptimize(zephane::text::find_term_occurrences(text, term));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_FindTermOccurrences, tolerant, "Dupont")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindTermOccurrences, exact_only, "Paul")->Unit(benchmark::kMillisecond);

}  // namespace
