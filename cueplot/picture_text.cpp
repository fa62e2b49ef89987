/*
 * Formats numbers directly in space reserved from the output stream, then commits up to the end of
 * the text. Unwanted trailing characters are dropped by committing an earlier end.
 */
#include "picture_text.h"

#include <cmath>

#include "cuekit/entry_writer.h"

namespace cuekit::cueplot {

void picture_text::integer(int32_t value) {
    char* p = out_.reserve(cuekit::max_int_text);
    out_.commit(cuekit::format_int(p, value));
}

void picture_text::whole(int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) {
        integer(static_cast<int32_t>(value));
        return;
    }
    // "%f" of an integral double is its exact digits and ".000000".
    char* p = out_.reserve(cuekit::max_real_text);
    char* end = cuekit::format_real(p, static_cast<double>(value));
    out_.commit(end - 7);
}

void picture_text::coordinate(double value) {
    double hundredths = std::round(value * 100.0);
    // Tested after rounding, so -0.004 gives "0" and not a negative zero; NaN and infinities also
    // become 0, keeping the output a plain number.
    if (hundredths == 0.0 || !std::isfinite(hundredths)) {
        *this << '0';
        return;
    }
    // "%f" of k/100 ends in four zeros after the two decimals that matter.
    char* p = out_.reserve(cuekit::max_real_text);
    char* end = cuekit::format_real(p, hundredths / 100.0) - 4;
    // 12.50 loses one zero and becomes 12.5; 3.00 becomes 3.0 here, then the next line takes the
    // point and the zero together, leaving 3.
    if (end[-1] == '0') --end;
    if (end[-1] == '0') end -= 2;
    out_.commit(end);
}

void picture_text::script_real(double value) {
    if (std::isnan(value)) {
        *this << "NaN";
    } else if (std::isinf(value)) {
        *this << (value > 0 ? "Infinity" : "-Infinity");
    } else {
        char* p = out_.reserve(cuekit::max_real_text);
        out_.commit(cuekit::format_real(p, value));
    }
}

void picture_text::escaped(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '&': *this << "&amp;"; break;
            case '<': *this << "&lt;"; break;
            case '>': *this << "&gt;"; break;
            case '"': *this << "&quot;"; break;
            case '\'': *this << "&#39;"; break;
            default: *this << (c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
        }
    }
}

}  // namespace cuekit::cueplot
