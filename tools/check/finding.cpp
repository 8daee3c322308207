/*
 * Tallies findings into the caller's error and warning totals by severity.
 */
#include "finding.h"

namespace check {

void count(Severity severity, std::size_t& errors, std::size_t& warnings) {
    if (severity == Severity::error) ++errors;
    if (severity == Severity::warning) ++warnings;
}

}  // namespace check
