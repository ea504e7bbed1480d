#pragma once

namespace formvane {

// What the property panel edits: the report itself, its page, a band, an object or a total.
// Plain data, so the rules and property tables below the document can name it.
struct TEditTarget {
    enum class Kind { Report, Page, Band, Object, Total };
    Kind kind = Kind::Page;
    int band = -1;  // Band, Object
    int index = -1; // Object, Total
    bool operator==(const TEditTarget &o) const { return kind == o.kind && band == o.band && index == o.index; }
};

} // namespace formvane
