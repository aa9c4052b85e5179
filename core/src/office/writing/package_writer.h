#pragma once

// Writing the ZIP archive of an Office package.

#include <span>
#include <string>
#include <unordered_map>

#include "zephane/office/office_document.h"
#include "zephane/result.h"

namespace zephane::office {

// New member contents by member name.
using ReplacedMembers = std::unordered_map<std::string, std::string>;

// The bytes of a new ZIP archive that holds every member of `members` once, in list
// order, under its own name, with the content that `replaced` gives for that name or
// else its own; entries of `replaced` that name no member are not written. Every member
// is deflated, dated 1980-01-01 00:00:00, flagged UTF-8 when its name is not ASCII, and
// marked as a Unix regular file 0644 (a name ending with "/" or "\" as a directory).
// Fails with "Archive : …" when the archive cannot be written, a name given twice
// included. The inputs are only read. Thread-safe.
Result<std::string> write_package(std::span<const ZipEntry> members,
                                  const ReplacedMembers& replaced = {});

}  // namespace zephane::office
