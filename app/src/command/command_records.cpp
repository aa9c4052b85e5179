#include "command/command_records.h"

#include <array>
#include <limits>
#include <string_view>

namespace zephane::app {

namespace {

constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

constexpr std::array<std::string_view, 2> export_mode_names = {"masquer", "pseudonymiser"};
constexpr std::array<std::string_view, 5> batch_status_names = {"ok", "a_relire", "refuse",
                                                                "erreur", "annule"};

constexpr std::array<std::string_view, 2> tab_choice_members = {"id", "ids"};
constexpr std::array<std::string_view, 3> tables_choice_members = {"separees", "format",
                                                                   "mot_de_passe"};
constexpr std::array<std::string_view, 3> correspondence_members = {"pseudonym", "category",
                                                                    "values"};
constexpr std::array<std::string_view, 8> batch_item_members = {
    "source", "name", "output", "status", "message", "detections", "treated", "warnings"};
constexpr std::array<std::string_view, 2> batch_summary_members = {"items", "table"};

Result<std::uint64_t> read_u32(const Json* value) { return read_unsigned(value, u32_max); }
Result<std::uint64_t> read_u64(const Json* value) { return read_unsigned(value, u64_max); }

Result<BatchStatus> read_batch_status(const Json* value) {
  const auto index = read_enumeration(value, batch_status_names);
  if (!index) return fail(index.error());
  return static_cast<BatchStatus>(*index);
}

}  // namespace

std::string_view batch_status_name(BatchStatus status) {
  return batch_status_names.at(static_cast<std::size_t>(status));
}

Result<ExportMode> read_export_mode(const Json* value) {
  const auto index = read_enumeration(value, export_mode_names);
  if (!index) return fail(index.error());
  return static_cast<ExportMode>(*index);
}

Result<Category> read_category(const Json* value) {
  std::array<std::string_view, detect::category_count> keys{};
  for (std::size_t index = 0; index < keys.size(); ++index) {
    keys[index] = detect::categories()[index].key;
  }
  const auto index = read_enumeration(value, keys);
  if (!index) return fail(index.error());
  return detect::categories()[*index].category;
}

Result<TabChoice> read_tab_choice(const Json* value) {
  auto record = RecordValue::of(value, tab_choice_members);
  if (!record) return fail(record.error());
  auto id = read_member(*record, 0, read_u32);
  if (!id) return fail(id.error());
  auto ids = read_member(*record, 1, read_strings);
  if (!ids) return fail(ids.error());
  return TabChoice{static_cast<std::uint32_t>(*id), std::move(*ids)};
}

Result<std::optional<TablesChoice>> read_optional_tables_choice(const Json* value) {
  if (value == nullptr || value->is_null()) return std::optional<TablesChoice>();
  auto record = RecordValue::of(value, tables_choice_members);
  if (!record) return fail(record.error());
  auto separees = read_member(*record, 0, read_flag);
  if (!separees) return fail(separees.error());
  auto format = read_member(*record, 1, read_string);
  if (!format) return fail(format.error());
  auto password = read_member(*record, 2, read_optional_secret);
  if (!password) return fail(password.error());
  return std::optional<TablesChoice>(
      TablesChoice{*separees, std::move(*format), std::move(*password)});
}

Result<Correspondence> read_correspondence(const Json* value) {
  auto record = RecordValue::of(value, correspondence_members);
  if (!record) return fail(record.error());
  auto pseudonym = read_member(*record, 0, read_string);
  if (!pseudonym) return fail(pseudonym.error());
  auto category = read_member(*record, 1, read_string);
  if (!category) return fail(category.error());
  auto values = read_member(*record, 2, read_strings);
  if (!values) return fail(values.error());
  return Correspondence{std::move(*pseudonym), std::move(*category), std::move(*values)};
}

Result<BatchItem> read_batch_item(const Json* value) {
  auto record = RecordValue::of(value, batch_item_members);
  if (!record) return fail(record.error());
  auto source = read_member(*record, 0, read_string);
  if (!source) return fail(source.error());
  auto name = read_member(*record, 1, read_string);
  if (!name) return fail(name.error());
  auto output = read_member(*record, 2, read_optional_string);
  if (!output) return fail(output.error());
  auto status = read_member(*record, 3, read_batch_status);
  if (!status) return fail(status.error());
  auto message = read_member(*record, 4, read_string);
  if (!message) return fail(message.error());
  auto detections = read_member(*record, 5, read_u64);
  if (!detections) return fail(detections.error());
  auto treated = read_member(*record, 6, read_u64);
  if (!treated) return fail(treated.error());
  auto warnings = read_member(*record, 7, read_strings);
  if (!warnings) return fail(warnings.error());
  return BatchItem{std::move(*source),  std::move(*name), std::move(*output), *status,
                   std::move(*message), *detections,      *treated,           std::move(*warnings)};
}

Result<BatchSummary> read_batch_summary(const Json* value) {
  auto record = RecordValue::of(value, batch_summary_members);
  if (!record) return fail(record.error());
  auto items = read_member(
      *record, 0, [](const Json* items_value) { return read_list(items_value, read_batch_item); });
  if (!items) return fail(items.error());
  auto table = read_member(*record, 1, [](const Json* table_value) {
    return read_list(table_value, read_correspondence);
  });
  if (!table) return fail(table.error());
  return BatchSummary{std::move(*items), std::move(*table)};
}

}  // namespace zephane::app
