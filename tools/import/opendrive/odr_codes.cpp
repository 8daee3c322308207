/*
 * Turns the free text of OpenDRIVE types and names, and a lane's change of heading, into the small
 * whole numbers of the importer's tables; an unknown type gives 0. Words are looked for in text
 * folded to lower case. The predicates on objects overlap, so their order and exclusions matter: a
 * stop stencil must not count as a stop line, and an arrow is read either from the letters ending
 * its name or from words in it.
 */
#include "opendrive/odr_codes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace egomap::import::odr {

namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char of UTF-8 text can hold,
    // hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Folds the text but not the word: a word with a capital would never be found.
bool contains(const std::string& text, const char* word) { return lower(text).find(word) != std::string::npos; }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

const std::vector<std::string>& defaultLaneTypes() {
    static const std::vector<std::string> types = {"driving", "entry",          "exit",         "onRamp",
                                                   "offRamp", "connectingRamp", "bidirectional"};
    return types;
}

int laneTypeCode(const std::string& type) {
    static const std::map<std::string, int> codes = {
        {"driving", 1},        {"entry", 2},         {"exit", 2},     {"onramp", 2},  {"offramp", 2},
        {"connectingramp", 2}, {"bidirectional", 3}, {"shoulder", 4}, {"border", 4},  {"stop", 4},
        {"parking", 5},        {"biking", 6},        {"sidewalk", 7}, {"walking", 7}, {"bus", 8},
        {"taxi", 8},           {"hov", 8},           {"tram", 8},     {"rail", 8}};
    const auto it = codes.find(lower(type));
    return it == codes.end() ? 0 : it->second;
}

int roadClassCode(const std::string& type) {
    static const std::map<std::string, int> codes = {{"motorway", 1}, {"rural", 2},      {"town", 3},
                                                     {"lowspeed", 4}, {"pedestrian", 5}, {"bicycle", 6}};
    const auto it = codes.find(lower(type));
    return it == codes.end() ? 0 : it->second;
}

int turnCode(double heading_change) {
    // The sign matters between the two limits alone: -1.6 rad is about 92 degrees to the right and
    // gives 2, while 0.5 rad (29 degrees) gives 0 either way.
    const double degrees = std::fabs(heading_change) * 180 / kPi;
    if (degrees < 30) return 0;
    if (degrees > 150) return 3;
    return heading_change > 0 ? 1 : 2;
}

int trafficLightType(const Signal& signal) {
    // German catalogue: 1000002 pedestrians, 1000007 and 1000013 bicycles; other 1000xxx
    // lights are for vehicles. Names say it for the others.
    if (signal.type == "1000002" || contains(signal.name, "pedestrian")) return 2;
    // The special lights have to be tested before the general rule below: 1000007 also has seven
    // characters starting with 1000 and would come out as a vehicle light.
    if (signal.type == "1000007" || signal.type == "1000013" || contains(signal.name, "bicycle") ||
        contains(signal.name, "bike"))
        return 3;
    if (signal.type.size() == 7 && signal.type.compare(0, 4, "1000") == 0) return 1;
    if (contains(signal.type, "trafficlight") || contains(signal.name, "light") || contains(signal.name, "signal"))
        return 1;
    return 0;
}

int signCode(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // The whole text must be used up: "274" gives 274, but "274-1" stops at the dash and gives 0,
    // as do empty text and a number too large for int.
    const auto res = std::from_chars(first, last, value);
    return res.ec == std::errc() && res.ptr == last ? value : 0;
}

bool isRoadMark(const Object& object) { return lower(object.type) == "roadmark"; }

bool isStopStencil(const Object& object) { return lower(object.name).rfind("stencil_stop", 0) == 0; }

bool isStopLineMark(const Object& object) {
    for (const std::string* text : {&object.name, &object.type}) {
        const std::string word = lower(*text);
        if (word == "stopline" || word == "stop_line" || word == "stop line") return true;
    }
    // A stencil's name contains "stop" too, so without this test "Stencil_STOP" of type roadMark
    // would become a stop line.
    if (!isRoadMark(object) || isStopStencil(object)) return false;
    const std::string words = lower(object.name + " " + object.subtype);
    return words.find("stop") != std::string::npos;
}

namespace {
std::vector<int> arrowWords(const std::string& words);
bool isStencilArrow(const Object& object) { return lower(object.name).rfind("stencil_arrow", 0) == 0; }
}  // namespace

bool isArrowMark(const Object& object) {
    return isStencilArrow(object) || (isRoadMark(object) && contains(object.name + " " + object.subtype, "arrow"));
}

int speedLimitOf(const Object& object) {
    const std::string name = lower(object.name);
    const bool speed = name.rfind("speed_", 0) == 0 || name.find("speedlimit") != std::string::npos ||
                       name.find("assembly") != std::string::npos;
    if (!speed) return 0;
    // The last run of digits.
    const std::size_t last = name.find_last_of("0123456789");
    if (last == std::string::npos) return 0;
    // Walks back from the last digit: in "speed_30" from index 7 to 6, where the underscore stops
    // it, giving 30.
    std::size_t first = last;
    while (first > 0 && std::isdigit(static_cast<unsigned char>(name[first - 1]))) --first;
    // Seven digits or more are no speed, and a long run would make std::stoi throw.
    if (last - first >= 6) return 0;
    return std::stoi(name.substr(first, last - first + 1));
}

std::vector<int> arrowDirections(const Object& object) {
    if (isStencilArrow(object)) {
        // The letters after the last digit: "Stencil_ArrowType4LR".
        const std::string name = lower(object.name);
        const std::size_t digit = name.find_last_of("0123456789");
        // 13 is the length of "stencil_arrow", the prefix already checked.
        const std::string tail = digit == std::string::npos ? name.substr(13) : name.substr(digit + 1);
        std::vector<int> codes;
        // A longer tail is a word, not letters: "left" read letter by letter would give left and,
        // from its f, straight.
        if (tail.size() > 3) return arrowWords(name);
        for (const char c : tail) {
            const int code = c == 'l' ? 1 : c == 'r' ? 2 : c == 's' || c == 'f' ? 0 : c == 'u' ? 3 : -1;
            if (code >= 0 && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
        if (codes.empty()) codes.push_back(0);
        return codes;
    }
    return arrowWords(lower(object.name + " " + object.subtype));
}

namespace {
// Gives the codes in the order the words stand in the text: "right_straight" finds straight at 6
// and right at 0, and sorting by position gives 2, 0. The list is empty when no direction is
// named.
std::vector<int> arrowWords(const std::string& words) {
    std::vector<std::pair<std::size_t, int>> found;
    for (auto [word, code] : {std::pair{"straight", 0}, std::pair{"left", 1}, std::pair{"right", 2},
                              std::pair{"uturn", 3}, std::pair{"u-turn", 3}}) {
        const std::size_t at = words.find(word);
        if (at != std::string::npos) found.emplace_back(at, code);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> codes;
    for (const auto& f : found)
        if (std::find(codes.begin(), codes.end(), f.second) == codes.end()) codes.push_back(f.second);
    return codes;
}
}  // namespace

bool isCrosswalk(const Object& object) { return lower(object.type) == "crosswalk"; }

}  // namespace egomap::import::odr
