/*
 * Packs each page's findings into one byte string and rebuilds them on demand. Adding writes the
 * count, then each finding's fields in a fixed order; taking reads them back in that same order,
 * so the two must change together. Reasons are stored once and shared by all pages through their
 * numbers.
 */
#include "pdf/reading/kept_findings.h"

#include "pdf/reading/packed_bytes.h"

namespace zephane::pdf {

namespace {

// A finding's flags byte.
constexpr unsigned char checked = 0x01;
constexpr unsigned char text_follows = 0x02;  // its text is not the slice it spans

// The order of the tests matters: start <= end keeps the subtraction from wrapping, and end <=
// size keeps substr from throwing. A finding that fails any of them has its text stored in full.
bool is_slice(const detect::Finding& finding, std::string_view text) {
  return finding.start <= finding.end && finding.end <= text.size() &&
         text.substr(finding.start, finding.end - finding.start) == finding.text;
}

}  // namespace

std::uint32_t KeptFindings::reason_number(const std::string& reason) {
  const auto [at, added] =
      reason_numbers_.try_emplace(reason, static_cast<std::uint32_t>(reasons_.size()));
  // The number is the size before this push, so it is the reason's index. The pointer stays valid
  // because an unordered_map does not move its keys when it rehashes.
  if (added) reasons_.push_back(&at->first);
  return at->second;
}

void KeptFindings::add(const detect::FixedFindings& fixed, std::string_view text) {
  // Room for the most each finding can take: its offsets, flags, category, reason number,
  // and its text and key with their lengths.
  std::size_t room = max_length_size;
  for (const detect::Finding& finding : fixed.findings) {
    // The writes below do not check the room left, so a new packed field needs its share here.
    room += 5 * max_length_size + 2 + finding.text.size() + finding.key.size();
  }
  std::string page(room, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(page.data());
  out = put_length(out, fixed.findings.size());
  for (const detect::Finding& finding : fixed.findings) {
    // Every member, so that a member added to findings cannot be left behind.
    const auto& [found_text, reason, key, start, end, is_checked, category] = finding;
    const bool slice = is_slice(finding, text);
    out = put_length(out, start);
    out = put_length(out, end);
    *out++ = static_cast<unsigned char>((is_checked ? checked : 0) | (slice ? 0 : text_follows));
    *out++ = static_cast<unsigned char>(category);
    if (!slice) out = put_string(out, found_text);
    out = put_length(out, reason_number(reason));
    out = put_string(out, key);
  }
  page.resize(static_cast<std::size_t>(out - reinterpret_cast<unsigned char*>(page.data())));
  page.shrink_to_fit();
  pages_.push_back(std::move(page));
}

detect::FixedFindings KeptFindings::take(std::size_t page, std::string_view text) {
  // Moving the string out frees it on return, so a page can be taken only once, and its number
  // must be below the count of pages added.
  std::string packed = std::move(pages_[page]);
  const auto* in = reinterpret_cast<const unsigned char*>(packed.data());
  detect::FixedFindings fixed;
  fixed.findings.resize(take_length(in));
  for (detect::Finding& finding : fixed.findings) {
    auto& [found_text, reason, key, start, end, is_checked, category] = finding;
    start = take_length(in);
    end = take_length(in);
    const unsigned char flags = *in++;
    is_checked = (flags & checked) != 0;
    category = static_cast<detect::Category>(*in++);
    found_text = (flags & text_follows) != 0 ? take_string(in)
                                             : std::string(text.substr(start, end - start));
    reason = *reasons_[take_length(in)];
    key = take_string(in);
  }
  return fixed;
}

}  // namespace zephane::pdf
