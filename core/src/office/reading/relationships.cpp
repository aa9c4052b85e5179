/*
 * Finds which package member a relationship id leads to, and uses that to tell which slides a
 * presentation lists but does not hold. The relationships part gives a map from id to path; the
 * ids in the slide list are looked up in that map, and the path found is looked up among the
 * entries. An absent part gives an empty result, not an error.
 */
#include "office/reading/relationships.h"

#include "office/reading/workbook_detail.h"

namespace zephane::office::detail {
namespace {

bool is_open_or_empty(const XmlEvent& event) {
  return event.kind == XmlEventKind::start_tag || event.kind == XmlEventKind::empty_tag;
}

// With the folder "ppt/", both "slides/slide1.xml" and "./slides/slide1.xml" give
// "ppt/slides/slide1.xml"; "/ppt/slides/slide1.xml" only loses its slash, as entry names begin
// without one.
std::string relationship_path(std::string_view folder, std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  while (target.starts_with("./")) target.remove_prefix(2);
  return std::string(folder) + std::string(target);
}

}  // namespace

std::unordered_map<std::string, std::string> relationship_paths(std::span<const ZipEntry> entries,
                                                                std::string_view relationships,
                                                                std::string_view folder) {
  std::unordered_map<std::string, std::string> paths;
  const ZipEntry* entry = find_entry(entries, relationships);
  if (!entry) return paths;
  for (const XmlEvent& event : lenient_events(*entry)) {
    if (!is_open_or_empty(event) || event.local_name() != "Relationship") continue;
    const auto id = xml_attr(event, "Id");
    const auto target = xml_attr(event, "Target");
    // An id that occurs twice keeps its last target.
    if (id && target) paths[*id] = relationship_path(folder, *target);
  }
  return paths;
}

std::optional<std::string> relationship_id(const XmlEvent& tag) {
  for (const XmlAttributeItem& item : xml_attributes(tag)) {
    if (item.malformed) continue;
    const std::string_view key = item.attribute.key;
    // In a tag with id="256" and r:id="rId2", only the second leads to a part.
    if (key != "id" && local_name_of(key) == "id") return xml_unescape(item.attribute.raw_value);
  }
  return std::nullopt;
}

std::vector<std::uint32_t> missing_slides(std::span<const ZipEntry> entries) {
  std::vector<std::uint32_t> missing;
  const ZipEntry* presentation = find_entry(entries, "ppt/presentation.xml");
  if (!presentation) return missing;
  const auto paths = relationship_paths(entries, "ppt/_rels/presentation.xml.rels", "ppt/");
  std::uint32_t place = 0;
  for (const XmlEvent& event : lenient_events(*presentation)) {
    if (!is_open_or_empty(event) || event.local_name() != "sldId") continue;
    // Counted before the id is looked at, so a slide without a usable id still takes up a place
    // and is reported.
    ++place;
    const auto id = relationship_id(event);
    const auto path = id ? paths.find(*id) : paths.end();
    if (path == paths.end() || !find_entry(entries, path->second)) missing.push_back(place);
  }
  return missing;
}

}  // namespace zephane::office::detail
