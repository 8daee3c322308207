// Broken, hostile and odd OpenDRIVE files: each is refused (status 2, one line naming the
// file, an existing map left byte for byte), imported with the bad element named, or
// imported as it is; an imported map is always well formed.
#include <gtest/gtest.h>

#include "import/hostile_case.h"
#include "import/xodr_fixtures.h"

namespace egomap::test {
namespace {

// Builds a valid straight geometry 100 m long and overwrites the value of one attribute. The
// attribute has to be one of the five written in the string: s, x, y, hdg or length. It is found
// by its name followed by an equals sign and a quote, so the first such match is the one replaced.
std::string geometryWith(const std::string& attribute, const std::string& value) {
    std::string g = "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"100\"><line/></geometry>";
    const std::size_t at = g.find(attribute + "=\"");
    // The search for the closing quote starts past the opening one. For "x" that is three
    // characters after the name begins, on the value itself, so the replaced span x="0" is five
    // characters and becomes x="nan" for the value nan.
    const std::size_t end = g.find('"', at + attribute.size() + 2);
    return g.replace(at, end - at + 1, attribute + "=\"" + value + "\"");
}

std::string geometryWithout(const std::string& attribute) {
    std::string g = geometryWith(attribute, "");
    return g.erase(g.find(" " + attribute + "=\"\""), attribute.size() + 4);
}

// A good road "1" and a road "2" whose geometry has the given attribute value.
std::string badGeometry(const std::string& attribute, const std::string& value) {
    // Road 1 is there to show that a bad neighbour does not cost a good road: the cases built on
    // this expect two lanes, which can only be those of road 1, since road 2 is skipped.
    return xodrDocument(xodrStraightRoad("1") + xodrRoad("2", 100, geometryWith(attribute, value),
                                                         xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5))));
}

// Nests the element to the given depth by collecting opening and closing tags apart and joining
// them at the end, so a depth of 2 gives two opening tags followed by two closing ones. The loop
// keeps the helper itself free of recursion at the 20000 levels asked for below.
std::string deepUserData(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<userData>";
        close += "</userData>";
    }
    return open + close;
}

std::vector<HostileCase> cases() {
    const std::string good = xodrDocument(xodrStraightRoad());
    const std::string lanes2 = xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5));
    std::string billion = "<?xml version=\"1.0\"?>\n<!DOCTYPE OpenDRIVE [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (char c = 'b'; c <= 'k'; ++c)
        billion += std::string("<!ENTITY ") + c + " \"" + [&] {
            std::string r;
            for (int i = 0; i < 10; ++i) r += std::string("&") + char(c - 1) + ";";
            return r;
        }() + "\">\n";
    billion += "]>\n<OpenDRIVE><header/>" + xodrRoad("&k;", 100, xodrLine(0, 0, 0, 0, 100), lanes2) + "</OpenDRIVE>\n";
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE OpenDRIVE [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
        "<OpenDRIVE><header/>" +
        xodrRoad("&x;", 100, xodrLine(0, 0, 0, 0, 100), lanes2) + "</OpenDRIVE>\n";
    return {
        {"Empty", "", Outcome::refused, "the file is empty"},
        {"Gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "binary", Outcome::refused, "not"},
        {"CutBeforeRootEnd", good.substr(0, good.rfind("</OpenDRIVE>")), Outcome::refused, "line"},
        {"CutInsideAnElement", good.substr(0, good.size() / 2), Outcome::refused, "not well-formed XML"},
        {"WrongRoot", "<?xml version=\"1.0\"?><osm version=\"0.6\"><node id=\"1\" lat=\"0\" lon=\"0\"/></osm>",
         Outcome::refused, "the root element is <osm>"},
        {"NulByte", good.substr(0, 60) + std::string(1, '\0') + good.substr(60), Outcome::refused, "NUL"},
        // The bad road's message would come before the file is known to be cut: it must not.
        {"CutAfterABadRoad",
         [] {
             const std::string bad = badGeometry("x", "nan");
             return bad.substr(0, bad.rfind("</OpenDRIVE>"));
         }(),
         Outcome::refused, "line"},

        {"NaN", badGeometry("x", "nan"), Outcome::imported,
         "skipped road 2: <geometry> x=\"nan\" is not a finite number", 2},
        {"Infinity", badGeometry("y", "-inf"), Outcome::imported, "skipped road 2: <geometry> y=\"-inf\"", 2},
        {"OutOfRange", badGeometry("hdg", "1e400"), Outcome::imported, "skipped road 2: <geometry> hdg=\"1e400\"", 2},
        {"Hexadecimal", badGeometry("x", "0x10"), Outcome::imported, "skipped road 2: <geometry> x=\"0x10\"", 2},
        {"EmptyNumber", badGeometry("s", ""), Outcome::imported, "skipped road 2: <geometry> s=\"\"", 2},
        {"HeadingMissing",
         xodrDocument(xodrStraightRoad("1") +
                      xodrRoad("2", 100, geometryWithout("hdg"), xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)))),
         Outcome::imported, "skipped road 2: <geometry> has no hdg", 2},
        {"NegativeLength", badGeometry("length", "-5"), Outcome::imported,
         "skipped road 2: geometry 0 has a negative length", 2},
        {"UnknownGeometry",
         xodrDocument(xodrRoad(
             "7", 10, "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"10\"><bezier/></geometry>", lanes2)),
         Outcome::imported, "skipped road 7: geometry 0 is of the unknown kind <bezier>", 0},
        {"ZeroLengthRoad", xodrDocument(xodrRoad("z", 0, xodrLine(0, 0, 0, 0, 10), lanes2)), Outcome::imported,
         "skipped road z: its length is not positive", 0},
        {"GeometriesOutOfOrder",
         xodrDocument(xodrRoad("o", 100, xodrLine(50, 50, 0, 0, 50) + xodrLine(0, 0, 0, 0, 50), lanes2)),
         Outcome::imported, "skipped road o: geometry 1 starts before the one ahead of it", 0},
        {"GeometriesOverlapping",
         xodrDocument(xodrRoad("v", 100, xodrLine(0, 0, 0, 0, 60) + xodrLine(50, 50, 0, 0, 50), lanes2)),
         Outcome::imported, "road v: geometry 1 overlaps the one ahead of it", 2},
        {"RoadTooLong", xodrDocument(xodrRoad("long", 2e6, xodrLine(0, 0, 0, 0, 2e6), lanes2)), Outcome::imported,
         "skipped road long: it is longer than 10^6 m", 0},
        {"WidthNaN",
         xodrDocument(xodrRoad("w", 100, xodrLine(0, 0, 0, 0, 100),
                               "<laneSection s=\"0\"><right><lane id=\"-1\" type=\"driving\"><width sOffset=\"0\" "
                               "a=\"NaN\" b=\"0\" c=\"0\" d=\"0\"/></lane></right></laneSection>")),
         Outcome::imported, "skipped road w: <width> a=\"NaN\"", 0},
        {"WidthNegative",
         xodrDocument(xodrRoad("n", 100, xodrLine(0, 0, 0, 0, 100), xodrSection(xodrLane(1, 3.5), xodrLane(-1, -2)))),
         Outcome::imported, "skipped lane n/0/-1: its width is negative", 1},
        {"ManyVeryLongRoads",
         [] {
             std::string roads;
             for (int i = 0; i < 200; ++i)
                 roads += xodrRoad(std::to_string(i), 9e5, xodrLine(0, i * 10.0, 0, 0, 9e5),
                                   xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)));
             return xodrDocument(roads);
         }(),
         Outcome::imported, "the import's budget of vertices for a file of this size is spent"},
        {"ManyJunctionsOnOneLongRoad",
         [] {
             std::string body =
                 xodrRoad("R", 9e5, xodrLine(0, 0, 0, 0, 9e5), xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)));
             for (int j = 0; j < 2000; ++j)
                 body += "<junction id=\"" + std::to_string(j) +
                         "\"><connection id=\"0\" incomingRoad=\"R\" connectingRoad=\"R\"/></junction>\n";
             return xodrDocument(body);
         }(),
         Outcome::imported, "", 2},
        {"JunctionBoundaryAlongALongRoadManyTimes",
         [] {
             std::string segments;
             for (int i = 0; i < 300; ++i)
                 segments += "<segment type=\"lane\" roadId=\"R\" boundaryLane=\"-1\" sStart=\"0\" sEnd=\"900000\"/>";
             return xodrDocument(
                 xodrRoad("R", 9e5, xodrLine(0, 0, 0, 0, 9e5), xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5))) +
                 "<junction id=\"j\"><boundary>" + segments + "</boundary></junction>\n");
         }(),
         Outcome::imported, "junction j: its boundary along road R cannot be sampled", 2},
        {"ManyLanesOnASide",
         [] {
             std::string lanes;
             for (int i = 1; i <= 101; ++i) lanes += xodrLane(-i, 3);
             return xodrDocument(xodrStraightRoad("1") +
                                 xodrRoad("2", 100, xodrLine(0, 0, 0, 0, 100), xodrSection("", lanes)));
         }(),
         Outcome::imported, "skipped road 2: lane section 0 has more than 100 lanes on a side", 2},
        {"DuplicateRoadIds", xodrDocument(xodrStraightRoad("d") + xodrStraightRoad("d")), Outcome::imported,
         "skipped road d: a road of the same id comes before it", 2},
        {"JunctionNamesMissingRoad",
         xodrDocument(xodrStraightRoad("1") +
                      "<junction id=\"5\"><connection id=\"0\" incomingRoad=\"1\" connectingRoad=\"99\"/></junction>"),
         Outcome::imported, "junction 5: names road 99, which was not imported", 2},
        {"WidthRecordsOutOfOrder",
         xodrDocument(xodrStraightRoad("1") +
                      xodrRoad("2", 100, xodrLine(0, 0, 0, 0, 100),
                               xodrSection("",
                                           "<lane id=\"-1\" type=\"driving\">"
                                           "<width sOffset=\"50\" a=\"3\" b=\"0\" c=\"0\" d=\"0\"/>"
                                           "<width sOffset=\"0\" a=\"4\" b=\"0\" c=\"0\" d=\"0\"/></lane>"))),
         Outcome::imported, "skipped road 2: lane -1 has width or border records out of order", 2},
        {"SignalBeyondRoad",
         xodrDocument(xodrStraightRoad(
             "1", "<signals><signal id=\"s1\" s=\"250\" t=\"-3\" dynamic=\"no\" type=\"206\"/></signals>")),
         Outcome::imported, "skipped signal 1/s1: s 250.000000 lies beyond its road's length", 2},

        {"ByteOrderMark", "\xEF\xBB\xBF" + good, Outcome::imported, "", 2},
        {"Utf16", utf16le(good), Outcome::imported, "", 2},
        {"Utf16WithoutByteOrderMark", utf16le(good).substr(2), Outcome::imported, "", 2},
        {"Latin1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<OpenDRIVE><header/>" +
             xodrRoad("caf\xE9", 100, xodrLine(0, 0, 0, 0, 100), lanes2) + "</OpenDRIVE>",
         Outcome::imported, "", 2},
        {"DeepUserData", xodrDocument(deepUserData(20000) + xodrStraightRoad()), Outcome::imported, "", 2},
        {"LongAttribute",
         xodrDocument(
             xodrRoad("1", 100, xodrLine(0, 0, 0, 0, 100), lanes2, "", "name=\"" + std::string(1 << 20, 'n') + "\"")),
         Outcome::imported, "", 2},
        {"IdsAtTheLimits",
         xodrDocument(xodrStraightRoad("18446744073709551615") + xodrStraightRoad("-9223372036854775808")),
         Outcome::imported, "", 4},
        {"NoRoad", xodrDocument(""), Outcome::imported, "", 0},
        {"LaneIdFarBeyondTheIntegers",
         xodrDocument(xodrStraightRoad("1") + xodrRoad("2", 100, xodrLine(0, 0, 0, 0, 100),
                                                       xodrSection("", "<lane id=\"-8.9e94\" type=\"driving\"/>"))),
         Outcome::imported, "skipped road 2: <lane> id=\"-8.9e94\" is not a whole number", 2},
        {"LaneZeroOnASide",
         xodrDocument(xodrRoad("1", 100, xodrLine(0, 0, 0, 0, 100), xodrSection("", xodrLane(0, 3) + xodrLane(-1, 3)))),
         Outcome::imported, "lane 0 stands on the wrong side of the centre", 1},
        {"BillionLaughs", billion, Outcome::refused, "declares an entity"},
        {"ExternalEntity", external, Outcome::refused, "declares an entity"},
    };
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedOrImportedWellFormed) {
    const HostileCase& c = GetParam();
    const std::string ids = importHostileCase(c, "input.xodr").ids;
    if (c.name == "IdsAtTheLimits") {
        EXPECT_NE(ids.find("link,100001,18446744073709551615/+\n"), std::string::npos) << ids;
        EXPECT_NE(ids.find("link,100003,-9223372036854775808/+\n"), std::string::npos) << ids;
    }
    if (c.name == "Latin1") {
        EXPECT_NE(ids.find("link,100001,caf\xC3\xA9/+\n"), std::string::npos) << ids;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace egomap::test
