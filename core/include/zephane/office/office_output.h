#pragma once

// The masked or pseudonymised copy of a Word, Excel or PowerPoint package or of a text,
// CSV or Markdown file.

#include <span>
#include <string>
#include <string_view>

#include "zephane/document/document_kind.h"
#include "zephane/document/redaction.h"
#include "zephane/result.h"

namespace zephane::office {

struct OfficeOutput {
  std::string bytes;
  document::ExportReport report;
};

// Reads `input` again and replaces what the treatments designate: block ranges, whole
// cells and sheet names, with the pseudonym label when pseudonymising and the treatment
// has one, "██████" otherwise, and a generalised value where there is one; the treated
// values also wherever else the package caches them. Every Office output also loses its
// document properties, thumbnail, author names and the targets of links to other files.
// A text output keeps the input's line endings and byte-order mark, and is UTF-8 with a
// byte-order mark when the input was not UTF-8. Fails with the reader's message, the
// archive writer's ("Archive : …"), or when a treated text is too long to be searched.
// Pure; thread-safe.
Result<OfficeOutput> write_office_output(std::string_view input, document::DocumentKind kind,
                                         std::span<const document::Redaction> treatments,
                                         document::ExportMode mode);

}  // namespace zephane::office
