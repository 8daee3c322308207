#include "input/objstate_input.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace egomap {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Rewrites, in place, a decimal field whose exponent the library would read as the smallest
// int so that it reads -2147483647.
void tameSmallestExponent(char* field) {
    // The library's decimal syntax: [sign] digits [('.' | ',') digits] [('e' | 'E') integer].
    char* p = field;
    if (*p == '-' || *p == '+') ++p;
    while (isDigit(*p)) ++p;
    if (*p == '.' || *p == ',') {
        ++p;
        while (isDigit(*p)) ++p;
    }
    if ((*p != 'e' && *p != 'E') || p[1] != '-') return;
    char* sign = p + 1;
    // The exponent as the library reads a negative int: digit by digit, stopping at the
    // smallest int ("set to max on overflow") and ignoring whatever follows then.
    long long e = 0;
    char* q = sign + 1;
    for (; isDigit(*q); ++q) {
        e = 10 * e - (*q - '0');
        if (e < INT_MIN) {
            // At least ten digits follow the sign, so the text has room for the replacement.
            std::memcpy(sign, "-2147483647", sizeof "-2147483647");
            return;
        }
    }
    if (e == INT_MIN && *q == '\0') q[-1] = '7';  // ...648 becomes ...647
}

// One field through the library's parser, its errors completed as read_row completes them.
template <class T>
void parseField(const char* fileName, unsigned line, const char* column, char* field, T& value) {
    if (field == nullptr) return;        // as the library does for a column the header lacks
    const std::string original = field;  // the messages show the field as it was written
    if constexpr (std::is_floating_point_v<T>) tameSmallestExponent(field);
    try {
        try {
            try {
                try {
                    io::detail::parse<io::throw_on_overflow>(field, value);
                } catch (io::error::with_column_content& e) {
                    e.set_column_content(original.c_str());
                    throw;
                }
            } catch (io::error::with_column_name& e) {
                e.set_column_name(column);
                throw;
            }
        } catch (io::error::with_file_name& e) {
            e.set_file_name(fileName);
            throw;
        }
    } catch (io::error::with_file_line& e) {
        e.set_file_line(static_cast<int>(line));  // the library keeps the line as an int
        throw;
    }
}

// The nine fields of a row, in the column order of the header call, into the row.
void parseFields(char* const (&f)[9], const char* fileName, unsigned line, ObjStateRow& row) {
    parseField(fileName, line, "simTime", f[0], row.simTime);
    parseField(fileName, line, "simFrame", f[1], row.simFrame);
    parseField(fileName, line, "playerId", f[2], row.playerId);
    parseField(fileName, line, "posX", f[3], row.posX);
    parseField(fileName, line, "posY", f[4], row.posY);
    parseField(fileName, line, "posH", f[5], row.posH);
    parseField(fileName, line, "speedX", f[6], row.speedX);
    parseField(fileName, line, "speedY", f[7], row.speedY);
    parseField(fileName, line, "speedH", f[8], row.speedH);
}

}  // namespace

void readObjStateHeader(ObjStateReader& reader) {
    reader.read_header(io::ignore_extra_column, "simTime", "simFrame", "playerId", "posX", "posY", "posH", "speedX",
                       "speedY", "speedH");
}

bool readObjStateRow(ObjStateReader& reader, ObjStateRow& row) {
    char* f[9] = {};
    if (!reader.read_row(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8])) return false;
    parseFields(f, reader.get_truncated_file_name(), reader.get_file_line(), row);
    return true;
}

namespace {

// The reader library's block: a line must be shorter, and it reads the first two at once.
constexpr std::size_t kLibraryBlock = std::size_t{1} << 24;
constexpr std::size_t kReadSize = std::size_t{1} << 20;

using TrimPolicy = io::trim_chars<' ', '\t'>;
using QuotePolicy = io::no_quote_escape<','>;
static_assert(std::is_same_v<ObjStateReader, io::CSVReader<9, TrimPolicy, QuotePolicy>>);

// What the library reads of the file: the bytes up to the end of the header line (or, with
// no line end in its first read, that read); the bytes read beyond it are kept for the
// lines, the header's for its columns.
class HeaderBytes final : public io::ByteSourceBase {
public:
    HeaderBytes(std::FILE* file, std::string& beyond, std::string& header)
        : file_(file), beyond_(beyond), header_(header) {}

    int read(char* buffer, int size) override {
        if (served_) return 0;
        served_ = true;
        std::size_t got = 0;
        const auto wanted = static_cast<std::size_t>(size);
        while (got < wanted) {
            const std::size_t piece = std::min(wanted - got, kReadSize);
            const std::size_t n = std::fread(buffer + got, 1, piece, file_);
            if (n == 0) break;
            if (const void* end = std::memchr(buffer + got, '\n', n)) {
                const auto through = static_cast<std::size_t>(static_cast<const char*>(end) - buffer) + 1;
                beyond_.assign(buffer + through, got + n - through);
                header_.assign(buffer, through);
                return static_cast<int>(through);
            }
            got += n;
        }
        header_.assign(buffer, got);
        return static_cast<int>(got);
    }

private:
    std::FILE* file_;
    std::string& beyond_;
    std::string& header_;
    bool served_ = false;
};

const std::string kColumnNames[9] = {"simTime", "simFrame", "playerId", "posX",  "posY",
                                     "posH",    "speedX",   "speedY",   "speedH"};

// The header's column order, as the library found it when it read the header.
std::vector<int> columnOrder(std::string header) {
    const std::size_t begin = header.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::size_t end = header.find('\n', begin);
    if (end == std::string::npos) end = header.size();
    if (end > begin && header[end - 1] == '\r') --end;
    header.resize(end);
    std::vector<int> order;
    io::detail::parse_header_line<9, TrimPolicy, QuotePolicy>(&header[begin], order, kColumnNames,
                                                              io::ignore_extra_column);
    return order;
}

// Ends the line of `text` from `start` whose line feed (or end of input) is at `end`, as the
// library ends it: a '\0' there, and in place of a carriage return before it.
void endLine(std::string& text, std::size_t start, std::size_t end) {
    text[end] = '\0';
    if (end > start && text[end - 1] == '\r') text[end - 1] = '\0';
}

}  // namespace

ObjStateLineReader::ObjStateLineReader(const std::string& path) {
    // Opened as the library opens it, with its error when it cannot be.
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        const int error = errno;
        io::error::can_not_open_file e;
        e.set_errno(error);
        e.set_file_name(path.c_str());
        throw e;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    try {
        std::string header;
        header_ = std::make_unique<ObjStateReader>(path, std::make_unique<HeaderBytes>(file_, buffer_, header));
        readObjStateHeader(*header_);
        columns_.fileName = header_->get_truncated_file_name();
        columns_.order = columnOrder(std::move(header));
        end_ = buffer_.size();
    } catch (...) {
        header_.reset();
        std::fclose(file_);
        throw;
    }
}

ObjStateLineReader::~ObjStateLineReader() {
    header_.reset();
    std::fclose(file_);
}

void ObjStateLineReader::readMore() {
    // What is left of the buffer, a part of a line, moves to its front.
    if (begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < end_ + kReadSize) buffer_.resize(end_ + kReadSize);
    const std::size_t n = std::fread(&buffer_[end_], 1, buffer_.size() - end_, file_);
    end_ += n;
    ended_ = n == 0;
}

std::size_t ObjStateLineReader::readLines(ObjStateLines& lines, std::size_t count) {
    std::size_t read = 0;
    while (read < count) {
        // The whole lines in the buffer, up to count, copied at once.
        const char* const from = buffer_.data() + begin_;
        const char* const end = buffer_.data() + end_;
        const char* at = from;
        const std::size_t textStart = lines.text.size(), first = lines.lines.size();
        for (; read < count; ++read) {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (newline == nullptr || static_cast<std::size_t>(newline - at) + 1 > kLibraryBlock) break;
            lines.lines.push_back({textStart + static_cast<std::size_t>(at - from), ++lineNumber_});
            at = newline + 1;
        }
        if (at == from) {
            // No whole line there: read more, or the last line, the end or a line too long.
            if (!readLine(lines)) break;
            ++read;
            continue;
        }
        lines.text.append(from, static_cast<std::size_t>(at - from));
        begin_ += static_cast<std::size_t>(at - from);
        for (std::size_t i = first; i < lines.lines.size(); ++i) {
            const std::size_t lineEnd = (i + 1 < lines.lines.size() ? lines.lines[i + 1].start : lines.text.size()) - 1;
            endLine(lines.text, lines.lines[i].start, lineEnd);
        }
    }
    return read;
}

bool ObjStateLineReader::readLine(ObjStateLines& lines) {
    for (;;) {
        const char* begin = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const void* newline = std::memchr(begin, '\n', available);
        std::size_t length = available;
        if (newline != nullptr) {
            length = static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
        } else if (available < kLibraryBlock && !ended_) {
            readMore();
            continue;
        } else if (available == 0) {
            return false;
        }
        // The library cuts at most a block at a time: a line of a block or more is refused.
        if (length + 1 > kLibraryBlock) {
            io::error::line_length_limit_exceeded e;
            e.set_file_name(columns_.fileName.c_str());
            e.set_file_line(static_cast<int>(lineNumber_ + 1));
            throw e;
        }
        ++lineNumber_;
        const std::size_t start = lines.text.size();
        lines.text.append(begin, length);
        lines.text.push_back('\n');
        endLine(lines.text, start, start + length);
        lines.lines.push_back({start, lineNumber_});
        begin_ += newline != nullptr ? length + 1 : length;
        return true;
    }
}

void parseObjStateLine(ObjStateLines& lines, std::size_t i, const ObjStateColumns& columns, ObjStateRow& row) {
    const ObjStateLines::Line& at = lines.lines[i];
    char* f[9] = {};
    // The errors of splitting completed as read_row completes them.
    try {
        try {
            io::detail::parse_line<TrimPolicy, QuotePolicy>(&lines.text[at.start], f, columns.order);
        } catch (io::error::with_file_name& e) {
            e.set_file_name(columns.fileName.c_str());
            throw;
        }
    } catch (io::error::with_file_line& e) {
        e.set_file_line(static_cast<int>(at.number));
        throw;
    }
    parseFields(f, columns.fileName.c_str(), at.number, row);
}

}  // namespace egomap

namespace egomap {

struct ObjStateFile::Reader {
    explicit Reader(const std::string& path) : csv(path) {}
    ObjStateReader csv;
};

namespace {

// Runs body, turning the reader library's errors into ObjStateError with the same message.
template <typename Body>
auto translatingErrors(Body body) {
    try {
        return body();
    } catch (const io::error::can_not_open_file& e) {
        throw ObjStateError(e.what(), e.errno_value);
    } catch (const io::error::base& e) {
        throw ObjStateError(e.what(), 0);
    }
}

}  // namespace

ObjStateFile::ObjStateFile(const std::string& path)
    : reader_(translatingErrors([&] { return std::make_unique<Reader>(path); })) {}

ObjStateFile::~ObjStateFile() = default;

void ObjStateFile::readHeader() {
    translatingErrors([&] { readObjStateHeader(reader_->csv); });
}

bool ObjStateFile::readRow(ObjStateRow& row) {
    return translatingErrors([&] { return readObjStateRow(reader_->csv, row); });
}

std::size_t ObjStateFile::line() const { return reader_->csv.get_file_line(); }

}  // namespace egomap
