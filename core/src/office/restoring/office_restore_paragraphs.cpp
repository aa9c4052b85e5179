#include "office/restoring/office_restore_steps.h"
#include "office/writing/paragraph_runs.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {

Result<void> restore_paragraphs(const OfficePackage& package, const table::LabelFinder& labels,
                                std::vector<NewTexts>& new_texts, table::RestoreReport& report) {
  for (const Paragraph& paragraph : package.paragraphs) {
    if (paragraph.part >= new_texts.size()) continue;
    // Over the whole text, so that a label whose pieces lie in several runs is found.
    const std::string whole = paragraph.text();
    Result<std::vector<table::LabelMatch>> found_labels = labels.find(whole);
    if (!found_labels) return fail(std::move(found_labels.error()));
    std::vector<RangeReplacement> values;
    table::RestoreReport found;
    std::size_t counted_bytes = 0;
    std::uint64_t counted_chars = 0;
    for (table::LabelMatch& label : *found_labels) {
      const std::string_view written(whole.data() + label.start, label.end - label.start);
      if (!label.value) {
        found.unknown.emplace_back(written);  // once each, by the merge
        continue;
      }
      counted_chars += text::count_chars(
          std::string_view(whole.data() + counted_bytes, label.start - counted_bytes));
      const std::uint64_t start = counted_chars;
      counted_chars += text::count_chars(written);
      counted_bytes = label.end;
      values.push_back({.start = start, .end = counted_chars, .text = std::move(*label.value)});
      ++found.replaced;
    }
    merge_restore_report(report, std::move(found));
    if (!values.empty()) rewrite_paragraph_runs(paragraph.runs, values, new_texts[paragraph.part]);
  }
  return {};
}

}  // namespace zephane::office::detail
