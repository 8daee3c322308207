// Messages through a sink: each names the table and the physical line of the row it is
// about (0 for the whole file), and a collecting sink gets exactly the messages standard
// error would show, in the same order.
#include "egomap/map/message_sink.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "egomap/map/list_parsers.h"
#include "egomap/map/table_readers.h"
#include "egomap/query/queries.h"
#include "support/test_support.h"

namespace egomap {

using test::CaptureStream;
using test::TempDir;

namespace {

// Each test writes CSV files to a temporary directory or passes a list as text, runs a reader,
// query or list parser with a MessageLog, and checks what was collected. expectMessages compares
// text, file and line in order, while joined flattens a log into the form standard error would
// show. The stop line table below feeds two tests, one for texts and lines and one for codes and
// subjects, so a changed row means updating both lists of expectations.
struct Expected {
    std::string text;
    std::size_t line;
};

// The size check comes first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, so the calling test carries on.
void expectMessages(const MessageLog& log, const std::string& file, const std::vector<Expected>& want) {
    ASSERT_EQ(log.messages.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(log.messages[i].text, want[i].text) << i;
        EXPECT_EQ(log.messages[i].file, file) << i;
        EXPECT_EQ(log.messages[i].line, want[i].line) << i;
    }
}

std::string joined(const MessageLog& log) {
    std::string text;
    for (const Message& m : log.messages) text += m.text + "\n";
    return text;
}

const char* kStoplines =
    "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
    "5,10,\"[101,x]\",1,2,\"[[0, 0], [1, 0]]\"\r\n"
    "6,10\n"
    "\n"
    "z,10,\"[1]\",1,2,\"[[0, 0]]\"\n"
    "7,10,\"[a,9999999999]\",1,2,\"[[0, 0]]\"\n"
    "8,10,\"[]\",1,2,\"[[0, 0]]\"";

}  // namespace

TEST(MessageSink, RowMessagesNameTheTableAndThePhysicalLine) {
    TempDir dir;
    const std::string path = dir.write("hd_stopline.csv", kStoplines);
    MessageLog log;
    const std::vector<StoplineInfo> read = readStopLinesFromCSV(path, log);
    ASSERT_EQ(read.size(), 2u);
    expectMessages(log, path,
                   {{"Invalid ref value: x", 2},
                    {"字段数量不足，跳过行: 6,10", 3},
                    {"字段数量不足，跳过行: ", 4},
                    {"解析错误，跳过行: z,10,\"[1]\",1,2,\"[[0, 0]]\"\n错误信息: stoi", 5},
                    {"Invalid ref value: a", 6},
                    {"解析错误，跳过行: 7,10,\"[a,9999999999]\",1,2,\"[[0, 0]]\"\n错误信息: stoi", 6}});

    // The default sink writes the same messages, one line end each.
    CaptureStream err(std::cerr);
    readStopLinesFromCSV(path);
    EXPECT_EQ(err.text(), joined(log));
}

TEST(MessageSink, WholeFileMessagesHaveNoLine) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        std::string text;
    };
    // The third file holds a data row as well, but the missing column ends the read with one
    // message and no records.
    const Case cases[] = {
        {"missing", dir.file("none.csv"), "无法打开交通标牌信息csv文件: " + dir.file("none.csv")},
        {"empty", dir.write("empty.csv", ""), "交通标牌信息csv文件为空或无法读取表头。"},
        {"no sign_type1", dir.write("short.csv", "sign_id,sign_type,sign_ref_link,sign_coords\n1,2,3,\"[[0, 0]]\"\n"),
         "交通标牌信息csv文件中未找到列名为 sign_type1 的列。"},
    };
    for (const Case& c : cases) {
        MessageLog log;
        EXPECT_TRUE(readSignalsFromCSV(c.path, log).empty()) << c.what;
        expectMessages(log, c.path, {{c.text, 0}});
    }
}

TEST(MessageSink, QueriesAndListParsersSendToTheSinkGiven) {
    TempDir dir;
    MessageLog log;
    EXPECT_TRUE(getStopline(dir.write("hd_stopline.csv", ""), Point(0, 0, 0), 5.0, log).empty());
    ASSERT_EQ(log.messages.size(), 2u);
    // Message 0 is the reader's, about the empty file; the query then adds its own, which names no
    // file.
    EXPECT_EQ(log.messages[1].text, "没有读取到车道停止线信息。");
    EXPECT_EQ(log.messages[1].file, "");
    EXPECT_EQ(log.messages[1].line, 0u);

    MessageLog refs;
    EXPECT_EQ(parseRef("[1,b,3]", refs), (std::vector<int>{1, 3}));
    expectMessages(refs, "", {{"Invalid ref value: b", 0}});
}

// Callers decide by a message's code, and take what it is about from messageSubject.
TEST(MessageSink, EveryMessageHasItsCodeAndSubject) {
    TempDir dir;
    struct Case {
        std::string path;
        std::vector<std::vector<std::string>> want;  // code, severity, subject of each message
    };
    // For a parse error the subject is the row alone, without the error line that follows it in
    // the text. The last header lacks four columns, and only the first missing one is reported.
    const Case cases[] = {
        {dir.write("hd_stopline.csv", kStoplines),
         {{"invalid-ref", "warning", "x"},
          {"row-too-short", "error", "6,10"},
          {"row-too-short", "error", ""},
          {"parse-error", "error", "z,10,\"[1]\",1,2,\"[[0, 0]]\""},
          {"invalid-ref", "warning", "a"},
          {"parse-error", "error", "7,10,\"[a,9999999999]\",1,2,\"[[0, 0]]\""}}},
        {dir.file("none.csv"), {{"table-not-opened", "warning", ""}}},
        {dir.write("empty.csv", ""), {{"table-empty", "warning", ""}}},
        {dir.write("short.csv", "stopline_id,stopline_ref_link\n"), {{"missing-column", "error", "stopline_ref_lane"}}},
    };
    for (const Case& c : cases) {
        MessageLog log;
        readStopLinesFromCSV(c.path, log);
        std::vector<std::vector<std::string>> got;
        for (const Message& m : log.messages) got.push_back({m.code, severityName(m.severity), messageSubject(m)});
        EXPECT_EQ(got, c.want) << c.path;
    }
    MessageLog query;
    getStopline(dir.file("none.csv"), Point(0, 0, 0), 5.0, query);
    ASSERT_EQ(query.messages.size(), 2u);
    EXPECT_EQ(query.messages[1].code, message_code::kNoRecords);
}

}  // namespace egomap
