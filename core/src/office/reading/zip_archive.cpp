/*
 * Unpacks a ZIP archive from memory into named byte strings with libzip, or says in French why it
 * cannot. A first pass over the directory collects names and declared sizes and checks them
 * against the limits; only then does a second pass decompress, through read_member. The first
 * failure ends the whole reading, so callers get every file member or an error, never a partial
 * list.
 */
#include "office/reading/zip_archive.h"

#include <algorithm>
#include <array>
#include <new>

#include "office/reading/cp437.h"
#include "office/reading/libzip_handles.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using detail::ZipErrorBox;
using detail::ZipFileHandle;
using detail::ZipHandle;
using detail::ZipSourceHandle;

std::unexpected<ZipError> archive_fault(std::string cause) {
  return std::unexpected(ZipError{ZipFault::unreadable_archive, "Archive : " + cause});
}

std::unexpected<ZipError> member_fault(std::string_view name, std::string_view cause) {
  return std::unexpected(ZipError{
      ZipFault::unreadable_member,
      "Archive : « " + std::string(name) + " » est illisible (" + std::string(cause) + ")."});
}

bool is_directory_name(std::string_view name) {
  // Some Windows tools write "\" as the separator.
  return name.ends_with('/') || name.ends_with('\\');
}

std::string member_name(std::string_view raw) {
  // Plain ASCII passes as UTF-8. A lone byte 0x82 is not valid UTF-8, so it is decoded as CP437,
  // where it is "é".
  return text::is_valid_utf8(raw) ? std::string(raw) : detail::decode_cp437(raw);
}

// Reads a member whole, but never more than one byte past its declared size, so a member
// that inflates beyond what it declares is caught without holding its real size.
std::expected<std::string, ZipError> read_member(zip_t* archive, zip_uint64_t index,
                                                 std::string_view name,
                                                 zip_uint64_t declared_size) {
  const ZipFileHandle file(zip_fopen_index(archive, index, 0));
  if (!file) return member_fault(name, detail::zip_cause(zip_get_error(archive)));
  constexpr zip_uint64_t first_reservation = zip_uint64_t{64} << 20;
  std::string data;
  // The declared size is only the archive's word, so at most 64 MiB is reserved ahead; a larger
  // member grows as its data arrives.
  data.reserve(std::min(declared_size, first_reservation));
  std::array<char, 1 << 16> chunk{};
  for (;;) {
    // With 100000 bytes declared, the requests are 65536, then 34465, one more than remains; once
    // all 100000 are in, a last request for 1 byte must return 0. As data.size() never exceeds
    // declared_size here, at least one byte is requested, so 0 can only mean the end.
    const zip_uint64_t wanted =
        std::min<zip_uint64_t>(chunk.size(), declared_size + 1 - data.size());
    const zip_int64_t got = zip_fread(file.get(), chunk.data(), wanted);
    if (got < 0) {
      return member_fault(name, detail::zip_cause(zip_file_get_error(file.get())));
    }
    if (got == 0) break;
    data.append(chunk.data(), static_cast<std::size_t>(got));
    if (data.size() > declared_size) return member_fault(name, "taille incorrecte");
  }
  // Catches the member that ends too early; the test in the loop catches the one that runs on.
  if (data.size() != declared_size) return member_fault(name, "taille incorrecte");
  return data;
}

// Uses the largest unit that divides the size exactly: 2 << 30 gives "2 Gio", 1536 << 20 gives
// "1536 Mio", and 1000 gives "1000 octets".
std::string size_text(std::uint64_t bytes) {
  if (bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " Gio";
  if (bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " Mio";
  return std::to_string(bytes) + " octets";
}

std::string too_large(std::uint64_t limit) {
  return "Archive refusée : son contenu décompressé dépasserait " + size_text(limit) +
         ". Le fichier est peut-être piégé (bombe de décompression).";
}

// Keeps the archive's own index, which differs from the position in the list once a directory has
// been skipped.
struct MemberInfo {
  zip_uint64_t index;
  std::string name;
  zip_uint64_t size;
};

std::expected<std::vector<ZipEntry>, ZipError> read_archive(std::string_view bytes,
                                                            const ZipLimits& limits) {
  if (bytes.empty()) return archive_fault("le fichier est vide.");
  ZipErrorBox error;
  // The 0 leaves the buffer with the caller: libzip reads `bytes` in place, so they must stay
  // valid until the archive is closed at the end of this function.
  ZipSourceHandle source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
  if (!source) return archive_fault(std::string(detail::zip_cause(error.get())) + ".");
  // libzip takes over the source only if the opening succeeds; on failure the handle above still
  // frees it.
  const ZipHandle archive(zip_open_from_source(source.get(), ZIP_RDONLY, error.get()));
  if (!archive) return archive_fault(std::string(detail::zip_cause(error.get())) + ".");
  source.release();  // the archive owns it now

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) return archive_fault("archive incohérente.");
  // Directories count towards this limit, although they are left out of the result.
  if (static_cast<zip_uint64_t>(count) > limits.max_members) {
    return std::unexpected(
        ZipError{ZipFault::over_limit, "Archive refusée : elle contient plus de " +
                                           std::to_string(limits.max_members) + " fichiers."});
  }

  std::vector<MemberInfo> members;
  zip_uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* raw_name = zip_get_name(archive.get(), i, ZIP_FL_ENC_RAW);
    if (!raw_name) return archive_fault("archive incohérente.");
    std::string name = member_name(raw_name);
    if (is_directory_name(name)) continue;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      return member_fault(name, "taille inconnue");
    }
    // Capping each size keeps the sum from wrapping around. With a limit of 10 and sizes 8 and
    // 2^64 - 1, the plain sum would wrap to 7 and pass; capped, it is 8 + 11 = 19 and is refused.
    total += std::min(stat.size, limits.max_total_size + 1);
    if (total > limits.max_total_size) {
      return std::unexpected(ZipError{ZipFault::over_limit, too_large(limits.max_total_size)});
    }
    members.push_back(MemberInfo{i, std::move(name), stat.size});
  }

  std::vector<ZipEntry> entries;
  entries.reserve(members.size());
  for (MemberInfo& member : members) {
    auto data = read_member(archive.get(), member.index, member.name, member.size);
    if (!data) return std::unexpected(std::move(data).error());
    entries.push_back(ZipEntry{std::move(member.name), std::move(*data)});
  }
  return entries;
}

}  // namespace

std::expected<std::vector<ZipEntry>, ZipError> read_zip_archive(std::string_view bytes,
                                                                const ZipLimits& limits) {
  try {
    return read_archive(bytes, limits);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as a limit passed, so the caller needs no handler of its
    // own for it.
    return std::unexpected(
        ZipError{ZipFault::over_limit, "Archive refusée : mémoire insuffisante pour la lire."});
  }
}

}  // namespace zephane::office
