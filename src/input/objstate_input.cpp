#include "input/objstate_input.h"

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

bool readObjStateFields(ObjStateReader& reader, ObjStateFields& fields) {
    char* f[9] = {};
    if (!reader.read_row(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8])) return false;
    // The fields lie in the reader's line, each ended by '\0': the stretch from the first to
    // the end of the last is copied at once.
    const char* first = nullptr;
    const char* last = nullptr;
    for (const char* field : f) {
        if (field == nullptr) continue;
        if (first == nullptr || field < first) first = field;
        if (last == nullptr || field > last) last = field;
    }
    ObjStateFields::Row row;
    row.start = fields.text.size();
    row.line = reader.get_file_line();
    for (unsigned i = 0; i < 9; ++i)
        row.field[i] = f[i] == nullptr ? ObjStateFields::kAbsent : static_cast<std::uint32_t>(f[i] - first);
    if (first != nullptr) fields.text.append(first, static_cast<std::size_t>(last - first) + std::strlen(last) + 1);
    fields.rows.push_back(row);
    return true;
}

void parseObjStateFields(ObjStateFields& fields, std::size_t i, const char* fileName, ObjStateRow& row) {
    const ObjStateFields::Row& at = fields.rows[i];
    char* base = fields.text.data() + at.start;
    char* f[9] = {};
    for (unsigned k = 0; k < 9; ++k)
        if (at.field[k] != ObjStateFields::kAbsent) f[k] = base + at.field[k];
    parseFields(f, fileName, at.line, row);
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
