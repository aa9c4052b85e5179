/*
 * Builds a ZIP archive in memory with libzip and returns its bytes. `write_package` handles the
 * empty list and memory exhaustion; `write_archive` registers the members one by one, closes the
 * archive, which is when libzip compresses and writes them, then reads the result back from the
 * output source. Member contents are borrowed, not copied, so `members` and `replaced` must stay
 * alive and unchanged until the close is done.
 */
#include "office/writing/package_writer.h"

#include <sys/stat.h>

#include <new>

#include "office/reading/libzip_handles.h"

namespace zephane::office {
namespace {

using detail::ZipErrorBox;
using detail::ZipHandle;
using detail::ZipSourceHandle;

// The earliest date a ZIP member can carry, so that outputs do not depend on the clock.
constexpr zip_uint16_t dos_date_1980_01_01 = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t dos_time_midnight = 0;
constexpr zip_uint32_t deflate_level = 6;
constexpr zip_uint32_t dos_directory_flag = 0x10;
constexpr std::string_view out_of_memory = "Archive : écriture impossible (mémoire insuffisante).";
// libzip writes nothing at all for an archive without members; an empty archive is its
// end-of-central-directory record alone.
constexpr std::string_view empty_archive{"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22};

// The high 16 bits hold the Unix mode and the low ones the DOS attributes: a file gives
// 0x81A40000, a directory 0x41ED0010.
zip_uint32_t external_attributes(std::string_view name) {
  if (name.ends_with('/') || name.ends_with('\\')) {
    return (zip_uint32_t{S_IFDIR | 0755} << 16) | dos_directory_flag;
  }
  return zip_uint32_t{S_IFREG | 0644} << 16;
}

std::string cause_of(zip_t* archive) { return detail::zip_cause(zip_get_error(archive)); }

Result<std::string> read_source(zip_source_t* source) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The size must be known beforehand, because the buffer is allocated once and filled by a single
  // read.
  if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
      zip_source_open(source) != 0) {
    return fail(std::string(out_of_memory));
  }
  std::string bytes(stat.size, '\0');
  const zip_int64_t got = zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  // A short read is a failure too, as it would return a truncated archive.
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
    return fail(std::string(out_of_memory));
  }
  return bytes;
}

bool add_member(zip_t* archive, const std::string& name, std::string_view data) {
  // The final 0 tells libzip not to free the buffer, which still belongs to the caller.
  zip_source_t* content = zip_source_buffer(archive, data.data(), data.size(), 0);
  if (!content) return false;
  // Without the overwrite flag, a name already in the archive makes this call fail, which is how
  // duplicates are refused.
  const zip_int64_t index = zip_file_add(archive, name.c_str(), content, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // `zip_file_add` takes ownership of the source only when it succeeds, so it is freed here and
    // nowhere after.
    zip_source_free(content);
    return false;
  }
  const auto i = static_cast<zip_uint64_t>(index);
  return zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, deflate_level) == 0 &&
         zip_file_set_dostime(archive, i, dos_time_midnight, dos_date_1980_01_01, 0) == 0 &&
         zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                          external_attributes(name)) == 0;
}

Result<std::string> write_archive(std::span<const ZipEntry> members,
                                  const ReplacedMembers& replaced) {
  ZipErrorBox error;
  const ZipSourceHandle output(zip_source_buffer_create(nullptr, 0, 0, error.get()));
  if (!output) return fail(std::string(out_of_memory));
  zip_source_keep(output.get());  // the archive takes one reference, we keep ours
  // ZIP_TRUNCATE starts a new archive instead of reading one from the source, which is still
  // empty.
  ZipHandle archive(zip_open_from_source(output.get(), ZIP_TRUNCATE, error.get()));
  if (!archive) {
    // A failed open has not taken the extra reference, so it is given back here; `output` releases
    // the other.
    zip_source_free(output.get());
    return fail("Archive : écriture impossible (" + std::string(detail::zip_cause(error.get())) +
                ").");
  }
  for (const ZipEntry& member : members) {
    const auto replacement = replaced.find(member.name);
    // An entry with an empty string is still a replacement: the member is written empty, not with
    // its own content.
    const std::string_view data =
        replacement == replaced.end() ? member.data.view() : std::string_view(replacement->second);
    if (!add_member(archive.get(), member.name, data)) {
      return fail("Archive : impossible d'ajouter « " + member.name + " » (" +
                  cause_of(archive.get()) + ").");
    }
  }
  // After a failed close the archive is still open and owned by the handle, so its error can be
  // read before it is released.
  if (zip_close(archive.get()) != 0) {
    return fail("Archive : écriture impossible (" + cause_of(archive.get()) + ").");
  }
  archive.release();  // closed, and freed by zip_close
  return read_source(output.get());
}

}  // namespace

Result<std::string> write_package(std::span<const ZipEntry> members,
                                  const ReplacedMembers& replaced) {
  if (members.empty()) return std::string(empty_archive);
  try {
    return write_archive(members, replaced);
  } catch (const std::bad_alloc&) {
    return fail(std::string(out_of_memory));
  }
}

}  // namespace zephane::office
