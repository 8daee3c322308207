/*
 * Turns comma-separated text that arrives in pieces of any size into one typed buffer per column,
 * and the buffers into numpy arrays. take(), called directly or through the stream overrides, cuts
 * the text into lines; the first makes the columns, later ones are parsed field by field and
 * pushed. For reading on several threads, sameColumns() gives empty tables that are filled
 * separately, and frame() joins them in order. An unparsable line throws nothing: it is noted in
 * problem_, which the caller has to check before asking for the frame.
 */
#include "table_frames.h"

#include <sys/mman.h>

#include <charconv>
#include <cstring>
#include <new>

#include "records.h"

namespace egomap_python {

namespace py = pybind11;

namespace {

// Counted in values, not bytes: 4096 values of 8 bytes make a first mapping of 32 KiB.
constexpr std::size_t kFirstCapacity = 4096;

// Column buffers are mappings of their own: they grow by moving pages (mremap), and their
// memory goes back to the system the moment they are unmapped, which malloc's arenas would
// keep for later.
std::uint64_t* mapValues(std::uint64_t* values, std::size_t oldCapacity, std::size_t capacity) {
    const std::size_t bytes = capacity * sizeof(std::uint64_t);
    // mremap may move the block, so the old pointer is dead once this succeeds. On failure the old
    // mapping is untouched and the caller's column, not yet reassigned, still owns it.
    void* p = values == nullptr ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                : ::mremap(values, oldCapacity * sizeof(std::uint64_t), bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::uint64_t*>(p);
}

void unmapValues(std::uint64_t* values, std::size_t capacity) {
    if (values != nullptr) ::munmap(values, capacity * sizeof(std::uint64_t));
}

// What a frame's array keeps of its buffer, to unmap it with the array.
struct Mapping {
    // Has to be the capacity rather than the number of values, since the whole mapping is to be
    // unmapped.
    std::uint64_t* values;
    std::size_t capacity;
};

// Exact powers of ten: the divisors of the fast path below.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A number as the writer prints it ("%f": digits, a point, six digits). With at most 15 digits
// the digits are an exact double and so is the power of ten, and their quotient is rounded
// once: the correctly rounded value of the text. Anything else goes to from_chars.
bool parseReal(const char* begin, const char* end, double& value) {
    // For "-12.500000" the loop gathers digits = 12500000 and decimals = 6, and 12500000 / 1e6
    // negated gives -12.5.
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // A sixteenth digit leaves p short of end, which sends the text to from_chars. Leading
            // zeros count too, and decimals stays at 15 or below, the last index of kPowersOfTen.
            if (++count > 15) break;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // The count test keeps an empty field, "-" or "." from being read as zero; from_chars then
    // refuses them.
    if (p == end && count > 0) {
        value = static_cast<double>(digits) / kPowersOfTen[decimals];
        if (negative) value = -value;
        return true;
    }
    // Starts over from begin, sign included. Text left over after the number, such as a second
    // point, makes the field unreadable.
    const auto [last, error] = std::from_chars(begin, end, value);
    return error == std::errc() && last == end;
}

const char* comma(const char* begin, const char* end) {
    return static_cast<const char*>(std::memchr(begin, ',', static_cast<std::size_t>(end - begin)));
}

// The whole field must be an integer in the int64 range: "12.0" stops at the point and is refused,
// as are an empty field and an overflowing one.
bool parseInteger(const char* begin, const char* end, std::int64_t& value) {
    const auto [last, error] = std::from_chars(begin, end, value);
    return error == std::errc() && last == end;
}

}  // namespace

// Names are matched exactly against the header line. The set is static because each TableColumns
// keeps only a pointer to it.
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
    // The source must let go of the buffer, or both destructors would unmap it. Columns do move,
    // whenever the vector holding them reallocates.
    other.values = nullptr;
    other.size = other.capacity = 0;
}

TableColumns::Column::~Column() { unmapValues(values, capacity); }

void TableColumns::Column::push(std::uint64_t bits) {
    if (size == capacity) {
        // Doubling keeps the number of remappings small: 4096, 8192, 16384 values and so on.
        const std::size_t grown = capacity == 0 ? kFirstCapacity : 2 * capacity;
        values = mapValues(values, capacity, grown);
        capacity = grown;
    }
    values[size++] = bits;
}

// Sizes are summed first so that the buffer grows at most once: 3 values here and parts of 2 and 4
// give room for 9. The parts are appended in vector order, which is what keeps the rows in file
// order.
py::array TableColumns::Column::release(std::vector<TableColumns>& rest, std::size_t index) {
    std::size_t total = size;
    for (const TableColumns& part : rest) total += part.columns_[index].size;
    // With no values there is no mapping to hand over, and mmap refuses a length of zero.
    if (total == 0) {
        if (integer) return py::array_t<std::int64_t>(0);
        return py::array_t<double>(0);
    }
    if (total > capacity) {  // this column's values and the others', in one buffer
        values = mapValues(values, capacity, total);
        capacity = total;
    }
    for (TableColumns& part : rest) {
        Column& other = part.columns_[index];
        if (other.size != 0) std::memcpy(values + size, other.values, other.size * sizeof(std::uint64_t));
        size += other.size;
        unmapValues(other.values, other.capacity);  // freed as copied: the peak stays near one table
        other.values = nullptr;
        other.size = other.capacity = 0;
    }
    auto* mapping = new Mapping{values, capacity};
    const auto n = static_cast<py::ssize_t>(size);
    // Ownership has passed to mapping, so the column forgets the buffer and its destructor will
    // not unmap memory an array still uses.
    values = nullptr;
    size = capacity = 0;
    const py::capsule owner(mapping, [](void* p) {
        auto* m = static_cast<Mapping*>(p);
        unmapValues(m->values, m->capacity);
        delete m;
    });
    // Given a base object, the array uses the memory in place and keeps the capsule alive; the
    // capsule's destructor unmaps the buffer when the last reference goes.
    if (integer) return py::array_t<std::int64_t>(n, reinterpret_cast<const std::int64_t*>(mapping->values), owner);
    return py::array_t<double>(n, reinterpret_cast<const double*>(mapping->values), owner);
}

TableColumns TableColumns::sameColumns() const {
    TableColumns other(*integerColumns_);
    // With named_ copied from a table that has read its header, the first line the new table takes
    // is parsed as data.
    other.named_ = named_;
    other.lines_ = lines_;
    for (const Column& column : columns_) {
        Column copy;
        copy.name = column.name;
        copy.integer = column.integer;
        other.columns_.push_back(std::move(copy));
    }
    return other;
}

void TableColumns::take(const char* text, std::size_t size) {
    const char* end = text + size;
    const char* start = text;
    // Finishes the line begun by an earlier piece: "1,2" followed by "3\n4" yields the line "1,23"
    // and leaves "4" waiting in partial_.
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

// No put area is ever set up, so single characters written to the stream arrive here one at a
// time.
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
        column.integer = integerColumns_->count(column.name) != 0;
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
        // Checks the number of fields: a missing comma before the last column means too few, a
        // comma inside the last field too many.
        bool read = last ? next == nullptr : next != nullptr;
        std::uint64_t bits = 0;
        if (read && columns_[c].integer) {
            std::int64_t value = 0;
            read = parseInteger(start, stop, value);
            // Copies the bit pattern unchanged, so that release() can view the same 8 bytes as
            // int64 or double.
            std::memcpy(&bits, &value, sizeof bits);
        } else if (read) {
            double value = 0;
            read = parseReal(start, stop, value);
            std::memcpy(&bits, &value, sizeof bits);
        }
        if (!read) {
            // Only the first bad line is kept; later lines are still parsed.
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

// Call only while problem() is empty, because a line that fails partway has already pushed its
// earlier fields. The buffers leave the columns here, so a second call would give a frame without
// rows.
py::object TableColumns::frame(std::vector<TableColumns>& rest) {
    py::dict frame;
    for (std::size_t c = 0; c < columns_.size(); ++c) frame[columns_[c].name.c_str()] = columns_[c].release(rest, c);
    return dataFrame(frame);
}

}  // namespace egomap_python
