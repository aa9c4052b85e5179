#pragma once

// The bodies of the export commands: the active document to a chosen path, and several
// open documents into one folder. Each answers its JSON text or one French error.

#include <string>

#include "command/command_arguments.h"
#include "command/command_context.h"
#include "zephane/result.h"

namespace zephane::app {

Result<std::string> exporter(const ExporterArguments& arguments, CommandContext& context);
Result<std::string> exporter_tous(const ExporterTousArguments& arguments, CommandContext& context);

}  // namespace zephane::app
