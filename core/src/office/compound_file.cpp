#include "office/compound_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace zephane::office {

namespace {

constexpr std::string_view signature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
constexpr std::uint32_t last_regular_sector = 0xFFFFFFF9;
constexpr std::size_t entry_size = 128;
constexpr std::uint8_t stream_entry = 2;

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

const std::string damaged = "structure du fichier endommagée";

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view bytes) : bytes_(bytes) {}

  Result<std::string> stream(std::initializer_list<std::string_view> names) {
    if (bytes_.size() < 512 || !bytes_.starts_with(signature)) {
      return fail("ce n'est pas un fichier Excel 97-2003");
    }
    const std::uint16_t sector_shift = read_u16(bytes_, 30);
    const std::uint16_t mini_shift = read_u16(bytes_, 32);
    if ((sector_shift != 9 && sector_shift != 12) || mini_shift != 6) return fail(damaged);
    sector_size_ = std::size_t{1} << sector_shift;
    if (bytes_.size() < sector_size_ || !read_fat()) return fail(damaged);

    const auto directory = chain(read_u32(bytes_, 48), fat_, sector_size_, sectors());
    if (!directory) return fail(damaged);
    const auto entry = find_entry(*directory, names);
    if (!entry) return fail("aucune feuille de calcul dans le fichier");
    const std::uint32_t start = read_u32(*directory, *entry + 116);
    const std::uint32_t size = read_u32(*directory, *entry + 120);

    std::optional<std::string> content;
    if (size < read_u32(bytes_, 56)) {
      content = mini_stream(*directory, start);
    } else {
      content = chain(start, fat_, sector_size_, sectors());
    }
    if (!content || content->size() < size) return fail(damaged);
    content->resize(size);
    return std::move(*content);
  }

 private:
  // The header fills sector -1, so sector i starts at (i + 1) sectors; the last sector may
  // be cut short.
  std::size_t sectors() const { return (bytes_.size() + sector_size_ - 1) / sector_size_ - 1; }

  std::string_view sector(std::uint32_t index) const {
    return bytes_.substr((std::size_t{index} + 1) * sector_size_, sector_size_);
  }

  // The FAT, from the sector list of the header and of the DIFAT chain.
  bool read_fat() {
    std::vector<std::uint32_t> fat_sectors;
    for (std::size_t i = 0; i < 109; ++i) {
      const std::uint32_t id = read_u32(bytes_, 76 + i * 4);
      if (id <= last_regular_sector) fat_sectors.push_back(id);
    }
    std::uint32_t difat = read_u32(bytes_, 68);
    for (std::size_t hops = 0; difat <= last_regular_sector; ++hops) {
      if (difat >= sectors() || hops > sectors()) return false;
      const std::string_view block = sector(difat);
      if (block.size() != sector_size_) return false;
      for (std::size_t at = 0; at + 4 < block.size(); at += 4) {
        const std::uint32_t id = read_u32(block, at);
        if (id <= last_regular_sector) fat_sectors.push_back(id);
      }
      difat = read_u32(block, block.size() - 4);
    }
    if (fat_sectors.size() > sectors()) return false;
    for (const std::uint32_t id : fat_sectors) {
      if (id >= sectors()) return false;
      const std::string_view block = sector(id);
      for (std::size_t at = 0; at + 4 <= block.size(); at += 4) fat_.push_back(read_u32(block, at));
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
      if (at >= block_count || at >= table.size() || hops >= block_count) return std::nullopt;
      out += storage.empty() ? sector(at) : storage.substr(std::size_t{at} * block_size, block_size);
      at = table[at];
    }
    return out;
  }

  std::optional<std::string> mini_stream(std::string_view directory, std::uint32_t first) const {
    const auto container = chain(read_u32(directory, 116), fat_, sector_size_, sectors());
    const auto mini_fat_bytes = chain(read_u32(bytes_, 60), fat_, sector_size_, sectors());
    if (!container || !mini_fat_bytes) return std::nullopt;
    std::vector<std::uint32_t> mini_fat;
    for (std::size_t at = 0; at + 4 <= mini_fat_bytes->size(); at += 4) {
      mini_fat.push_back(read_u32(*mini_fat_bytes, at));
    }
    constexpr std::size_t mini_size = 64;
    return chain(first, mini_fat, mini_size, container->size() / mini_size, *container);
  }

  static std::optional<std::size_t> find_entry(std::string_view directory,
                                               std::initializer_list<std::string_view> names) {
    for (std::size_t at = 0; at + entry_size <= directory.size(); at += entry_size) {
      if (static_cast<std::uint8_t>(directory[at + 66]) != stream_entry) continue;
      const std::size_t name_bytes = std::min<std::size_t>(read_u16(directory, at + 64), 64);
      std::string name;
      for (std::size_t i = 0; i + 1 < name_bytes; i += 2) {
        const std::uint16_t unit = read_u16(directory, at + i);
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
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }

  std::string_view bytes_;
  std::size_t sector_size_ = 512;
  std::vector<std::uint32_t> fat_;
};

}  // namespace

bool is_compound_file(std::string_view bytes) { return bytes.starts_with(signature); }

Result<std::string> read_compound_stream(std::string_view bytes,
                                         std::initializer_list<std::string_view> names) {
  return CompoundFile(bytes).stream(names);
}

}  // namespace zephane::office
