/*
 * Checks that the bytes are an unencrypted OpenDocument package and hands its content.xml to
 * read_ods_content.
 */
#include "office/reading/ods_reader.h"

#include "office/reading/workbook_detail.h"
#include "office/reading/zip_archive.h"

namespace zephane::office {

bool is_zip_archive(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

Result<std::vector<WorkbookSheet>> read_ods_workbook(std::string_view bytes) {
  const auto members = read_zip_archive(bytes);
  if (!members) {
    if (members.error().fault == ZipFault::over_limit) {
      return fail(std::string(workbook_too_large_message));
    }
    return fail(unreadable_workbook_message(members.error().message));
  }
  // The manifest is looked at first: in a package protected by a password content.xml is
  // ciphertext, which would otherwise be reported as broken XML. A package without a manifest goes
  // on.
  const ZipEntry* manifest = detail::find_entry(*members, "META-INF/manifest.xml");
  if (manifest != nullptr &&
      manifest->data.view().find("encryption-data") != std::string_view::npos) {
    return fail(unreadable_workbook_message(password_protected_description));
  }
  const ZipEntry* content = detail::find_entry(*members, "content.xml");
  if (content == nullptr) {
    return fail(unreadable_workbook_message("ce n'est pas un classeur OpenDocument"));
  }
  return read_ods_content(content->data);
}

}  // namespace zephane::office
