/*
 * Gives a severity its lowercase word, "error" or "warning".
 */
#include "finding.h"

namespace check {

const char* severityName(Severity severity) { return severity == Severity::error ? "error" : "warning"; }

}  // namespace check
