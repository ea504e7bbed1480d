#pragma once

#include <QByteArray>
#include <set>

namespace report {

class TFontFace;

// Big-endian fields of a font table; a field past the table's end reads as zero, so a damaged
// font gives odd figures rather than a read out of bounds.
quint16 Be16(const QByteArray &d, qsizetype at);
qint16 Sbe16(const QByteArray &d, qsizetype at);

// A TrueType program that keeps every glyph number but only the outlines the document draws, so
// the font's own glyph numbers serve as character codes. Empty when the face has no TrueType
// outlines (glyf, loca) to cut from.
QByteArray SubsetTrueType(const TFontFace &face, std::set<quint32> glyphs);

} // namespace report
