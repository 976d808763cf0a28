#pragma once

namespace kvarnol::cli {

// Whether everything written to standard output so far has reached it.
// When it has not (a full disk, a closed file), the reason goes to standard
// error once, and the caller ends with exit status 2: output that is lost
// is a failure, never a success. A closed pipe ends the program before it
// gets here, quietly, as it ends other tools.
bool standardOutputWritten();

} // namespace kvarnol::cli
