// parseRef on arbitrary text, against the rule written out plainly with the standard
// library: split at commas (std::getline), each element through std::stoi, an element
// without a number reported and skipped, one beyond the int range failing the cell.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "egomap/map/list_parsers.h"

using namespace egomap;

namespace {

struct Outcome {
    bool outOfRange = false;
    std::vector<int> ids;
    std::string messages;
};

Outcome plainRule(std::string text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    Outcome o;
    std::istringstream in(text);
    for (std::string element; std::getline(in, element, ',');) {
        try {
            o.ids.push_back(std::stoi(element));
        } catch (const std::invalid_argument&) {
            o.messages += "Invalid ref value: " + element + "\n";
        } catch (const std::out_of_range&) {
            o.outOfRange = true;
            o.ids.clear();
            return o;
        }
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Outcome got;
    {
        egomap::test::CaptureStream errors(std::cerr);
        try {
            got.ids = parseRef(text);
        } catch (const std::out_of_range& e) {
            if (std::string(e.what()) != "stoi") std::abort();
            got.outOfRange = true;
        }
        got.messages = errors.text();
    }
    const Outcome want = plainRule(text);
    if (got.outOfRange != want.outOfRange || got.ids != want.ids ||
        (!want.outOfRange && got.messages != want.messages)) {
        std::fprintf(stderr, "parseRef differs from the plain rule: out of range %d/%d, %zu/%zu ids\n",
                     got.outOfRange, want.outOfRange, got.ids.size(), want.ids.size());
        std::abort();
    }
    return 0;
}
