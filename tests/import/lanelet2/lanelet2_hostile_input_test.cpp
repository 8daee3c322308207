// Broken, hostile and odd Lanelet2 files: each is refused (status 2, one line naming the
// file, an existing map left byte for byte), imported with the bad element named, or
// imported as it is; an imported map is always well formed.
#include <gtest/gtest.h>

#include "import/hostile_case.h"
#include "import/lanelet2/osm_fixtures.h"

namespace egomap::test {
namespace {

// The good two-lane road (lanelets 10 and 11 on ways 1, 2, 3 of nodes 1000, 1001, 2000, ...)
// with more elements before the end of the document.
std::string roadWith(const std::string& more) {
    std::string text = twoLaneRoad(false);
    // The last closing tag is taken, so the new elements stand after all the road's own.
    // Everything before them is unchanged, and offsets found in the plain road still hold for the
    // result.
    return text.insert(text.rfind("</osm>"), more);
}

// The good road with one node's local_x replaced (node 1000 is the file's first node, 1001
// comes after a good one).
std::string nodeX(const std::string& value, const std::string& node = "1000") {
    std::string text = twoLaneRoad(false);
    // Finds the node's start tag, then the first v=" after it, so local_x has to be the first tag
    // written in the node.
    const std::size_t from = text.find("v=\"", text.find("<node id=\"" + node + "\""));
    // The 3 skips the characters v=" and the length runs up to the closing quote, so an empty
    // value leaves v="" in place.
    return text.replace(from + 3, text.find('"', from + 3) - from - 3, value);
}

// element is the beginning of a start tag, such as <relation id="11", and the attribute goes in
// right behind it: <relation id="11" action="delete". Only the first occurrence is changed. Text
// that does not contain element makes replace throw std::out_of_range.
std::string withAttribute(std::string text, const std::string& element, const std::string& attribute) {
    return text.replace(text.find(element), element.size(), element + " " + attribute);
}

// members is ready-made XML and goes in as it is, so a case can name missing elements, the element
// itself or another one that leads back to it.
std::string regulatoryElement(const std::string& id, const std::string& members) {
    return "<relation id=\"" + id + "\">" + members +
           "<tag k=\"type\" v=\"regulatory_element\"/><tag k=\"subtype\" v=\"traffic_light\"/></relation>\n";
}

// A lanelet in latitude and longitude whose first node lies at the given latitude.
std::string geoLaneletFrom(double latitude) {
    // Node 1 is an end of way 10, the right bound of the only lanelet. A latitude that cannot be
    // used therefore costs the node, then the way and the lanelet, and the cases built on this
    // expect 0 lanes.
    return OsmMap()
        .geoNode("1", latitude, 8)
        .geoNode("2", 49, 8.001)
        .geoNode("3", 49.0001, 8)
        .geoNode("4", 49.0001, 8.001)
        .way("10", {"1", "2"})
        .way("11", {"3", "4"})
        .lanelet("20", "11", "10")
        .text();
}

// Each row holds the test's name, the file's text, the outcome and a piece of the expected
// message, empty where none is looked for. Imported rows add the number of lanes: 2 for the
// untouched road, 3 where lanelet 12 is kept as well, 1 where a fault takes one of the road's own.
// IdsAtTheLimits also gives a line of the id map.
std::vector<HostileCase> cases() {
    const std::string good = twoLaneRoad(false);
    // The road without its XML declaration, so that a case can put its own declaration or document
    // type in front.
    const std::string body = good.substr(good.find("<osm"));
    // Entity a is ten characters and each later one is ten references to the one before it: b
    // expands to 100 characters, c to 1000, and k, the eleventh, to 10^11. The file itself stays
    // small, so it must be refused for the declarations and not after expanding them.
    std::string billion = "<?xml version=\"1.0\"?>\n<!DOCTYPE osm [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (char c = 'b'; c <= 'k'; ++c) {
        billion += std::string("<!ENTITY ") + c + " \"";
        // c - 1 is an int, and a string takes no int with +, so it is cast back to the letter
        // before c.
        for (int i = 0; i < 10; ++i) billion += std::string("&") + static_cast<char>(c - 1) + ";";
        billion += "\">\n";
    }
    // The offset of <osm is looked up in good but used on the longer text. That works because
    // roadWith inserts only near the end. The way's name tag refers to k, the largest entity.
    billion +=
        "]>\n" + roadWith("<way id=\"77\"><nd ref=\"1000\"/><nd ref=\"1001\"/><tag k=\"name\" v=\"&k;\"/></way>\n")
                     .substr(good.find("<osm"));
    // An entity whose value lies in another file, used as a node's id. The expected message is the
    // one for the declaration, the same as for the nested entities above.
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE osm [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n" +
        roadWith("<node id=\"&x;\" lat=\"0\" lon=\"0\"/>\n").substr(good.find("<osm"));
    std::string deep = "<x>", deepEnd = "</x>";
    // Twelve doublings of one tag give 2^12 = 4096. The comma keeps both strings in the loop body,
    // so there are as many closing tags as opening ones and the document stays well formed.
    for (int i = 0; i < 12; ++i) deep += deep, deepEnd += deepEnd;  // 4096 levels
    // Byte E9 is a letter in ISO-8859-1, but in UTF-8 it would open a three-byte sequence that the
    // following quote breaks. The file can be imported only if the declared encoding is followed.
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
        roadWith("<way id=\"78\"><nd ref=\"1000\"/><nd ref=\"1001\"/><tag k=\"name\" v=\"caf\xE9\"/></way>\n")
            .substr(good.find("<osm"));
    // A member that exists: way 2 belongs to the road. In the rows that use it, the second member
    // is the only one at fault.
    const std::string members = "<member type=\"way\" ref=\"2\" role=\"refers\"/>";
    // Cases that damage the road show how far a fault reaches: node 3001 deleted makes way 3
    // unusable, and the lanelet bounded by way 3 goes with it, leaving 1 lane. A faulty lanelet 12
    // is an addition, so both road lanelets stay. The Gzip row gives its length of 10 because the
    // bytes contain zeros, at which a plain C string would end.
    return {
        {"Empty", "", Outcome::refused, "the file is empty"},
        {"Gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "binary", Outcome::refused, "not"},
        {"CutBeforeRootEnd", good.substr(0, good.rfind("</osm>")), Outcome::refused, "line"},
        {"CutInsideAnElement", good.substr(0, good.size() / 2), Outcome::refused, "not well-formed XML"},
        {"WrongRoot", "<?xml version=\"1.0\"?><OpenDRIVE><header/></OpenDRIVE>", Outcome::refused,
         "the root element is <OpenDRIVE>"},
        {"NulByte", good.substr(0, 60) + std::string(1, '\0') + good.substr(60), Outcome::refused, "NUL"},
        {"TwoRootElements", good + "<osm version=\"0.6\"/>\n", Outcome::refused, "not well-formed XML at line"},
        // The bad way's message would come before the file is known to be cut: it must not.
        {"CutAfterABadWay",
         [] {
             // The id x is not a number, so this way would earn a skipped message in a complete
             // file.
             const std::string bad = roadWith("<way id=\"x\"><nd ref=\"1000\"/></way>\n");
             // Cutting at the last closing tag leaves the root element open, which shows only at
             // the very end of the text, after the bad way has been read.
             return bad.substr(0, bad.rfind("</osm>"));
         }(),
         Outcome::refused, "line"},

        {"LaneletWithoutLeftBound",
         roadWith("<relation id=\"12\"><member type=\"way\" ref=\"1\" role=\"right\"/><tag k=\"type\" "
                  "v=\"lanelet\"/></relation>\n"),
         Outcome::imported, "skipped lanelet 12: no left bound", 2},
        {"BoundWayMissing", roadWith(OsmMap().lanelet("12", "3", "99").body), Outcome::imported,
         "skipped lanelet 12: right bound way 99 is missing", 2},
        {"WayWithMissingNode", roadWith(OsmMap().way("4", {"1000", "777"}).lanelet("12", "4", "3").body),
         Outcome::imported, "skipped way 4: has a node that cannot be used: node 777 is missing", 2},
        {"DeletedWayOfALiveLanelet",
         roadWith(OsmMap().way("4", {"1000", "2000"}, {}, " action=\"delete\"").lanelet("12", "4", "3").body),
         Outcome::imported, "skipped lanelet 12: left bound way 4 is deleted", 2},
        {"DeletedLanelet", withAttribute(good, "<relation id=\"11\"", "action=\"delete\""), Outcome::imported, "", 1},
        {"DeletedNodeOfAWay", withAttribute(good, "<node id=\"3001\"", "action=\"delete\""), Outcome::imported,
         "skipped way 3: has a node that cannot be used: node 3001 is deleted", 1},
        {"WayOfOneNode", roadWith(OsmMap().way("4", {"1000"}).lanelet("12", "4", "3").body), Outcome::imported,
         "skipped way 4: has a single node", 2},
        {"DuplicateNodeWithOtherCoordinates", roadWith(OsmMap().node("1000", 5, 5).body), Outcome::imported,
         "node 1000: defined again with other coordinates; the first definition is kept", 2},
        {"RegulatoryElementWithMissingMember",
         roadWith(regulatoryElement("900", members + "<member type=\"way\" ref=\"999\" role=\"ref_line\"/>")),
         Outcome::imported, "regulatory element 900: member way 999 (ref_line) is missing, left out", 2},
        {"RegulatoryElementReferringToItself",
         roadWith(regulatoryElement("900", members + "<member type=\"relation\" ref=\"900\" role=\"refers\"/>")),
         Outcome::imported, "regulatory element 900: member relation 900 (refers) is the element itself, left out", 2},
        {"RegulatoryElementsInACycle",
         roadWith(regulatoryElement("900", "<member type=\"relation\" ref=\"901\" role=\"refers\"/>") +
                  regulatoryElement("901", "<member type=\"relation\" ref=\"900\" role=\"refers\"/>")),
         Outcome::imported, "which leads back to it (a cycle)", 2},
        {"LaneletNamingAMissingRegulatoryElement", roadWith(OsmMap().lanelet("12", "3", "2", {}, {"905"}).body),
         Outcome::imported, "lanelet 12: regulatory element relation 905 is missing, left out", 3},
        {"CoordinateNaN", nodeX("nan"), Outcome::imported,
         "skipped node 1000: local_x \"nan\" is not a usable coordinate", 1},
        {"CoordinateInfinite", nodeX("-inf"), Outcome::imported, "skipped node 1000: local_x \"-inf\"", 1},
        {"CoordinateOutOfRange", nodeX("1e400"), Outcome::imported, "skipped node 1000: local_x \"1e400\"", 1},
        {"CoordinateHexadecimal", nodeX("0x10"), Outcome::imported, "skipped node 1000: local_x \"0x10\"", 1},
        {"CoordinateEmpty", nodeX(""), Outcome::imported, "skipped node 1000: local_x \"\"", 1},
        // Nothing of the node before stands in for what a node lacks.
        {"CoordinateNaNAfterAGoodNode", nodeX("nan", "1001"), Outcome::imported,
         "skipped node 1001: local_x \"nan\" is not a usable coordinate", 1},
        {"NodeWithoutLocalCoordinates", roadWith("<node id=\"5000\" lat=\"0\" lon=\"0\"/>\n"), Outcome::imported,
         "skipped node 5000: no local_x/local_y, while other nodes of the map have them", 2},
        {"LatitudeOutOfRange", geoLaneletFrom(91), Outcome::imported,
         "skipped node 1: lat \"91\" is not a usable coordinate", 0},
        {"LatitudeJustBeyondThePole", geoLaneletFrom(90.3), Outcome::imported, "skipped node 1: lat \"90.29999", 0},
        {"IdNotANumber", roadWith("<node id=\"12x\" lat=\"0\" lon=\"0\"/>\n"), Outcome::imported,
         "skipped node 12x: the id is not a whole number within 64 bits", 2},
        {"IdBeyond64Bits", roadWith("<way id=\"18446744073709551616\"><nd ref=\"1000\"/><nd ref=\"1001\"/></way>\n"),
         Outcome::imported, "skipped way 18446744073709551616: the id is not a whole number within 64 bits", 2},

        {"ByteOrderMark", "\xEF\xBB\xBF" + good, Outcome::imported, "", 2},
        {"Utf16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body), Outcome::imported, "", 2},
        {"Utf16WithoutByteOrderMark", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body).substr(2),
         Outcome::imported, "", 2},
        {"Latin1", latin1, Outcome::imported, "", 2},
        {"DeepNesting", roadWith(deep + deepEnd), Outcome::imported, "", 2},
        {"LongAttribute",
         roadWith("<way id=\"79\"><nd ref=\"1000\"/><nd ref=\"1001\"/><tag k=\"note\" v=\"" + std::string(200000, 'x') +
                  "\"/></way>\n"),
         Outcome::imported, "", 2},
        {"IdsAtTheLimits",
         OsmMap()
             .node("-9223372036854775808", 0, 0)
             .node("18446744073709551615", 100, 0)
             .node("-1", 0, 3)
             .node("-2", 100, 3)
             .way("-9223372036854775808", {"-9223372036854775808", "18446744073709551615"})
             .way("18446744073709551615", {"-1", "-2"})
             .lanelet("18446744073709551615", "18446744073709551615", "-9223372036854775808")
             .lanelet("-9223372036854775808", "18446744073709551615", "-9223372036854775808")
             .text(),
         Outcome::imported, "", 2, "lane,100002,relation/-9223372036854775808\n"},
        {"NoLanelet", "<?xml version=\"1.0\"?><osm version=\"0.6\"/>", Outcome::imported, "", 0},
        {"BillionLaughs", billion, Outcome::refused, "declares an entity"},
        {"ExternalEntity", external, Outcome::refused, "declares an entity"},
        {"DocumentTypeWithoutEntities", "<?xml version=\"1.0\"?>\n<!DOCTYPE osm>\n" + body, Outcome::imported, "", 2},
    };
}

// Holds no state of its own; it only ties the tests to their HostileCase parameter.
class Lanelet2HostileInput : public ::testing::TestWithParam<HostileCase> {};

// Runs once per row of cases(). importHostileCase is given the whole row and the file name to use,
// and hands back the messages for the check that is added here.
TEST_P(Lanelet2HostileInput, IsRefusedOrImportedWellFormed) {
    const HostileCase& c = GetParam();
    const HostileImport imported = importHostileCase(c, "input.osm");
    // Refused files are exempt: only the messages of an import that went through must not contain
    // "root:".
    if (c.outcome == Outcome::imported) {
        EXPECT_EQ(imported.messages.find("root:"), std::string::npos);
    }
}

// The row's name becomes the test's name, so GoogleTest needs it to be unique and made of letters,
// digits and underscores only. A new row in cases() becomes a test without further changes.
INSTANTIATE_TEST_SUITE_P(Cases, Lanelet2HostileInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace egomap::test
