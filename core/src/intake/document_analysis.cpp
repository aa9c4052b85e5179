#include <type_traits>
#include <variant>

#include "zephane/intake/intake.h"
#include "zephane/office/analysis.h"
#include "zephane/pdf/pdf_analysis.h"

namespace zephane::intake {

Result<document::Analysis> analyse_document(pdf::PdfEngine& engine,
                                            const document::OpenedInput& input,
                                            const detect::TermsList& terms) {
  return std::visit(
      [&](const auto& kind) -> Result<document::Analysis> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, document::OfficeInput>) {
          return office::analyse_office_input(input, kind.document_kind, terms);
        } else if constexpr (std::is_same_v<Kind, document::ImageInput>) {
          return pdf::analyse_picture(engine, input.bytes, terms);
        } else {
          return pdf::analyse_pdf(engine, input.bytes, terms);
        }
      },
      input.kind);
}

}  // namespace zephane::intake
