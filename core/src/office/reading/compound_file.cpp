/*
 * Extracts one named stream from a compound file, and builds a minimal compound file around one
 * stream. Reading goes from the header to the FAT, then to the directory, then to the stream's
 * chain of sectors; small streams take a detour through the mini FAT and the container held by the
 * root entry. Positions and links come from the input, so they are checked against the file's size
 * before use, and chains are bounded by the number of blocks. Writing lays out header, data, FAT,
 * DIFAT and directory in that order, in a form the reading half accepts.
 */
#include "office/reading/compound_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "office/reading/little_endian.h"

namespace zephane::office {

namespace {

constexpr std::string_view signature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
// Larger values are markers such as free_sector and end_of_chain, so a link above this ends a
// chain instead of naming a sector.
constexpr std::uint32_t last_regular_sector = 0xFFFFFFF9;
constexpr std::size_t entry_size = 128;
constexpr std::uint8_t stream_entry = 2;

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view bytes) : bytes_(bytes) {}

  Result<std::string> stream(std::initializer_list<std::string_view> names) {
    if (bytes_.size() < 512 || !bytes_.starts_with(signature)) {
      return fail(std::string(not_legacy_excel_description));
    }
    const std::uint16_t sector_shift = u16_at(bytes_, 30);
    const std::uint16_t mini_shift = u16_at(bytes_, 32);
    // The shifts give sectors of 512 or 4096 bytes and mini sectors of 64, the size mini_stream
    // works with.
    if ((sector_shift != 9 && sector_shift != 12) || mini_shift != 6)
      return fail(std::string(damaged_file_description));
    sector_size_ = std::size_t{1} << sector_shift;
    // sector_size_ has to be set by now, since sectors() and sector() depend on it. At least one
    // full sector must be present, or the subtraction in sectors() would wrap around.
    if (bytes_.size() < sector_size_ || !read_fat())
      return fail(std::string(damaged_file_description));

    const auto directory = chain(u32_at(bytes_, 48), fat_, sector_size_, sectors());
    if (!directory) return fail(std::string(damaged_file_description));
    const auto entry = find_entry(*directory, names);
    if (!entry) return fail(std::string(no_workbook_stream_description));
    const std::uint32_t start = u32_at(*directory, *entry + 116);
    const std::uint32_t size = u32_at(*directory, *entry + 120);

    std::optional<std::string> content;
    // Streams below the cutoff stored in the header live in the mini stream, the others directly
    // in the file's sectors. Following the wrong table would return unrelated bytes.
    if (size < u32_at(bytes_, 56)) {
      content = mini_stream(*directory, start);
    } else {
      content = chain(start, fat_, sector_size_, sectors());
    }
    // A chain yields whole blocks, so it is normally longer than the stream: 5000 bytes take ten
    // sectors of 512, and the 5120 bytes are cut back to 5000. A chain shorter than the declared
    // size counts as damage.
    if (!content || content->size() < size) return fail(std::string(damaged_file_description));
    content->resize(size);
    return std::move(*content);
  }

 private:
  // The header fills sector -1, so sector i starts at (i + 1) sectors; the last sector may
  // be cut short.
  std::size_t sectors() const { return (bytes_.size() + sector_size_ - 1) / sector_size_ - 1; }

  std::string_view sector(std::uint32_t index) const {
    // `index` must be below sectors(): that keeps the start inside the file, where substr cannot
    // throw. The view is shorter than a sector when the file ends early.
    return bytes_.substr((std::size_t{index} + 1) * sector_size_, sector_size_);
  }

  // The FAT, from the sector list of the header and of the DIFAT chain.
  bool read_fat() {
    std::vector<std::uint32_t> fat_sectors;
    for (std::size_t i = 0; i < 109; ++i) {
      const std::uint32_t id = u32_at(bytes_, 76 + i * 4);
      if (id <= last_regular_sector) fat_sectors.push_back(id);
    }
    std::uint32_t difat = u32_at(bytes_, 68);
    for (std::size_t hops = 0; difat <= last_regular_sector; ++hops) {
      // A DIFAT chain cannot have more links than the file has sectors, so a larger hop count
      // means a loop.
      if (difat >= sectors() || hops > sectors()) return false;
      const std::string_view block = sector(difat);
      // The link to the next DIFAT sector is the last word, so a sector that is cut short cannot
      // be followed.
      if (block.size() != sector_size_) return false;
      for (std::size_t at = 0; at + 4 < block.size(); at += 4) {
        const std::uint32_t id = u32_at(block, at);
        if (id <= last_regular_sector) fat_sectors.push_back(id);
      }
      difat = u32_at(block, block.size() - 4);
    }
    // More FAT sectors than sectors in the file means repeated ids; refusing them keeps fat_ in
    // proportion to the input.
    if (fat_sectors.size() > sectors()) return false;
    for (const std::uint32_t id : fat_sectors) {
      if (id >= sectors()) return false;
      const std::string_view block = sector(id);
      for (std::size_t at = 0; at + 4 <= block.size(); at += 4) fat_.push_back(u32_at(block, at));
    }
    return true;
  }

  // The blocks of a chain joined, the blocks taken from `storage` (the file's sectors when
  // it is empty); none on a broken or looping chain.
  std::optional<std::string> chain(std::uint32_t first, const std::vector<std::uint32_t>& table,
                                   std::size_t block_size, std::size_t block_count,
                                   std::string_view storage = {}) const {
    std::string out;
    std::uint32_t at = first;
    for (std::size_t hops = 0; at <= last_regular_sector; ++hops) {
      // A chain that visits no block twice has at most block_count blocks, so reaching that many
      // hops proves a loop. The table may be shorter than the storage, hence the separate check. A
      // `first` that is already a marker gives an empty string, not a failure.
      if (at >= block_count || at >= table.size() || hops >= block_count) return std::nullopt;
      out +=
          storage.empty() ? sector(at) : storage.substr(std::size_t{at} * block_size, block_size);
      at = table[at];
    }
    return out;
  }

  std::optional<std::string> mini_stream(std::string_view directory, std::uint32_t first) const {
    // Entry 0 is the root, whose first sector starts the container of all mini sectors. The
    // directory holds at least one whole entry here, because find_entry has already found one.
    const auto container = chain(u32_at(directory, 116), fat_, sector_size_, sectors());
    const auto mini_fat_bytes = chain(u32_at(bytes_, 60), fat_, sector_size_, sectors());
    if (!container || !mini_fat_bytes) return std::nullopt;
    std::vector<std::uint32_t> mini_fat;
    for (std::size_t at = 0; at + 4 <= mini_fat_bytes->size(); at += 4) {
      mini_fat.push_back(u32_at(*mini_fat_bytes, at));
    }
    constexpr std::size_t mini_size = 64;
    // An empty container gives a block count of 0, so a regular `first` is refused before chain()
    // could take the empty storage to mean the file's own sectors.
    return chain(first, mini_fat, mini_size, container->size() / mini_size, *container);
  }

  static std::optional<std::size_t> find_entry(std::string_view directory,
                                               std::initializer_list<std::string_view> names) {
    // Entries are scanned in storage order without following the tree links, so damaged links do
    // not hide a stream. When several names match, the earliest entry wins, whatever the order of
    // `names`.
    for (std::size_t at = 0; at + entry_size <= directory.size(); at += entry_size) {
      if (static_cast<std::uint8_t>(directory[at + 66]) != stream_entry) continue;
      // The length counts bytes and includes the terminator: "Workbook" is stored as 18. Capping
      // it at 64 keeps the loop inside the name field.
      const std::size_t name_bytes = std::min<std::size_t>(u16_at(directory, at + 64), 64);
      std::string name;
      for (std::size_t i = 0; i + 1 < name_bytes; i += 2) {
        const std::uint16_t unit = u16_at(directory, at + i);
        if (unit == 0) break;
        name += unit < 0x80 ? static_cast<char>(unit) : '?';
      }
      for (const std::string_view wanted : names) {
        if (equal_ignoring_ascii_case(name, wanted)) return at;
      }
    }
    return std::nullopt;
  }

  static bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }

  std::string_view bytes_;
  std::size_t sector_size_ = 512;
  std::vector<std::uint32_t> fat_;
};

void put_u16(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

void put_u32(std::string& out, std::size_t at, std::uint32_t value) {
  put_u16(out, at, static_cast<std::uint16_t>(value & 0xFFFF));
  put_u16(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr std::uint32_t free_sector = 0xFFFFFFFF;
constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t fat_sector = 0xFFFFFFFD;
constexpr std::uint32_t difat_sector = 0xFFFFFFFC;
constexpr std::uint32_t no_entry = 0xFFFFFFFF;
constexpr std::size_t plain_sector = 512;
constexpr std::size_t header_fat_slots = 109;
constexpr std::size_t difat_slots = plain_sector / 4 - 1;

// One directory entry: its name, type, child and first sector, and size.
void put_entry(std::string& directory, std::size_t index, std::string_view name, std::uint8_t type,
               std::uint32_t child, std::uint32_t start, std::uint32_t size) {
  const std::size_t at = index * entry_size;
  // `name` must be ASCII and at most 31 characters: with its terminator it then fills the 64 bytes
  // before the length field. The terminator comes from the zero-filled directory.
  for (std::size_t i = 0; i < name.size(); ++i) put_u16(directory, at + 2 * i, name[i]);
  put_u16(directory, at + 64, static_cast<std::uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
  directory[at + 66] = static_cast<char>(type);
  directory[at + 67] = name.empty() ? 0 : 1;  // black
  put_u32(directory, at + 68, no_entry);
  put_u32(directory, at + 72, no_entry);
  put_u32(directory, at + 76, child);
  put_u32(directory, at + 116, start);
  put_u32(directory, at + 120, size);
}

}  // namespace

std::string write_compound_file(std::string_view name, std::string_view stream) {
  const std::size_t stream_size = std::max<std::size_t>(stream.size(), 4096);
  const std::size_t data_sectors = (stream_size + plain_sector - 1) / plain_sector;
  std::size_t fat_sectors = 1;
  std::size_t difat_sectors = 0;
  // The FAT also has to describe its own sectors, the DIFAT and the directory, so its size is
  // searched upwards from 1. A 4096-byte stream needs 8 + 1 + 0 + 1 = 10 entries, which fit the
  // 128 of one sector; the directory is then sector 9 and the file 5632 bytes long.
  for (;; ++fat_sectors) {
    difat_sectors = fat_sectors > header_fat_slots
                        ? (fat_sectors - header_fat_slots + difat_slots - 1) / difat_slots
                        : 0;
    if (fat_sectors * (plain_sector / 4) >= data_sectors + fat_sectors + difat_sectors + 1) break;
  }
  const auto first_fat = static_cast<std::uint32_t>(data_sectors);
  const auto first_difat = static_cast<std::uint32_t>(first_fat + fat_sectors);
  const auto directory_sector = static_cast<std::uint32_t>(first_difat + difat_sectors);

  std::vector<std::uint32_t> fat(fat_sectors * (plain_sector / 4), free_sector);
  for (std::uint32_t i = 0; i < data_sectors; ++i) {
    fat[i] = i + 1 == data_sectors ? end_of_chain : i + 1;
  }
  for (std::size_t i = 0; i < fat_sectors; ++i) fat[first_fat + i] = fat_sector;
  for (std::size_t i = 0; i < difat_sectors; ++i) fat[first_difat + i] = difat_sector;
  fat[directory_sector] = end_of_chain;

  std::string out(plain_sector * (directory_sector + 2), '\0');
  out.replace(0, signature.size(), signature);
  put_u16(out, 24, 0x003E);
  put_u16(out, 26, 3);
  put_u16(out, 28, 0xFFFE);
  put_u16(out, 30, 9);
  put_u16(out, 32, 6);
  put_u32(out, 44, static_cast<std::uint32_t>(fat_sectors));
  put_u32(out, 48, directory_sector);
  // The cutoff equals the minimum padded size, so a reader looks for the stream in regular sectors
  // and needs no mini FAT.
  put_u32(out, 56, 4096);
  put_u32(out, 60, end_of_chain);
  put_u32(out, 68, difat_sectors == 0 ? end_of_chain : first_difat);
  put_u32(out, 72, static_cast<std::uint32_t>(difat_sectors));
  // The FAT sectors' positions: 109 in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> difat(header_fat_slots + difat_sectors * difat_slots, free_sector);
  for (std::size_t i = 0; i < fat_sectors; ++i)
    difat[i] = first_fat + static_cast<std::uint32_t>(i);
  for (std::size_t i = 0; i < header_fat_slots; ++i) put_u32(out, 76 + 4 * i, difat[i]);
  const auto sector_at = [](std::uint32_t sector) {
    return (std::size_t{sector} + 1) * plain_sector;
  };
  for (std::size_t d = 0; d < difat_sectors; ++d) {
    const std::size_t at = sector_at(first_difat + static_cast<std::uint32_t>(d));
    for (std::size_t i = 0; i < difat_slots; ++i) {
      put_u32(out, at + 4 * i, difat[header_fat_slots + d * difat_slots + i]);
    }
    put_u32(
        out, at + 4 * difat_slots,
        d + 1 == difat_sectors ? end_of_chain : first_difat + static_cast<std::uint32_t>(d + 1));
  }
  // Only the given bytes are copied; the zeros already in `out` serve as padding. The replaced
  // length equals the new one, so later offsets do not shift.
  out.replace(sector_at(0), stream.size(), stream);
  // The FAT sectors are contiguous, so the table is written as one run.
  for (std::size_t i = 0; i < fat.size(); ++i) put_u32(out, sector_at(first_fat) + 4 * i, fat[i]);
  std::string directory(plain_sector, '\0');
  put_entry(directory, 0, "Root Entry", 5, 1, end_of_chain, 0);
  // The recorded size is the padded one, so reading the stream back returns the added zeros too.
  put_entry(directory, 1, name, stream_entry, no_entry, 0, static_cast<std::uint32_t>(stream_size));
  for (std::size_t i = 2; i < plain_sector / entry_size; ++i) {
    put_entry(directory, i, "", 0, no_entry, free_sector, 0);
  }
  out.replace(sector_at(directory_sector), plain_sector, directory);
  return out;
}

bool is_compound_file(std::string_view bytes) { return bytes.starts_with(signature); }

Result<std::string> read_compound_stream(std::string_view bytes,
                                         std::initializer_list<std::string_view> names) {
  return CompoundFile(bytes).stream(names);
}

}  // namespace zephane::office
