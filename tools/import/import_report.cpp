/*
 * Gathers the messages of an import and counts them by kind. Skipped elements, flawed elements and
 * notes go at once through line(), which writes to the stream or, without one, appends to kept_;
 * unsupported kinds are only tallied until writeSummary prints them. absorb merges a report that
 * kept its messages into another one.
 */
#include "import_report.h"

namespace egomap::import {

void ImportReport::skipped(const std::string& kind, const std::string& id, const std::string& what) {
    ++skipped_[kind];
    line("skipped " + kind + ' ' + id + ": " + what);
}

void ImportReport::flawed(const std::string& kind, const std::string& id, const std::string& what) {
    ++flawed_[kind];
    line(kind + ' ' + id + ": " + what);
}

void ImportReport::unsupported(const std::string& what, const std::string& first_holder) {
    auto [it, fresh] = unsupported_.try_emplace(what);
    if (fresh) {
        it->second.first_holder = first_holder;
        // The map is sorted by text, so this list is what preserves the order of first occurrence.
        unsupported_order_.push_back(what);
    }
    ++it->second.count;
}

void ImportReport::note(const std::string& text) { line(text); }

void ImportReport::line(const std::string& text) {
    if (out_) {
        *out_ << text << '\n';
    } else {
        kept_ += text;
        kept_ += '\n';
    }
}

void ImportReport::absorb(const ImportReport& kept) {
    if (out_)
        *out_ << kept.kept_;
    else
        kept_ += kept.kept_;
    for (const auto& [kind, n] : kept.skipped_) skipped_[kind] += n;
    for (const auto& [kind, n] : kept.flawed_) flawed_[kind] += n;
    for (const std::string& what : kept.unsupported_order_) {
        const Unsupported& u = kept.unsupported_.at(what);
        // A kind new to this report arrives with its count and holder; for a known one only the
        // count grows, so the order of absorbing decides which holder is named as first.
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
        line("not supported, left out: " + what + " (" + std::to_string(u.count) + (u.count == 1 ? " time" : " times") +
             ", first in " + u.first_holder + ")");
    }
    auto counts = [this](const char* title, const std::map<std::string, std::size_t>& by_kind) {
        // No line for an empty map; otherwise kinds follow in sorted order, as in "skipped: 2
        // roads, 1 sign".
        if (by_kind.empty()) return;
        std::string text = title;
        const char* sep = " ";
        for (const auto& [kind, n] : by_kind) {
            text += sep + std::to_string(n) + ' ' + kind + (n == 1 ? "" : "s");
            sep = ", ";
        }
        line(text);
    };
    counts("skipped:", skipped_);
    counts("imported with faults:", flawed_);
}

}  // namespace egomap::import
