#include "zephane/pdf/step_error.h"

namespace zephane::pdf {

std::string engine_step_error(std::string_view step_name, std::string_view cause) {
  std::string message(step_name);
  message += " : ";
  message += cause;
  return message;
}

std::string engine_step_error(std::string_view step_name, std::size_t page,
                              std::string_view cause) {
  return engine_step_error(step_name,
                           "page " + std::to_string(page + 1) + " : " + std::string(cause));
}

}  // namespace zephane::pdf
