#include "zephane/office/workbook_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zephane::office {
namespace {

TEST(CellTextToValue, ReadsFrenchNumbersAndDates) {
  struct Case {
    const char* text;
    bool date;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"15/03/2024", true, "45366"},
      {"01/01/1900", true, "2"},
      {"1/3/1900", true, "61"},
      {"31/12/1899", true, "1"},
      {"29/12/1899", true, "-1"},
      {"31/02/2021", true, "44258"},  // runs on to 3 March
      {"32/01/2021", true, std::nullopt},
      {"15/13/2024", true, std::nullopt},
      {"00/01/2024", true, std::nullopt},
      {"15/03/2024", false, std::nullopt},
      {"1985", true, "1985"},
      {"15/03/24", true, std::nullopt},
      {"0", false, "0"},
      {"10", false, "10"},
      {"1,5", false, "1.5"},
      {"-3", false, "-3"},
      {"0,5", false, "0.5"},
      {"-0,25", false, "-0.25"},
      {"007", false, std::nullopt},
      {"-01", false, std::nullopt},
      {"1.5", false, std::nullopt},
      {"1 000", false, std::nullopt},
      {"1,", false, std::nullopt},
      {",5", false, std::nullopt},
      {"-", false, std::nullopt},
      {"", false, std::nullopt},
      {"\xD9\xA1\xD9\xA2", false, std::nullopt},  // Arabic-Indic digits are no value text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell_text_to_value(c.text, c.date), c.value) << c.text << " date=" << c.date;
  }
}

}  // namespace
}  // namespace zephane::office
