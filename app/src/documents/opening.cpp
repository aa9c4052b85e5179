/*
 * Opens a document in three stages: a look through the open documents under their lock, the
 * reading and analysis under the engine lock alone, then a second look and the storing under the
 * documents lock again. The two locks are not held together here, so other calls can use the open
 * documents during a long analysis. The file identity taken at the start is what both looks
 * compare. The sample's path is found separately, without opening anything.
 */
#include "documents/opening.h"

#include <system_error>
#include <utility>

#include "command/first_screen.h"
#include "state/file_identity.h"
#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "zephane/intake/intake.h"

namespace zephane::app {

namespace {

struct ReadDocument {
  document::OpenedInput input;
  document::Analysis analysis;
};

// With the engine lock held for the reading and the analysis only.
Result<ReadDocument> read_and_analyse(pdf::EngineSlot& slot, const std::filesystem::path& path,
                                      const detect::TermsList& terms) {
  auto engine = pdf::acquire_engine(slot);
  if (!engine) return fail(std::move(engine.error()));
  auto input = intake::open_input(**engine, path);
  if (!input) return fail(std::move(input.error()));
  auto analysis = intake::analyse_document(**engine, *input, terms);
  if (!analysis) return fail(std::move(analysis.error()));
  return ReadDocument{std::move(*input), std::move(*analysis)};
}

// The answer for the open document of that file, made active, or none.
std::optional<std::string> reopen(DocumentSet& documents, const FileIdentity& file,
                                  const std::filesystem::path& path) {
  // The pointer leads into the set, so it is good only under the documents lock; the answer is
  // built before that lock is released.
  LoadedDocument* open = find_open_file(documents, file);
  if (open == nullptr) return std::nullopt;
  documents.active_id = open->id;
  return reopened_answer(*open, path);
}

}  // namespace

Result<std::string> open_document(Guarded<DocumentSet>& documents, pdf::EngineSlot& engine,
                                  const std::filesystem::path& path, bool example,
                                  const detect::TermsList& terms, CallTurn& turn,
                                  std::optional<std::string>* first_screen) {
  const FileIdentity file = identify_file(path);
  auto already = with_slot(documents, [&](DocumentSet& set) -> Result<std::optional<std::string>> {
    // Passed with the lock held: a call let through by it that needs the open documents still
    // waits until this look ends.
    turn.pass();
    return reopen(set, file, path);
  });
  // Two layers: an error means the lock was unusable, an empty optional that the file is not open
  // yet, a value the answer of the document just made active.
  if (!already) return fail(std::move(already.error()));
  if (*already) return std::move(**already);

  auto read = read_and_analyse(engine, path, terms);
  if (!read) return fail(std::move(read.error()));
  // Written before the document is stored, so that neither a copy nor a lock is needed.
  OpenedAnswer answer(path, path, read->input, example, read->analysis);
  std::optional<OpenedAnswer> first;
  // Without a long answer, exactly long_answer_bytes included, *first_screen stays as the caller
  // gave it.
  if (first_screen != nullptr && answer.size() > long_answer_bytes) {
    first.emplace(path, path, read->input, example, first_screen_of(read->analysis));
  }

  return with_slot(documents, [&](DocumentSet& set) -> Result<std::string> {
    // An opening of the same file that ended first keeps its record.
    if (auto reopened = reopen(set, file, path)) return std::move(*reopened);
    LoadedDocument& stored = set.list.emplace_back(LoadedDocument{
        .path = path,
        .file = file,
        .input = std::move(read->input),
        .analysis = std::move(read->analysis),
        .terms = terms,
        .selections = {},
        .next_selection = 1,
        .id = set.last_id + 1,
        .example = example,
    });
    // Moved on only once the document is in the list, so a failed opening uses up no number: from
    // 4, this document gets 5 and the next 6.
    set.last_id = stored.id;
    set.active_id = stored.id;
    // The id is known only under this lock, so both answers are completed here.
    if (first) *first_screen = std::move(*first).finish(stored.id, false);
    return std::move(answer).finish(stored.id, false);
  });
}

Result<std::filesystem::path> sample_document_path(
    const std::optional<std::filesystem::path>& resources_folder) {
  if (!resources_folder) return fail("Exemple introuvable.");
  std::filesystem::path sample = *resources_folder / sample_folder_name / sample_file_name;
  std::error_code error;
  // The error_code form does not throw; a path that cannot be examined counts as not found.
  if (!std::filesystem::exists(sample, error)) {
    return fail("Le document d'exemple est introuvable dans l'application.");
  }
  return sample;
}

}  // namespace zephane::app
