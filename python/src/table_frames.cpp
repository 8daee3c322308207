#include "table_frames.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "records.h"

namespace egomap_python {

namespace py = pybind11;

namespace {

constexpr std::size_t kFirstCapacity = 4096;

// Exact powers of ten: the divisors of the fast path below.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A number as the writer prints it ("%f": digits, a point, six digits). With at most 15 digits
// the digits are an exact double and so is the power of ten, and their quotient is rounded
// once: the correctly rounded value of the text. Anything else goes to from_chars.
bool parseReal(const char* begin, const char* end, double& value) {
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++count > 15) break;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (p == end && count > 0) {
        value = static_cast<double>(digits) / kPowersOfTen[decimals];
        if (negative) value = -value;
        return true;
    }
    const auto [last, error] = std::from_chars(begin, end, value);
    return error == std::errc() && last == end;
}

const char* comma(const char* begin, const char* end) {
    return static_cast<const char*>(std::memchr(begin, ',', static_cast<std::size_t>(end - begin)));
}

bool parseInteger(const char* begin, const char* end, std::int64_t& value) {
    const auto [last, error] = std::from_chars(begin, end, value);
    return error == std::errc() && last == end;
}

}  // namespace

const std::set<std::string>& egoMapIntegerColumns() {
    static const std::set<std::string> columns = {"playerId",
                                                  "lane_id",
                                                  "lane_type",
                                                  "lane_turn",
                                                  "road_id",
                                                  "road_fc",
                                                  "road_type",
                                                  "road_speed_max",
                                                  "road_speed_min",
                                                  "interid",
                                                  "crossid",
                                                  "stopline_id",
                                                  "stopline_type",
                                                  "stopline_ref_link",
                                                  "stopline_ref_lane",
                                                  "trafficlight_id",
                                                  "traffic_light_type",
                                                  "trafficlight_ref_link",
                                                  "traffic_head",
                                                  "sign_id",
                                                  "sign_type1",
                                                  "sign_ref_link"};
    return columns;
}

const std::set<std::string>& laneMapIntegerColumns() {
    static const std::set<std::string> columns = {"playerId", "lane_id", "lane_type"};
    return columns;
}

TableColumns::Column::Column(Column&& other) noexcept
    : name(std::move(other.name)),
      integer(other.integer),
      values(other.values),
      size(other.size),
      capacity(other.capacity) {
    other.values = nullptr;
    other.size = other.capacity = 0;
}

TableColumns::Column::~Column() { std::free(values); }

void TableColumns::Column::push(std::uint64_t bits) {
    if (size == capacity) {
        const std::size_t grown = capacity == 0 ? kFirstCapacity : 2 * capacity;
        void* more = std::realloc(values, grown * sizeof(std::uint64_t));
        if (more == nullptr) throw std::bad_alloc();
        values = static_cast<std::uint64_t*>(more);
        capacity = grown;
    }
    values[size++] = bits;
}

py::array TableColumns::Column::release() {
    // Shrunk to its size: in place for a large buffer.
    if (size > 0 && size < capacity) {
        if (void* fitted = std::realloc(values, size * sizeof(std::uint64_t)))
            values = static_cast<std::uint64_t*>(fitted);
    }
    if (size == 0) {
        if (integer) return py::array_t<std::int64_t>(0);
        return py::array_t<double>(0);
    }
    void* owned = values;
    values = nullptr;
    const auto n = static_cast<py::ssize_t>(size);
    size = capacity = 0;
    const py::capsule owner(owned, [](void* p) { std::free(p); });
    if (integer) return py::array_t<std::int64_t>(n, static_cast<const std::int64_t*>(owned), owner);
    return py::array_t<double>(n, static_cast<const double*>(owned), owner);
}

void TableColumns::take(const char* text, std::size_t size) {
    const char* end = text + size;
    const char* start = text;
    if (!partial_.empty()) {
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', size));
        if (newline == nullptr) {
            partial_.append(start, size);
            return;
        }
        partial_.append(start, newline);
        line(partial_.data(), partial_.data() + partial_.size());
        partial_.clear();
        start = newline + 1;
    }
    while (start < end) {
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        if (newline == nullptr) {
            partial_.assign(start, end);
            return;
        }
        line(start, newline);
        start = newline + 1;
    }
}

std::streamsize TableColumns::xsputn(const char* text, std::streamsize size) {
    take(text, static_cast<std::size_t>(size));
    return size;
}

TableColumns::int_type TableColumns::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        const char one = traits_type::to_char_type(c);
        take(&one, 1);
    }
    return traits_type::not_eof(c);
}

void TableColumns::header(const char* begin, const char* end) {
    named_ = true;
    for (const char* start = begin;;) {
        const char* next = comma(start, end);
        Column column;
        column.name.assign(start, next == nullptr ? end : next);
        column.integer = integerColumns_.count(column.name) != 0;
        columns_.push_back(std::move(column));
        if (next == nullptr) break;
        start = next + 1;
    }
}

void TableColumns::line(const char* begin, const char* end) {
    ++lines_;
    if (!named_) {
        header(begin, end);
        return;
    }
    const char* start = begin;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const bool last = c + 1 == columns_.size();
        const char* next = comma(start, end);
        // The last field runs to the line's end; any other to the next comma.
        const char* stop = last ? end : next;
        bool read = last ? next == nullptr : next != nullptr;
        std::uint64_t bits = 0;
        if (read && columns_[c].integer) {
            std::int64_t value = 0;
            read = parseInteger(start, stop, value);
            std::memcpy(&bits, &value, sizeof bits);
        } else if (read) {
            double value = 0;
            read = parseReal(start, stop, value);
            std::memcpy(&bits, &value, sizeof bits);
        }
        if (!read) {
            if (problem_.empty()) {
                problem_ =
                    "line " + std::to_string(lines_) + " of the table does not read back: " + std::string(begin, end);
            }
            return;  // the columns keep one length: the frame is not made
        }
        columns_[c].push(bits);
        if (!last) start = stop + 1;
    }
}

py::object TableColumns::frame() {
    py::dict frame;
    for (Column& column : columns_) frame[column.name.c_str()] = column.release();
    return dataFrame(frame);
}

}  // namespace egomap_python
