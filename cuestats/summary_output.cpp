/*
 * Turns gathered figures into the summary, as aligned text or as one JSON object. Both forms build
 * on the same small helpers that make a number into a string, and both take the kinds from a
 * sorted copy, so the table itself stays as it was. The figures must have been finished first,
 * since the canonical lines' ranges reach the fields only then. Ranges without a value still hold
 * their extreme starting bounds, so both writers check for that before showing them.
 */
#include "summary_output.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "cuekit/entry_writer.h"

namespace cuekit::cuestats {

namespace {

// Numbers as text: integer fields as "%d", reals as "%f" (the writer's own
// text for them, so that a figure reads as it does in the script), counts and
// spans in plain decimal. None of it depends on a locale.
std::string int_text(std::int32_t v) {
    char buffer[max_int_text];
    return std::string(buffer, format_int(buffer, v));
}
std::string real_text(double v) {
    char buffer[max_real_text];
    return std::string(buffer, format_real(buffer, v));
}
std::string count_text(std::uint64_t v) {
    // The largest 64-bit count has 20 digits, so the conversion always fits and its end pointer is
    // valid.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

void put(output_stream& out, const std::string& text) { out.write(text.data(), text.size()); }
void put(output_stream& out, const char* text) { out.write(text, std::strlen(text)); }

// Rows of cells, the first column left-aligned and the others right-aligned,
// two spaces apart.
void put_table(output_stream& out, const std::vector<std::vector<std::string>>& rows) {
    // The widths need a full pass before any line is written. Rows may differ in length: an
    // integer field has three cells under a header of five.
    std::vector<std::size_t> width;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i >= width.size()) width.push_back(0);
            if (row[i].size() > width[i]) width[i] = row[i].size();
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i == 0) {
                line += row[i];
                if (row.size() > 1) line.append(width[0] - row[i].size(), ' ');
            } else {
                // In a column 6 wide, a cell of 2 characters gets 2 + 6 - 2 = 6 blanks before it.
                line.append(2 + width[i] - row[i].size(), ' ');
                line += row[i];
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        put(out, line + "\n");
    }
}

std::vector<std::string> int_row(const char* name, const int_range& r) {
    return {name, int_text(r.lowest), int_text(r.highest)};
}
std::vector<std::string> real_row(const char* name, const real_range& r) {
    // Without a finite value the bounds are still infinities, so a dash stands in; the nan and inf
    // counts are shown regardless.
    return {name, r.finite ? real_text(r.lowest) : "-", r.finite ? real_text(r.highest) : "-", count_text(r.nan),
            count_text(r.inf)};
}

std::vector<kind_figures> sorted_kinds(const kind_table& kinds) {
    // Sized beforehand, because sorted() writes size() rows through a bare pointer.
    std::vector<kind_figures> rows(kinds.size());
    kinds.sorted(rows.data());
    return rows;
}

}  // namespace

void write_summary_text(const script_figures& f, output_stream& out) {
    put_table(out, {{"entries", count_text(f.entries)}, {"canonical", count_text(f.canonical)}});
    // With no entries the integer ranges are still INT32_MAX to INT32_MIN, and a span taken from
    // them would mean nothing.
    if (f.entries == 0) return;

    put(out, "\n");
    put_table(out, {{"field", "lowest", "highest", "nan", "inf"}, int_row("time", f.time), int_row("d", f.d),
                    int_row("x", f.x), int_row("y", f.y), real_row("angle", f.angle), real_row("zx", f.zx),
                    real_row("zy", f.zy), int_row("flag", f.flag)});

    put(out, "\n");
    // Times from -100 to 500 give span 600 and period 625; a span of 4294967295 wraps to period
    // 24.
    put_table(out, {{"span", count_text(f.span())}, {"period", count_text(f.period())}});

    std::vector<std::vector<std::string>> kinds = {{"kind", "entries", "lowest time", "highest time"}};
    for (const kind_figures& k : sorted_kinds(f.kinds)) {
        kinds.push_back({int_text(k.kind), count_text(k.entries), int_text(k.lowest_time), int_text(k.highest_time)});
    }
    const kind_figures& other = f.kinds.other();
    // Kinds met once the table was full share this row. It comes last, outside the order of kinds,
    // and is left out when empty.
    if (other.entries != 0) {
        kinds.push_back({"other", count_text(other.entries), int_text(other.lowest_time), int_text(other.highest_time)});
    }
    put(out, "\n");
    put_table(out, kinds);
}

namespace {

std::string json_int(bool present, std::int32_t v) { return present ? int_text(v) : "null"; }

// An integer range keeps no count of its values, so the caller says whether it has any; a real
// range has its finite count.
std::string json_range(const int_range& r, bool present) {
    return "{\"lowest\":" + json_int(present, r.lowest) + ",\"highest\":" + json_int(present, r.highest) + "}";
}

std::string json_range(const real_range& r) {
    // Only finite values reach the bounds, so the text is never an infinity or nan, which JSON
    // cannot hold as numbers.
    std::string lowest = r.finite ? real_text(r.lowest) : "null";
    std::string highest = r.finite ? real_text(r.highest) : "null";
    return "{\"lowest\":" + lowest + ",\"highest\":" + highest + ",\"nan\":" + count_text(r.nan) +
           ",\"inf\":" + count_text(r.inf) + "}";
}

// The kind is left out for the row of other kinds, which may cover several.
std::string json_kind(const kind_figures& k, bool with_kind) {
    bool present = k.entries != 0;
    return std::string("{") + (with_kind ? "\"kind\":" + int_text(k.kind) + "," : "") +
           "\"entries\":" + count_text(k.entries) + ",\"lowest_time\":" + json_int(present, k.lowest_time) +
           ",\"highest_time\":" + json_int(present, k.highest_time) + "}";
}

}  // namespace

void write_summary_json(const script_figures& f, output_stream& out) {
    bool any = f.entries != 0;
    std::string text = "{\"entries\":" + count_text(f.entries) + ",\"canonical\":" + count_text(f.canonical);
    text += ",\"time\":{\"lowest\":" + json_int(any, f.time.lowest) + ",\"highest\":" + json_int(any, f.time.highest) +
            ",\"span\":" + (any ? count_text(f.span()) : "null") + ",\"period\":" + (any ? count_text(f.period()) : "null") +
            "}";
    text += ",\"kinds\":[";
    bool first = true;
    for (const kind_figures& k : sorted_kinds(f.kinds)) {
        if (!first) text += ",";
        first = false;
        text += json_kind(k, true);
    }
    // Written even when no kind overflowed the table, with zero entries and null times, so the
    // object's keys stay the same.
    text += "],\"other_kinds\":" + json_kind(f.kinds.other(), false);
    text += ",\"d\":" + json_range(f.d, any) + ",\"x\":" + json_range(f.x, any) + ",\"y\":" + json_range(f.y, any);
    text += ",\"angle\":" + json_range(f.angle) + ",\"zx\":" + json_range(f.zx) + ",\"zy\":" + json_range(f.zy);
    text += ",\"flag\":" + json_range(f.flag, any) + "}\n";
    put(out, text);
}

}  // namespace cuekit::cuestats
