/*
 * Turns what an import skips, repairs or cannot take into messages and tallies. Each message
 * passes through one add overload, which writes its text to the stream or, without a stream, keeps
 * it whole. Unsupported kinds produce no line when they occur, only a count, until writeSummary
 * reports them; a stage's kept report therefore has to be absorbed before that call to appear in
 * the totals.
 */
#include "import_report.h"

#include <utility>

namespace egomap::import {

void ImportReport::skipped(const std::string& kind, const std::string& id, const std::string& what) {
    ++skipped_[kind];
    add(report_code::kSkipped, Severity::warning, "skipped " + kind + ' ' + id + ": " + what);
}

void ImportReport::flawed(const std::string& kind, const std::string& id, const std::string& what) {
    ++flawed_[kind];
    add(report_code::kFlawed, Severity::warning, kind + ' ' + id + ": " + what);
}

// Only the first occurrence sets the holder and the place in unsupported_order_, which is needed
// because the map itself sorts by text.
void ImportReport::unsupported(const std::string& what, const std::string& first_holder) {
    auto [it, fresh] = unsupported_.try_emplace(what);
    if (fresh) {
        it->second.first_holder = first_holder;
        unsupported_order_.push_back(what);
    }
    ++it->second.count;
}

void ImportReport::note(const std::string& text) { add(report_code::kNote, Severity::note, text); }

void ImportReport::add(const char* code, Severity severity, std::string text) {
    add(Message{code, severity, std::move(text), {}, 0});
}

void ImportReport::add(const Message& message) {
    if (out_) {
        *out_ << message.text << '\n';
    } else {
        kept_.push_back(message);
    }
}

// Counts are added directly, since going through skipped or flawed would emit the replayed lines a
// second time.
void ImportReport::absorb(const ImportReport& kept) {
    for (const Message& message : kept.kept_) add(message);
    for (const auto& [kind, n] : kept.skipped_) skipped_[kind] += n;
    for (const auto& [kind, n] : kept.flawed_) flawed_[kind] += n;
    for (const std::string& what : kept.unsupported_order_) {
        const Unsupported& u = kept.unsupported_.at(what);
        // A fresh entry copies count and holder together. Otherwise this report's earlier holder
        // stands and counts add up: 2 here and 3 absorbed give 5.
        auto [it, fresh] = unsupported_.try_emplace(what, u);
        if (fresh)
            unsupported_order_.push_back(what);
        else
            it->second.count += u.count;
    }
}

void ImportReport::writeSummary() {
    for (const std::string& what : unsupported_order_) {
        const Unsupported& u = unsupported_.at(what);
        add(report_code::kUnsupported, Severity::warning,
            "not supported, left out: " + what + " (" + std::to_string(u.count) + (u.count == 1 ? " time" : " times") +
                ", first in " + u.first_holder + ")");
    }
    auto counts = [this](const char* title, const std::map<std::string, std::size_t>& by_kind) {
        if (by_kind.empty()) return;
        std::string text = title;
        const char* sep = " ";
        for (const auto& [kind, n] : by_kind) {
            // Kinds come in the map's alphabetical order, so 2 roads and 1 signal read "skipped: 2
            // roads, 1 signal".
            text += sep + std::to_string(n) + ' ' + kind + (n == 1 ? "" : "s");
            sep = ", ";
        }
        add(report_code::kCounts, Severity::note, text);
    };
    counts("skipped:", skipped_);
    counts("imported with faults:", flawed_);
}

}  // namespace egomap::import
