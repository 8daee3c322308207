#include "import_report.h"

namespace egomap::import {

void ImportReport::skipped(const std::string& kind, const std::string& id, const std::string& what) {
    ++skipped_[kind];
    out_ << "skipped " << kind << ' ' << id << ": " << what << '\n';
}

void ImportReport::flawed(const std::string& kind, const std::string& id, const std::string& what) {
    ++flawed_[kind];
    out_ << kind << ' ' << id << ": " << what << '\n';
}

void ImportReport::unsupported(const std::string& what, const std::string& first_holder) {
    auto [it, fresh] = unsupported_.try_emplace(what);
    if (fresh) {
        it->second.first_holder = first_holder;
        unsupported_order_.push_back(what);
    }
    ++it->second.count;
}

void ImportReport::note(const std::string& text) { out_ << text << '\n'; }

void ImportReport::writeSummary() const {
    for (const std::string& what : unsupported_order_) {
        const Unsupported& u = unsupported_.at(what);
        out_ << "not supported, left out: " << what << " (" << u.count << (u.count == 1 ? " time" : " times")
             << ", first in " << u.first_holder << ")\n";
    }
    auto counts = [this](const char* title, const std::map<std::string, std::size_t>& by_kind) {
        if (by_kind.empty()) return;
        out_ << title;
        const char* sep = " ";
        for (const auto& [kind, n] : by_kind) {
            out_ << sep << n << ' ' << kind << (n == 1 ? "" : "s");
            sep = ", ";
        }
        out_ << '\n';
    };
    counts("skipped:", skipped_);
    counts("imported with faults:", flawed_);
}

}  // namespace egomap::import
