// Where the client's start-up spends its time: each stage is marked with
// the milliseconds since the process started (the kernel's record of its
// start, to 10 ms), and once the table's first frame is on the screen the
// marks are written to the log as one line, "start-up: stage ms, ...",
// which tools/bench-table-idle prints. Marks after that line are ignored.
// UI thread only.
#pragma once

namespace startup {

void Mark(const char* stage);
// Marks the last stage and writes the line.
void Finish(const char* stage);

}  // namespace startup
