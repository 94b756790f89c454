/*
 * Turns Matrix Market text into upper-triangle CSR arrays, pairs two such matrices on one pattern,
 * and writes a triangle back as text. Reading goes line by line through a Source, which counts
 * lines for the error messages; each entry is mirrored into the upper triangle, then sorted by a
 * packed row and column key, merged per position and laid out row by row. Pairing merges the rows
 * of both matrices in step, which works only on ascending columns, so check_upper verifies the
 * arrays first. The writer runs the same check without the ordering demand before it emits
 * anything.
 */
#include "matrix_market.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string_view>

namespace nsolverb::models {
namespace {

// One input line at a time, with its number for the messages.
class Source {
public:
    // Both arguments are kept as references, so the stream and the name must outlive the Source.
    Source(std::istream& in, const std::string& name) : in_(in), name_(name) {}

    // The count rises only on a successful read, so an error raised at end of input cites the last
    // line that exists. A trailing carriage return is dropped because is_space does not treat it
    // as a separator and it would otherwise stick to the last field.
    bool next(std::string& line) {
        if (!std::getline(in_, line)) return false;
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw MatrixMarketError(name_ + ":" + std::to_string(number_) + ": " + what);
    }
    // For errors found once all entries have been merged, or in an empty input, where the current
    // line number would point at nothing useful.
    [[noreturn]] void fail_whole(const std::string& what) const {
        throw MatrixMarketError(name_ + ": " + what);
    }

private:
    std::istream& in_;
    const std::string& name_;
    long long number_ = 0;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The first few whitespace-separated fields of a line, and how many there are in all
// (counted up to one more than kept, enough to tell a line with too many).
struct Fields {
    // Five is the length of the header line, the longest line that is parsed by field.
    static constexpr std::size_t kept = 5;
    // Views into the string given to split; they dangle as soon as that string is overwritten by
    // the next line.
    std::array<std::string_view, kept> field;
    std::size_t count = 0;
    std::string_view operator[](std::size_t i) const { return field[i]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
};

Fields split(std::string_view s) {
    Fields f;
    std::size_t i = 0;
    // Stops once the count reaches six, so a very long line is not scanned to its end. A six-word
    // header gives count 6 with five fields kept, and the exact size tests in the callers reject
    // it.
    while (i < s.size() && f.count <= Fields::kept) {
        while (i < s.size() && is_space(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        // Trailing blanks leave an empty range here, which must not count as a field. Every kept
        // field therefore has at least one character, and skippable may call front() on the first.
        if (i > start) {
            if (f.count < Fields::kept) f.field[f.count] = s.substr(start, i - start);
            ++f.count;
        }
    }
    return f;
}

// A blank line or a comment.
bool skippable(const Fields& f) { return f.empty() || f[0].front() == '%'; }

std::string lower_case(std::string_view s) {
    std::string r(s);
    // tolower is undefined for negative arguments other than EOF, hence the detour through
    // unsigned char for bytes above 127.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Long tokens are cut to 40 characters so that a malformed file cannot flood the message.
std::string quoted(std::string_view s) {
    constexpr std::size_t shown = 40;
    std::string r(1, '\'');
    r.append(s.substr(0, shown));
    r.append(s.size() > shown ? "...'" : "'");
    return r;
}

long long parse_integer(const Source& src, std::string_view token, const char* what) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec == std::errc::result_out_of_range)
        src.fail(std::string(what) + " " + quoted(token) + " out of range");
    // from_chars stops at the first character it cannot use, so the end has to be compared too:
    // "3.5" parses as 3 and is rejected for the leftover ".5".
    if (ec != std::errc() || end != token.data() + token.size())
        src.fail(std::string(what) + " " + quoted(token) + " is not an integer");
    return v;
}

double parse_value(const Source& src, std::string_view token) {
    std::string_view t = token;
    // from_chars does not accept a leading plus sign, which number files may carry.
    if (t.size() > 1 && t.front() == '+') t.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars reads "inf" and "nan" without an error, so finiteness needs its own test.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(v)))
        src.fail("value " + quoted(token) + " is not a finite number");
    if (ec != std::errc() || end != t.data() + t.size())
        src.fail("value " + quoted(token) + " is not a number");
    return v;
}

std::string number(double v) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Throws std::invalid_argument unless (ia, ja, values) is an upper triangle of order n in
// one-based CSR whose row starts stay inside ja and values; with `ascending`, the columns of
// every row must also be strictly ascending.
std::size_t check_upper(const char* who, int n, std::span<const int> ia, std::span<const int> ja,
                        std::span<const double> values, bool ascending) {
    const auto fail = [who](const char* what) {
        throw std::invalid_argument(std::string(who) + ": " + what);
    };
    if (n < 1 || ia.size() < static_cast<std::size_t>(n) + 1 || ia[0] != 1)
        fail("bad order or row starts");
    // Starting at 1 and never decreasing, the row starts all lie between 1 and the last one, so
    // comparing the last against the array sizes bounds every row. This has to come before the
    // loop that reads ja.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        if (ia[i + 1] < ia[i]) fail("row starts decrease");
    const std::size_t stored = static_cast<std::size_t>(ia[static_cast<std::size_t>(n)] - 1);
    if (stored > ja.size() || stored > values.size())
        fail("fewer entries than the row starts count");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        for (std::size_t q = static_cast<std::size_t>(ia[i] - 1);
             q < static_cast<std::size_t>(ia[i + 1] - 1); ++q) {
            // Row i is zero-based and columns are one-based, so the diagonal is column i + 1. With
            // n = 3 and i = 1, columns 2 and 3 pass and column 1 is refused.
            if (ja[q] < static_cast<int>(i) + 1 || ja[q] > n)
                fail("column outside the upper triangle");
            // The first entry of a row has no predecessor in that row and is not compared. Equal
            // columns fail as well, so duplicates are refused.
            if (ascending && q > static_cast<std::size_t>(ia[i] - 1) && ja[q] <= ja[q - 1])
                fail("columns not ascending");
        }
    return stored;
}

// Separate bits, so that the sides seen at one position can be or-ed into a mask.
enum Side : unsigned char { diagonal = 1, upper = 2, lower = 4 };

// An entry moved to the upper triangle, zero-based, with the triangle it was given in.
struct Entry {
    // Comparing keys as integers orders by row, then by column. As the row never exceeds the
    // column here, a diagonal entry has the smallest key of its row.
    std::uint64_t key;  // row << 32 | column
    double value;
    unsigned char side;
};

std::uint64_t key_of(long long row, long long column) {
    return static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint64_t>(column);
}

struct Header {
    bool symmetric;
    long long n, entries;
};

Header read_header(Source& src) {
    std::string line;
    if (!src.next(line)) src.fail_whole("empty, no Matrix Market header");
    const auto t = split(line);
    if (t.empty() || lower_case(t[0]) != "%%matrixmarket")
        src.fail("first line is not a %%MatrixMarket header");
    if (t.size() != 5) src.fail("header needs: %%MatrixMarket matrix coordinate real symmetric");
    if (lower_case(t[1]) != "matrix") src.fail("object " + quoted(t[1]) + " is not a matrix");
    if (lower_case(t[2]) != "coordinate")
        src.fail("format " + quoted(t[2]) + " is not supported, only coordinate");
    // Copied into strings because the loop below overwrites the line that t points into.
    const std::string field = lower_case(t[3]);
    if (field != "real" && field != "integer" && field != "double")
        src.fail("field " + quoted(t[3]) + " is not supported, only real or integer");
    const std::string symmetry = lower_case(t[4]);
    if (symmetry != "symmetric" && symmetry != "general")
        src.fail("symmetry " + quoted(t[4]) + " is not supported, only symmetric or general");

    Fields s;
    do {
        if (!src.next(line)) src.fail("no size line");
        s = split(line);
    } while (skippable(s));
    if (s.size() != 3) src.fail("size line needs three integers: rows columns entries");
    const long long rows = parse_integer(src, s[0], "row count");
    const long long columns = parse_integer(src, s[1], "column count");
    const long long entries = parse_integer(src, s[2], "entry count");
    if (rows != columns) src.fail("matrix is not square");
    // INT_MAX itself is refused so that the n + 1 row starts and one-based indices still fit an
    // int.
    if (rows < 1 || rows >= INT_MAX) src.fail("order " + std::string(s[0]) + " out of range");
    if (entries < 0 || entries > INT_MAX)
        src.fail("entry count " + std::string(s[2]) + " out of range");
    return {symmetry == "symmetric", rows, entries};
}

}  // namespace

CsrMatrix read_matrix_market(std::istream& in, const std::string& name) {
    Source src(in, name);
    const Header h = read_header(src);

    std::vector<Entry> entries;
    // The announced count is not yet backed by data, so at most 1048576 entries are reserved up
    // front and the vector grows from there.
    entries.reserve(static_cast<std::size_t>(std::min<long long>(h.entries, 1 << 20)));
    std::string line;
    while (static_cast<long long>(entries.size()) < h.entries) {
        if (!src.next(line))
            src.fail("ends after " + std::to_string(entries.size()) + " of the " +
                     std::to_string(h.entries) + " entries announced");
        const Fields t = split(line);
        if (skippable(t)) continue;
        if (t.size() != 3) src.fail("entry needs three fields: row column value");
        const long long i = parse_integer(src, t[0], "row index");
        const long long j = parse_integer(src, t[1], "column index");
        if (i < 1 || i > h.n || j < 1 || j > h.n)
            src.fail("index (" + std::string(t[0]) + ", " + std::string(t[1]) +
                     ") outside the order " + std::to_string(h.n));
        const double v = parse_value(src, t[2]);
        const Side side = i == j ? diagonal : (i < j ? upper : lower);
        // Swapping to (min, max) mirrors a lower entry: row 3, column 1 becomes the zero-based
        // pair (0, 2) with side lower.
        entries.push_back({key_of(std::min(i, j) - 1, std::max(i, j) - 1), v, side});
    }
    // The rest of the input may hold only blank and comment lines.
    while (src.next(line))
        if (!skippable(split(line)))
            src.fail("more entries than the " + std::to_string(h.entries) + " announced");

    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });

    // one value per position; then the rows, with every diagonal stored
    const auto position = [](std::uint64_t key) {
        std::string r(1, '(');
        r.append(std::to_string((key >> 32) + 1));
        r.append(", ");
        r.append(std::to_string((key & 0xffffffffu) + 1));
        r.push_back(')');
        return r;
    };
    std::vector<Entry> merged;
    merged.reserve(entries.size());
    // Each pass handles one run of equal keys, from a up to b. Upper and lower contributions are
    // summed apart; diagonal ones go into from_upper.
    for (std::size_t a = 0; a < entries.size();) {
        std::size_t b = a;
        double from_upper = 0.0, from_lower = 0.0;
        unsigned char sides = 0;
        for (; b < entries.size() && entries[b].key == entries[a].key; ++b) {
            (entries[b].side == lower ? from_lower : from_upper) += entries[b].value;
            sides = static_cast<unsigned char>(sides | entries[b].side);
        }
        double value = from_upper + from_lower;
        if (h.symmetric && (sides & upper) && (sides & lower))
            src.fail_whole("entry " + position(entries[a].key) +
                           " is given in both triangles of a symmetric matrix");
        // Duplicates are summed before the comparison, so 1 and 2 above the diagonal match a
        // single 3 below. A side that is absent counts as 0, so a lone nonzero fails, while two
        // zero sums pass. Only the upper sum is kept, since adding both would double the value.
        if (!h.symmetric && !(sides & diagonal)) {
            if (std::abs(from_upper - from_lower) >
                1e-12 * std::max(std::abs(from_upper), std::abs(from_lower)))
                src.fail_whole("general matrix is not symmetric at " + position(entries[a].key) +
                               ": " + number(from_upper) + " above the diagonal, " +
                               number(from_lower) + " below");
            value = from_upper;
        }
        merged.push_back({entries[a].key, value, sides});
        a = b;
    }
    // Frees the unmerged entries before the result arrays are allocated, which lowers the peak
    // memory.
    entries.clear();
    entries.shrink_to_fit();

    CsrMatrix m;
    m.n = static_cast<int>(h.n);
    m.ia.reserve(static_cast<std::size_t>(h.n) + 1);
    m.ia.push_back(1);
    std::size_t next = 0;
    for (long long row = 0; row < h.n; ++row) {
        // The diagonal would be the next key if the file had it, so a different key, or none left,
        // means it is missing and a zero goes in first. This also gives rows without any entry
        // their diagonal.
        if (next >= merged.size() || merged[next].key != key_of(row, row)) {
            m.ja.push_back(static_cast<int>(row) + 1);
            m.values.push_back(0.0);
        }
        for (; next < merged.size() && (merged[next].key >> 32) == static_cast<std::uint64_t>(row);
             ++next) {
            m.ja.push_back(static_cast<int>(merged[next].key & 0xffffffffu) + 1);
            m.values.push_back(merged[next].value);
        }
        // Tested before the cast below, so that the size plus one fits an int.
        if (m.ja.size() >= static_cast<std::size_t>(INT_MAX))
            src.fail_whole("more stored entries than 32-bit indices can count");
        m.ia.push_back(static_cast<int>(m.ja.size()) + 1);
    }
    return m;
}

CsrMatrix read_matrix_market(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MatrixMarketError(path + ": cannot open: " + std::strerror(errno));
    return read_matrix_market(in, path);
}

SymmetricPencil common_pattern(const CsrMatrix& K, const CsrMatrix& M) {
    // The merge below depends on strictly ascending columns, and bad arrays end in
    // std::invalid_argument rather than MatrixMarketError.
    check_upper("common_pattern", K.n, K.ia, K.ja, K.values, true);
    check_upper("common_pattern", M.n, M.ia, M.ja, M.values, true);
    if (K.n != M.n)
        throw MatrixMarketError("stiffness of order " + std::to_string(K.n) +
                                " and mass of order " + std::to_string(M.n) + " do not pair");
    SymmetricPencil p;
    p.n = K.n;
    p.ia.reserve(static_cast<std::size_t>(K.n) + 1);
    p.ia.push_back(1);
    // Upper bound of the union, reached when the two patterns share no position.
    const std::size_t most = K.ja.size() + M.ja.size();
    p.ja.reserve(most);
    p.K.reserve(most);
    p.M.reserve(most);
    for (std::size_t row = 0; row < static_cast<std::size_t>(K.n); ++row) {
        std::size_t a = static_cast<std::size_t>(K.ia[row] - 1);
        std::size_t b = static_cast<std::size_t>(M.ia[row] - 1);
        const std::size_t a_end = static_cast<std::size_t>(K.ia[row + 1] - 1);
        const std::size_t b_end = static_cast<std::size_t>(M.ia[row + 1] - 1);
        while (a < a_end || b < b_end) {
            // A finished row yields INT_MAX, so the minimum comes from the other matrix. With K
            // columns 1, 3 and M columns 1, 2 the row becomes 1, 2, 3, where K gets a zero at 2
            // and M at 3.
            const int ka = a < a_end ? K.ja[a] : INT_MAX, mb = b < b_end ? M.ja[b] : INT_MAX;
            const int column = std::min(ka, mb);
            p.ja.push_back(column);
            // The index advances only for a matrix that holds this column; a shared column
            // advances both.
            p.K.push_back(ka == column ? K.values[a++] : 0.0);
            p.M.push_back(mb == column ? M.values[b++] : 0.0);
        }
        if (p.ja.size() >= static_cast<std::size_t>(INT_MAX))
            throw MatrixMarketError("common pattern: more stored entries than 32-bit indices");
        p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
    }
    return p;
}

SymmetricPencil read_matrix_market_pencil(const std::string& stiffness_path,
                                          const std::string& mass_path) {
    return common_pattern(read_matrix_market(stiffness_path), read_matrix_market(mass_path));
}

void write_matrix_market(std::ostream& out, int n, std::span<const int> ia, std::span<const int> ja,
                         std::span<const double> values, const std::string& comment) {
    // Ascending order is not required, because entries are written in the order they are stored.
    const std::size_t stored = check_upper("write_matrix_market", n, ia, ja, values, false);

    out << "%%MatrixMarket matrix coordinate real symmetric\n";
    std::size_t from = 0;
    while (from < comment.size()) {
        // find returns npos on the last line, which min turns into the end of the text. An empty
        // comment writes no line, and "a\nb" writes two.
        const std::size_t to = std::min(comment.find('\n', from), comment.size());
        out << "% " << std::string_view(comment).substr(from, to - from) << '\n';
        from = to + 1;
    }
    out << n << ' ' << n << ' ' << stored << '\n';
    // lower triangle, column by column: (j, i) for every stored (i, j) of the upper one
    char buffer[96];
    // An upper entry in row 1, column 3 is written as "3 1 value", so the column goes out first.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        for (std::size_t q = static_cast<std::size_t>(ia[i] - 1);
             q < static_cast<std::size_t>(ia[i + 1] - 1); ++q) {
            // Both indices have at most ten digits and a shortest double at most 24 characters, so
            // the line fits the 96 bytes. The value's limit leaves one byte for the newline.
            char* p = std::to_chars(buffer, buffer + 32, ja[q]).ptr;
            *p++ = ' ';
            p = std::to_chars(p, p + 16, i + 1).ptr;
            *p++ = ' ';
            p = std::to_chars(p, buffer + sizeof buffer - 1, values[q]).ptr;
            *p++ = '\n';
            out.write(buffer, p - buffer);
        }
    // A failed write leaves the stream in an error state, so one test after the loop covers all of
    // them.
    if (!out) throw MatrixMarketError("write_matrix_market: write failed");
}

void write_matrix_market(const std::string& path, int n, std::span<const int> ia,
                         std::span<const int> ja, std::span<const double> values,
                         const std::string& comment) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw MatrixMarketError(path + ": cannot open for writing: " + std::strerror(errno));
    write_matrix_market(out, n, ia, ja, values, comment);
    // Closing flushes what is still buffered, and a failure there, such as a full disk, shows only
    // in the test that follows.
    out.close();
    if (!out) throw MatrixMarketError(path + ": write failed");
}

}  // namespace nsolverb::models
