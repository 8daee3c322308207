/*
 * Checks the text CSVWriter puts on disk: the header line, the value formats and the errors it
 * throws. The tests write into a temporary directory and read the file back once the writer is
 * gone, so its destructor has to get buffered rows out. One test skips the writer and compares
 * appendValue with snprintf, and the last one makes the writes themselves fail.
 */
#include "output/csv_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "support/test_support.h"

namespace egomap {

using test::readFile;
using test::TempDir;

TEST(CsvWriterHeader, FewerNamesLeaveEmptyCellsAtTheEnd) {
    TempDir dir;
    { CSVWriter<3> w(dir.file("t.csv"), {"a", "b"}); }
    EXPECT_EQ(readFile(dir.file("t.csv")), "a,b,\n");
}

TEST(CsvWriterHeader, ExactNamesHaveNoTrailingComma) {
    TempDir dir;
    { CSVWriter<3> w(dir.file("t.csv"), {"a", "b", "c"}); }
    EXPECT_EQ(readFile(dir.file("t.csv")), "a,b,c\n");
}

TEST(CsvWriterHeader, TooManyNamesThrowAndLeaveAnEmptyFile) {
    TempDir dir;
    // One name more than the 36 columns, the smallest count that must be refused.
    std::vector<std::string> names(37, "n");
    try {
        CSVWriter<36> w(dir.file("t.csv"), names);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too many column names specified");
    }
    // The file is opened before the names are counted, so the throw leaves it behind with no
    // bytes.
    EXPECT_TRUE(test::fileExists(dir.file("t.csv")));
    EXPECT_EQ(readFile(dir.file("t.csv")), "");
}

TEST(CsvWriterHeader, UnopenablePathThrows) {
    TempDir dir;
    try {
        CSVWriter<2> w(dir.file("missing/t.csv"), {"a", "b"});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to open file");
    }
}

TEST(CsvWriterRows, AnyNumberOfValuesInTheirTextForms) {
    TempDir dir;
    {
        CSVWriter<3> w(dir.file("t.csv"), {"a", "b", "c"});
        // Rows are not tied to the column count: two values get no padding and five are written in
        // full.
        w.write_row(-1, -1.0);
        w.write_row(0, 50000, 0.1, -1e-7, 1e20);
        w.write_row(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity());
        // With six decimals 4e-7 rounds down to 0.000000 and 6e-7 up to 0.000001.
        w.write_row(std::nan(""), -std::nan(""), 4e-7, 6e-7);
        w.write_row(2147483647, -2147483647 - 1);
    }
    EXPECT_EQ(readFile(dir.file("t.csv")),
              "a,b,c\n"
              "-1,-1.000000\n"
              "0,50000,0.100000,-0.000000,100000000000000000000.000000\n"
              "inf,-inf\n"
              "nan,-nan,0.000000,0.000001\n"
              "2147483647,-2147483648\n");
}

// The fast formatting must give printf's "%f" text for every double.
TEST(CsvWriterRows, DoubleTextMatchesPrintfOverManyValues) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> scaled(-1e7, 1e7);
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 3 == 0) {
            std::uint64_t b = bits(rng);
            // Raw bit patterns also reach infinities, NaNs and huge exponents.
            std::memcpy(&v, &b, sizeof v);
        } else if (i % 3 == 1) {
            v = scaled(rng);
        } else {
            v = std::round(scaled(rng) * 1e6) / 1e6 + 5e-7;  // near ties of the sixth digit
        }
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", v);
        std::string got;
        appendValue(got, v);
        ASSERT_EQ(got, expected) << "bits of " << v;
    }
}

TEST(CsvWriterClose, FailedWriteIsReportedWithThePath) {
    CSVWriter<1> w("/dev/full", {"a"});
    // Stands outside the try block, so a failed write must stay silent here and surface in
    // close().
    for (int i = 0; i < 100000; ++i) w.write_row(i);
    try {
        w.close();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to write file: /dev/full");
    }
}

}  // namespace egomap
