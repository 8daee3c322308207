#include "finding.h"

namespace check {

const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::note:
            return "note";
        case Severity::warning:
            return "warning";
        case Severity::error:
            break;
    }
    return "error";
}

void count(Severity severity, std::size_t& errors, std::size_t& warnings) {
    if (severity == Severity::error) ++errors;
    if (severity == Severity::warning) ++warnings;
}

}  // namespace check
