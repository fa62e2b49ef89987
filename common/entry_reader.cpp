#include "cuekit/entry_reader.h"

namespace cuekit {

entry_reader::entry_reader(input_stream& in) : in_(in) {}

// Placeholder until the reader lands: reports the end of input at once.
int read_entry(entry_reader&, script_entry&) { return 1; }
bool entry_reader::clean_end() const { return true; }
void entry_reader::report_failure() const {}

}  // namespace cuekit
