#include "zephane/pdf/step_error.h"

namespace zephane::pdf {

std::string engine_step_error(std::string_view step_name, std::string_view cause) {
  std::string message(step_name);
  message += " : ";
  message += cause;
  return message;
}

}  // namespace zephane::pdf
