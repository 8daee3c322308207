// The eight map table readers: records, row checks and the exact messages they write.
#include "egomap/map/table_readers.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iostream>

#include "map/table_reading.h"
#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;
using test::TempDir;

namespace {

using Xyz = std::vector<std::array<double, 3>>;

// Turns points into plain arrays so that a whole list can be compared and printed by one
// EXPECT_EQ. The heading goes along as the third number, so a reader that set it to something
// other than 0 would fail the comparisons too.
Xyz xyz(const std::vector<Point>& points) {
    Xyz out;
    for (const Point& p : points) out.push_back({p.x, p.y, p.heading});
    return out;
}

// Calls a reader on a file holding text and keeps what it wrote to standard error.
template <class Record>
struct Read {
    std::vector<Record> records;
    std::string err;
};

// The reader comes as a plain function pointer, from which Record is deduced, so each call names
// just the reader and the text. The file lives in a directory of this call and the records are
// returned by value, so nothing in the result depends on the file afterwards.
template <class Record>
Read<Record> readText(std::vector<Record> (*reader)(const std::string&, MessageSink&), const std::string& text) {
    TempDir dir;
    const std::string path = dir.write("table.csv", text);
    // The capture has to stand before the reader runs and the text has to be taken while it is
    // still in scope; otherwise the messages would go to the real standard error and err would
    // stay empty.
    CaptureStream err(std::cerr);
    Read<Record> r;
    r.records = reader(path, standardErrorSink());
    r.err = err.text();
    return r;
}

// Ends with its line feed, so a test makes a table by appending a row. A row needs nine cells in
// this order, the last of them the coordinates.
const char* kLaneHeader =
    "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n";

}  // namespace

// The three table-level messages, for every reader: its own table word and first column.
TEST(TableReaders, UnusableFilesGiveTheTablesOwnMessageAndNoRecords) {
    struct Reader {
        std::function<std::size_t(const std::string&)> read;
        const char* word;
        const char* firstColumn;
    };
    // The readers return vectors of different record types, so they can't share one function type.
    // This wrapper keeps the size alone, which gives all eight the signature of Reader::read.
    auto count = [](auto reader) {
        return [reader](const std::string& path) { return reader(path, standardErrorSink()).size(); };
    };
    const Reader readers[] = {
        {count(readIntersectionsFromCSV), "路口", "inter_id"},
        {count(readCrosswalksFromCSV), "人行横道", "cross_id"},
        {count(readTrafficlightsFromCSV), "交通信号灯", "trafficlight_id"},
        {count(readRoadsFromCSV), "道路", "link_id"},
        {count(readLanesFromCSV), "车道", "lane_id"},
        {count(readSignalsFromCSV), "交通标牌", "sign_id"},
        {count(readStopLinesFromCSV), "停止线", "stopline_id"},
        {count(readArrowsFromCSV), "箭头", "arrow_id"},
    };
    for (const Reader& reader : readers) {
        TempDir dir;
        const std::string word = reader.word;
        struct Case {
            std::string path;
            std::string err;
        };
        // Each case stops at a different point: the file can't be opened, it has no first line, or
        // the first line lacks the wanted column. A blank first line counts as a header without
        // names, not as an empty file, so it gives the missing column message. The rows "1,2"
        // below the last two headers must yield neither records nor messages.
        const Case cases[] = {
            {dir.file("missing/table.csv"), "无法打开" + word + "信息csv文件: " + dir.file("missing/table.csv") + "\n"},
            {dir.write("empty.csv", ""), word + "信息csv文件为空或无法读取表头。\n"},
            {dir.write("blank-header.csv", "\n1,2\n"),
             word + "信息csv文件中未找到列名为 " + reader.firstColumn + " 的列。\n"},
            {dir.write("other.csv", "id,coords\n1,2\n"),
             word + "信息csv文件中未找到列名为 " + reader.firstColumn + " 的列。\n"},
        };
        for (const Case& c : cases) {
            // A fresh capture for each case keeps the text of one case out of the next comparison.
            CaptureStream err(std::cerr);
            EXPECT_EQ(reader.read(c.path), 0u) << c.path;
            EXPECT_EQ(err.text(), c.err) << c.path;
        }
    }
}

// Every field comes from the column of its name, whatever the header's order.
TEST(TableReaders, EachReaderFillsEveryFieldFromItsColumn) {
    // The points expected of every table below. The cells give two numbers per point, so the
    // heading must come out as 0.
    const Xyz p12 = {{1, 2, 0}, {3, 4, 0}};
    {
        // The columns stand in reverse order and the values differ from field to field, so a
        // reader that went by position or swapped two columns would put a wrong number somewhere.
        auto r = readText(readIntersectionsFromCSV,
                          "inter_coords,inter_in_shape,inter_ref_link,inter_type,inter_id\n"
                          "\"[[1,2],[3,4]]\",3,\"[7,8]\",2,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const InterInfo& i = r.records[0];
        EXPECT_EQ(std::make_tuple(i.inter_id, i.inter_type, i.inter_in_shape), std::make_tuple(1, 2, 3));
        EXPECT_EQ(i.inter_ref_link, (std::vector<int>{7, 8}));
        EXPECT_EQ(xyz(i.inter_coords), p12);
    }
    {
        auto r = readText(readCrosswalksFromCSV, "cross_coords,cross_id\n\"[[1,2],[3,4]]\",9\n");
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(r.records[0].cross_id, 9);
        EXPECT_EQ(xyz(r.records[0].cross_coords), p12);
    }
    {
        // The link reference is a single number here, while the lane reference and the heads are
        // bracketed lists. A list of several elements must be quoted, because its commas would
        // otherwise split the cell.
        auto r = readText(readTrafficlightsFromCSV,
                          "trafficlight_coords,trafficlight_head,trafficlight_type,trafficlight_ref_lane,"
                          "trafficlight_ref_link,trafficlight_id\n"
                          "\"[[1,2],[3,4]]\",\"[5,6]\",4,\"[3]\",2,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const TrafficlightInfo& t = r.records[0];
        EXPECT_EQ(std::make_tuple(t.trafficlight_id, t.trafficlight_ref_link, t.trafficlight_type),
                  std::make_tuple(1, 2, 4));
        EXPECT_EQ(t.trafficlight_ref_lane, std::vector<int>{3});
        EXPECT_EQ(t.trafficlight_head, (std::vector<int>{5, 6}));
        EXPECT_EQ(xyz(t.trafficlight_coords), p12);
    }
    {
        // The speeds are written as decimals and stored as integers cut toward zero: 5.9 becomes 5
        // and -4.9 becomes -4, not -5. The row is accepted although its maximum lies below its
        // minimum, so the reader doesn't compare the two.
        auto r = readText(readRoadsFromCSV,
                          "link_coords,link_lanenum,link_direction,link_speed_min,link_speed_max,link_type,link_fc,"
                          "link_id\n"
                          "\"[[1,2],[3,4]]\",7,6,5.9,-4.9,3,2,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const RoadInfo& l = r.records[0];
        EXPECT_EQ(std::make_tuple(l.link_id, l.link_fc, l.link_type, l.link_speed_max, l.link_speed_min,
                                  l.link_direction, l.link_lanenum),
                  std::make_tuple(1, 2, 3, -4, 5, 6, 7));
        EXPECT_EQ(xyz(l.link_coords), p12);
    }
    {
        // Length and width are the decimal fields of a lane. 2.5 and 4.25 have exact binary forms,
        // so the tuple can be compared with plain equality.
        auto r = readText(readLanesFromCSV,
                          "lane_coords,lane_speed_min,lane_speed_max,lane_ref_link,lane_turn,lane_width,lane_type,"
                          "lane_length,lane_id\n"
                          "\"[[1,2],[3,4]]\",8,7,6,5,4.25,3,2.5,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const LaneInfo& l = r.records[0];
        EXPECT_EQ(std::make_tuple(l.lane_id, l.lane_length, l.lane_type, l.lane_width, l.lane_turn, l.lane_ref_link,
                                  l.lane_speed_max, l.lane_speed_min),
                  std::make_tuple(1, 2.5, 3, 4.25, 5, 6, 7, 8));
        EXPECT_EQ(xyz(l.lane_coords), p12);
    }
    {
        auto r = readText(readSignalsFromCSV,
                          "sign_coords,sign_ref_link,sign_type1,sign_type,sign_id\n\"[[1,2],[3,4]]\",4,3,2,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const SignalInfo& s = r.records[0];
        EXPECT_EQ(std::make_tuple(s.sign_id, s.sign_type, s.sign_type1, s.sign_ref_link), std::make_tuple(1, 2, 3, 4));
        EXPECT_EQ(xyz(s.sign_coords), p12);
    }
    {
        auto r = readText(readStopLinesFromCSV,
                          "stopline_coords,stopline_type,stopline_color,stopline_ref_lane,stopline_ref_link,"
                          "stopline_id\n"
                          "\"[[1,2],[3,4]]\",5,4,\"[3,9]\",2,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const StoplineInfo& s = r.records[0];
        EXPECT_EQ(std::make_tuple(s.stopline_id, s.stopline_ref_link, s.stopline_color, s.stopline_type),
                  std::make_tuple(1, 2, 4, 5));
        EXPECT_EQ(s.stopline_ref_lane, (std::vector<int>{3, 9}));
        EXPECT_EQ(xyz(s.stopline_coords), p12);
    }
    {
        // The lane reference of an arrow is one number, unlike that of traffic lights and stop
        // lines, and its direction is a list.
        auto r = readText(readArrowsFromCSV,
                          "arrow_coords,arrow_direction,arrow_ref_lane,arrow_id\n\"[[1,2],[3,4]]\",\"[3,4]\",2,1\n");
        ASSERT_EQ(r.records.size(), 1u);
        const ArrowInfo& a = r.records[0];
        EXPECT_EQ(std::make_tuple(a.arrow_id, a.arrow_ref_lane), std::make_tuple(1, 2));
        EXPECT_EQ(a.arrow_direction, (std::vector<int>{3, 4}));
        EXPECT_EQ(xyz(a.arrow_coords), p12);
    }
}

// Quotes and spaces are removed wherever they stand in a name, so "cross _coords" matches
// cross_coords. Tabs, carriage returns, a byte-order mark and a different letter case are not
// forgiven, and the column then counts as missing.
TEST(TableReaders, HeaderNamesAreCleanedOfQuotesAndBlanksAndMatchedExactly) {
    struct Case {
        const char* text;
        std::size_t records;
        const char* err;
    };
    // The last case has its carriage return on "note", a column the reader doesn't use, so the
    // table is still read. Its first row has two cells under three names and is kept, because both
    // needed columns are there; the row "2" lacks the second column and is skipped, its message
    // carrying the carriage return along.
    const Case cases[] = {
        {"\" cross_id \",\"cross _coords\"\n1,\"[[1,2]]\"\n", 1, ""},
        {"extra,cross_coords,more,cross_id,\n\"x,y\",\"[[1,2]]\",z,1\n", 1, ""},
        {"cross_id,Cross_coords\n1,\"[[1,2]]\"\n", 0, "人行横道信息csv文件中未找到列名为 cross_coords 的列。\n"},
        {"cross_id,cross_coords\t\n1,\"[[1,2]]\"\n", 0, "人行横道信息csv文件中未找到列名为 cross_coords 的列。\n"},
        // A carriage return stays on the last name; a byte-order mark on the first.
        {"cross_id,cross_coords\r\n1,\"[[1,2]]\"\r\n", 0, "人行横道信息csv文件中未找到列名为 cross_coords 的列。\n"},
        {"\xEF\xBB\xBF"
         "cross_id,cross_coords\n1,\"[[1,2]]\"\n",
         0, "人行横道信息csv文件中未找到列名为 cross_id 的列。\n"},
        {"cross_coords,cross_id,note\r\n\"[[1,2]]\",1\r\n2\r\n", 1, "字段数量不足，跳过行: 2\r\n"},
    };
    for (const Case& c : cases) {
        auto r = readText(readCrosswalksFromCSV, c.text);
        EXPECT_EQ(r.records.size(), c.records) << c.text;
        EXPECT_EQ(r.err, c.err) << c.text;
    }
    // A later duplicate name takes the column.
    auto r = readText(readCrosswalksFromCSV, "cross_id,cross_coords,cross_id\n1,\"[[1,2]]\",2\n");
    // The header names cross_id at the first and third place, and the row holds 1 and 2 there. The
    // third place wins, so the id is 2.
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].cross_id, 2);
}

// The lane header lacks both lane_width and lane_coords, yet just the width is named, so the
// lookup ends at the first name it can't find. The row below the header is never converted and
// adds no message.
TEST(TableReaders, OnlyTheFirstMissingColumnIsReported) {
    auto lanes = readText(readLanesFromCSV,
                          "lane_id,lane_length,lane_type,lane_turn,lane_ref_link,lane_speed_max,"
                          "lane_speed_min\n1,2,3,5,6,7,8\n");
    EXPECT_TRUE(lanes.records.empty());
    EXPECT_EQ(lanes.err, "车道信息csv文件中未找到列名为 lane_width 的列。\n");
    auto arrows = readText(readArrowsFromCSV, "arrow_id,arrow_ref_lane,arrow_direction\n1,2,3\n");
    EXPECT_TRUE(arrows.records.empty());
    EXPECT_EQ(arrows.err, "箭头信息csv文件中未找到列名为 arrow_coords 的列。\n");
}

// 字段数量不足 reports a row with too few cells, and 解析错误 a cell that can't be converted, followed by
// the name of the conversion that failed. Both messages quote the row as it stood in the file.
TEST(TableReaders, RowsAreSplitAtCommasOutsideQuotes) {
    struct Case {
        const char* row;
        std::vector<int> ids;
        Xyz points;
        const char* err;
    };
    const std::string header = "cross_id,cross_coords\n";
    // Quotes switch the splitting off and on and are not kept in the cell. In "5,[[1,2]]", quoted
    // as a whole, the comma is therefore no separator, which leaves one cell and a row that is too
    // short. The id conversion skips leading blanks and stops at the first character that is no
    // digit, so " 12x" gives 12, while "abc" has no digit to start with and fails.
    const Case cases[] = {
        {"5,\"[[1,2],[3,4]]\"", {5}, {{1, 2, 0}, {3, 4, 0}}, ""},
        {"5,[[1,2],[3,4]]", {5}, {{0, 0, 0}}, ""},        // unquoted: the cell is "[[1"
        {"5,\"[[1,2]]\",", {5}, {{1, 2, 0}}, ""},         // trailing comma: one more, empty, cell
        {"5,\"[[1,2]]\",x,y,z", {5}, {{1, 2, 0}}, ""},    // cells beyond the header are ignored
        {"\"5\",\"[[1,\"\"2]]\"", {5}, {{1, 2, 0}}, ""},  // two quotes in a row switch twice
        {"5,", {5}, {}, ""},                              // an empty list cell is an empty list
        {"5", {}, {}, "字段数量不足，跳过行: 5\n"},
        {"", {}, {}, "字段数量不足，跳过行: \n"},
        {"\"5,[[1,2]]\"", {}, {}, "字段数量不足，跳过行: \"5,[[1,2]]\"\n"},  // a comma inside quotes
        {"abc,\"[[1,2]]\"", {}, {}, "解析错误，跳过行: abc,\"[[1,2]]\"\n错误信息: stoi\n"},
        {" 12x,\"[[1,2]]\"", {12}, {{1, 2, 0}}, ""},
    };
    for (const Case& c : cases) {
        auto r = readText(readCrosswalksFromCSV, header + c.row + "\n");
        std::vector<int> ids;
        for (const CrosswalkInfo& w : r.records) ids.push_back(w.cross_id);
        EXPECT_EQ(ids, c.ids) << c.row;
        // Rows that are skipped leave no record to index; for these the ids comparison above
        // already tells the outcome.
        if (!r.records.empty()) {
            EXPECT_EQ(xyz(r.records[0].cross_coords), c.points) << c.row;
        }
        EXPECT_EQ(r.err, c.err) << c.row;
    }
}

// A bad row costs just itself. The two rows with id 3 both survive, so ids are neither made unique
// nor sorted, and the messages follow the order of the rows.
TEST(TableReaders, BadRowsAreSkippedAndTheOthersKeptInOrder) {
    auto r = readText(readCrosswalksFromCSV,
                      "cross_id,cross_coords\n3,\"[[1,2]]\"\nx,\n\n3,\"[[5,6]]\"\n1,\"[[7,8]]\"\n99999999999,\n");
    std::vector<int> ids;
    for (const CrosswalkInfo& w : r.records) ids.push_back(w.cross_id);
    // Of the six rows, "x," fails in the conversion, the blank one has too few cells and
    // 99999999999 doesn't fit an int, which leaves 3, 3 and 1.
    EXPECT_EQ(ids, (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(xyz(r.records[1].cross_coords), (Xyz{{5, 6, 0}}));
    EXPECT_EQ(r.err,
              "解析错误，跳过行: x,\n错误信息: stoi\n"
              "字段数量不足，跳过行: \n"
              "解析错误，跳过行: 99999999999,\n错误信息: stoi\n");
    // No line feed after the last row: it is still a row; no blank row is made up.
    auto last = readText(readCrosswalksFromCSV, "cross_id,cross_coords\n3,\n4,");
    // Both rows end in a comma, so each has an empty coordinate cell and becomes a record without
    // points. The missing line feed takes nothing from the second.
    EXPECT_EQ(last.records.size(), 2u);
    EXPECT_EQ(last.err, "");
}

// The columns of this header stand in the order in which the cells are converted, so each row can
// be read from left to right as a sequence of steps.
TEST(TableReaders, ConversionsRunInTheReadersOrderAndStopAtTheFirstFailure) {
    const std::string header =
        "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
        "trafficlight_coords\n";
    // Messages of the lists converted before the failing cell appear, later ones do not.
    auto bad = readText(readTrafficlightsFromCSV, header + "1,2,\"[1,x]\",t,\"[y]\",\"[[1,2]]\"\n");
    EXPECT_TRUE(bad.records.empty());
    // The lane list [1,x] reports x and carries on, then the type "t" fails and ends the row. The
    // head list [y] comes after it and is never converted, so no message mentions y.
    EXPECT_EQ(bad.err,
              "Invalid ref value: x\n"
              "解析错误，跳过行: 1,2,\"[1,x]\",t,\"[y]\",\"[[1,2]]\"\n错误信息: stoi\n");
    // A list element that is not a number is dropped with a message and the row stays: [1,x]
    // becomes [1].
    auto good = readText(readTrafficlightsFromCSV, header + "1,2,\"[1,x]\",3,\"[4]\",\"[[1,2]]\"\n");
    ASSERT_EQ(good.records.size(), 1u);
    EXPECT_EQ(good.records[0].trafficlight_ref_lane, std::vector<int>{1});
    EXPECT_EQ(good.err, "Invalid ref value: x\n");
    // An element too large for an int is not treated like x: it fails the whole row, with the row
    // message and without the one about the invalid value.
    auto range = readText(readTrafficlightsFromCSV, header + "1,2,\"[1,99999999999]\",3,\"[4]\",\"[[1,2]]\"\n");
    EXPECT_TRUE(range.records.empty());
    EXPECT_EQ(range.err, "解析错误，跳过行: 1,2,\"[1,99999999999]\",3,\"[4]\",\"[[1,2]]\"\n错误信息: stoi\n");
}

// The speeds of a lane go through the integer conversion, which reads digits and stops, so 1e2
// gives 1. Link speeds take the decimal one, where the same text gives 100.
TEST(TableReaders, LaneNumbersUseTheIntegerAndDecimalConversions) {
    struct Case {
        const char* row;
        bool accepted;
        double width;
        int speedMax;
        const char* failure;
    };
    // Each row ends in a comma, which supplies the empty ninth cell for the coordinates; without
    // it the row would be too short and no conversion would run. 0x1p2 is a hexadecimal decimal, 1
    // times 2 squared, so 4. Values too large (1e999) and too small (1e-999) for a double both
    // fail, ".5" has no leading digit for the integer conversion, and 2147483648 is one above the
    // largest 32-bit int.
    const Case cases[] = {
        {"1,10,0,3.5,0,0,1e2,0,", true, 3.5, 1, ""},     {"1,10,0, 0x1p2 ,0,0,60,0,", true, 4, 60, ""},
        {"1,10,0,3.5m,0,0,+60,0,", true, 3.5, 60, ""},   {"1,10,0,abc,0,0,60,0,", false, 0, 0, "stod"},
        {"1,10,0,1e999,0,0,60,0,", false, 0, 0, "stod"}, {"1,10,0,1e-999,0,0,60,0,", false, 0, 0, "stod"},
        {"1,10,0,3.5,0,0,.5,0,", false, 0, 0, "stoi"},   {"1,10,0,3.5,0,0,2147483648,0,", false, 0, 0, "stoi"},
        {"1,,0,abc,0,0,60,0,", false, 0, 0, "stod"},  // the length fails first, also "stod"
        {"x,10,0,abc,0,0,60,0,", false, 0, 0, "stoi"},
    };
    for (const Case& c : cases) {
        auto r = readText(readLanesFromCSV, std::string(kLaneHeader) + c.row + "\n");
        // An assertion rather than an expectation, since the lines below index the first record.
        ASSERT_EQ(r.records.size(), c.accepted ? 1u : 0u) << c.row;
        if (c.accepted) {
            EXPECT_EQ(r.records[0].lane_width, c.width) << c.row;
            EXPECT_EQ(r.records[0].lane_speed_max, c.speedMax) << c.row;
            EXPECT_EQ(r.err, "") << c.row;
        } else {
            EXPECT_EQ(r.err, std::string("解析错误，跳过行: ") + c.row + "\n错误信息: " + c.failure + "\n") << c.row;
        }
    }
}

TEST(TableReaders, LinkSpeedsAreDecimalsTruncatedTowardZero) {
    struct Case {
        const char* speed;
        bool accepted;
        int value;
    };
    // The text is read as a double, cut toward zero and only then held against the int range. So
    // 2147483647.9 passes as 2147483647, while 2147483648 is refused. Infinity and "nan" are valid
    // input for the decimal conversion but have no int value, and they fail with the same "stod"
    // message as text that is no number. The lowest int is written as a difference because
    // 2147483648 itself doesn't fit an int.
    const Case cases[] = {
        {"1e2", true, 100},
        {".5", true, 0},
        {"-7.9", true, -7},
        {"60km/h", true, 60},
        {"0x10", true, 16},
        {"2147483647.9", true, 2147483647},
        {"-2147483648.9", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"inf", false, 0},
        {"-infinity", false, 0},
        {"nan", false, 0},
        {"1e999", false, 0},
        {"", false, 0},
        {"fast", false, 0},
    };
    for (const Case& c : cases) {
        const std::string row = std::string("1,2,3,") + c.speed + ",0,4,5,\n";
        auto r = readText(readRoadsFromCSV,
                          "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,"
                          "link_coords\n" +
                              row);
        ASSERT_EQ(r.records.size(), c.accepted ? 1u : 0u) << c.speed;
        if (c.accepted) {
            EXPECT_EQ(r.records[0].link_speed_max, c.value) << c.speed;
        } else {
            // The message quotes the row without its line feed, so the last character of the row
            // is cut off before comparing.
            EXPECT_EQ(r.err, "解析错误，跳过行: " + row.substr(0, row.size() - 1) + "\n错误信息: stod\n") << c.speed;
        }
    }
}

}  // namespace egomap

namespace egomap {

namespace {

// Keeps whole messages instead of printed text, so that code, text and line number can be compared
// one by one.
struct KeptSink final : MessageSink {
    void write(const Message& message) override { messages.push_back(message); }
    std::vector<Message> messages;
};

}  // namespace

// A large table read with its rows over threads: the records and the messages, in their
// order and with their lines, of one thread; the pieces meet inside odd rows too.
TEST(TableReaders, RowsOverThreadsAreThoseOfOneThread) {
    const std::string good = "7,90,1,3.5,1,1001,50,0,\"[[-100, -1.75], [-90, -1.75], [-80, -1.75]]\"\n";
    const std::string odd[] = {
        "8,90,1,x,1,1001,50,0,\"[[0, 0]]\"\n",              // a number that is not one
        "9,90\n",                                           // too short
        "10,90,1,3.5,1,\"[1, a, 2]\",50,0,\"[[0, 0]]\"\n",  // a reference list with an element that is none
        "11,90,1,3.5,1,1001,50,0,\"[[1, 2]]\"\r\n",         // a carriage return before the line feed
        "\n",                                               // an empty line
    };
    std::string text =
        "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,"
        "lane_coords\n";
    // Grows the text to 7 MiB, about a hundred thousand rows. Row 0 and every 97th after it are
    // odd and go through the five kinds in turn: row 0 takes the first kind, row 97 the second,
    // row 485 the first again. That spreads messages over the whole file, so every piece has some
    // to put in order.
    for (int i = 0; text.size() < (std::size_t{7} << 20); ++i) text += i % 97 == 0 ? odd[(i / 97) % 5] : good;
    text += "12,90,1,3.5,1,1001,50,0,\"[[5, 6]]\"";  // the last line without its line feed
    TempDir dir;
    const std::string path = dir.write("hd_lane.csv", text);
    KeptSink one;
    const std::vector<LaneInfo> want = readLanesFromCSV(path, one);
    // Guards the comparison below, which would prove little about the order of messages if there
    // were hardly any.
    ASSERT_GT(one.messages.size(), 100u);
    EXPECT_EQ(one.messages.front().line, 2u);  // the first row's bad number
    // 3 and 7 don't divide the work as evenly as 2 does, so the cuts between pieces fall at other
    // places in the text.
    for (unsigned threads : {2u, 3u, 7u}) {
        KeptSink many;
        const std::vector<LaneInfo> got = readTableOnThreads<LaneInfo>(path, many, threads);
        // The sizes must agree before the loop indexes both vectors. The checks inside it are
        // assertions as well, so one shifted record ends the test instead of failing for each
        // record after it.
        ASSERT_EQ(got.size(), want.size()) << threads;
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].lane_id, want[i].lane_id) << threads << " threads, record " << i;
            ASSERT_EQ(xyz(got[i].lane_coords), xyz(want[i].lane_coords)) << threads << " threads, record " << i;
        }
        ASSERT_EQ(many.messages.size(), one.messages.size()) << threads;
        for (std::size_t i = 0; i < one.messages.size(); ++i) {
            EXPECT_EQ(many.messages[i].code, one.messages[i].code) << threads << " threads, message " << i;
            EXPECT_EQ(many.messages[i].text, one.messages[i].text) << threads << " threads, message " << i;
            // A piece that starts in the middle of the file must still report lines counted from
            // the top of the file, not from its own start.
            EXPECT_EQ(many.messages[i].line, one.messages[i].line) << threads << " threads, message " << i;
        }
    }
}

}  // namespace egomap
