// A small writer of comma-separated tables with a fixed number of columns.
// Integers are written in plain decimal, doubles as printf's "%f" would write them.
#pragma once

#include <array>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "egomap/driver/cell_text.h"

namespace egomap {

// A text file that receives pieces of text. The file is created or emptied on construction.
// It may also be a stream of the caller's, which then receives the text instead.
class LineWriter {
public:
    explicit LineWriter(const std::string& path) : path_(path), buffer_(new char[kBufferSize]) {
        file_.rdbuf()->pubsetbuf(buffer_.get(), kBufferSize);
        file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!file_.is_open()) throw std::runtime_error("Unable to open file");
    }
    // The text goes to out; name stands for it in messages.
    LineWriter(std::ostream& out, std::string name) : path_(std::move(name)), out_(&out) {}
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void write(const std::string& text) { write(text.data(), text.size()); }
    void write(const char* text, std::size_t size) { out_->write(text, static_cast<std::streamsize>(size)); }

    // Closes the file now (flushes the caller's stream). A write or the final flush that
    // failed (a full disk, say) must not pass for success, so it is reported here rather
    // than lost in the destructor.
    void close() {
        if (closed_) return;
        closed_ = true;
        if (out_ == &file_) {
            file_.close();
        } else {
            out_->flush();
        }
        if (out_->fail()) throw std::runtime_error("Unable to write file: " + path_);
    }

    const std::string& path() const { return path_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    std::string path_;
    std::unique_ptr<char[]> buffer_;  // must outlive the stream that uses it
    std::ofstream file_;
    std::ostream* out_ = &file_;
    bool closed_ = false;
};

template <unsigned N>
class CSVWriter {
public:
    CSVWriter(const std::string& path, const std::vector<std::string>& names) : file_(path) { start(names); }
    // Writes to a stream of the caller's; name stands for it in messages.
    CSVWriter(std::ostream& out, const std::string& name, const std::vector<std::string>& names) : file_(out, name) {
        start(names);
    }

    void write_header() {
        std::string line;
        for (unsigned i = 0; i < N; ++i) {
            if (i != 0) line += ',';
            line += column_names_[i];
        }
        line += '\n';
        file_.write(line);
    }

    // One line of the given values in order; the count need not be N.
    template <class... Values>
    void write_row(Values... values) {
        std::string line;
        append_row(line, values...);
        file_.write(line);
    }

    // Appends the line write_row writes for the values to text, so that rows can be
    // formatted on any thread and written later with write_rows.
    template <class... Values>
    static void append_row(std::string& text, Values... values) {
        write_row_helper(text, values...);
        text += '\n';
    }

    // Writes lines as append_row formats them.
    void write_rows(const char* text, std::size_t size) { file_.write(text, size); }
    void write_rows(const std::string& text) { file_.write(text); }

    void close() { file_.close(); }

private:
    void start(const std::vector<std::string>& names) {
        std::size_t i = 0;
        for (const std::string& name : names) {
            if (i == N) throw std::runtime_error("Too many column names specified");
            column_names_[i++] = name;
        }
        write_header();
    }

    template <class T>
    static void write_value(std::string& line, T value) {
        static_assert(std::is_arithmetic_v<T>, "a cell is an integer or a double");
        if constexpr (std::is_floating_point_v<T>)
            appendValue(line, static_cast<double>(value));
        else
            appendValue(line, static_cast<long long>(value));
    }

    static void write_row_helper(std::string&) {}

    template <class First, class... Rest>
    static void write_row_helper(std::string& line, First first, Rest... rest) {
        write_value(line, first);
        if constexpr (sizeof...(rest) > 0) {
            line += ',';
            write_row_helper(line, rest...);
        }
    }

    LineWriter file_;
    std::array<std::string, N> column_names_;
};

}  // namespace egomap
