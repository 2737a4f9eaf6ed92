#include "report/report_writer.h"

#include "flow/flow.h"

namespace glimmon {

void WriteReport(Glimmon&) {}

}  // namespace glimmon
