#include "report/format.h"

namespace glimmon {

std::string FormatThousands(std::string digits) { return digits; }

}  // namespace glimmon
