#pragma once

// Reading a ZIP archive held in memory.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/office/office_document.h"

namespace zephane::office {

// What a hostile archive may make the reader hold. The declared sizes are checked before
// anything is decompressed, and no member is ever inflated past its declared size.
struct ZipLimits {
  std::uint64_t max_total_size = std::uint64_t{2} << 30;  // 2 GiB of decompressed content
  std::uint64_t max_members = 20000;
};

enum class ZipFault : std::uint8_t {
  unreadable_archive,  // not an archive, damaged directory, empty input
  unreadable_member,   // encrypted, unknown compression, damaged data, bad checksum or size
  over_limit,          // past ZipLimits
};

struct ZipError {
  ZipFault fault;
  std::string message;  // French, for the user
};

// Every member of the archive except directories (names ending with "/" or "\"), in
// archive order, each checked against its stored checksum and size. Messages:
// "Archive : …" with the cause for the first two faults, "Archive refusée : …" past the
// limits. Thread-safe.
std::expected<std::vector<ZipEntry>, ZipError> read_zip_archive(std::string_view bytes,
                                                                const ZipLimits& limits = {});

}  // namespace zephane::office
