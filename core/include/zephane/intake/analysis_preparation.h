#pragma once

// What every analysis needs and builds once a process (the fixed rules' patterns, the
// tables their searches read, those of the classification), built before the first
// document rather than paid by it.

namespace zephane::intake {

// Builds it all; to be run on a thread of its own while the program starts. An analysis
// running at the same time finds what it finds alone, and builds nothing twice. Never
// fails; any thread.
void prepare_analysis();

}  // namespace zephane::intake
