/*
 * Loads an .xlsx archive into memory and serves its parts and worksheet cells. The constructor's
 * order matters: the directory index must be filled first, because the style and string readers
 * fetch their parts through it. Each sheet() call parses its worksheet anew and turns the style
 * and string numbers in the cells into values through the two tables built at construction.
 * Nothing changes after the constructor ends, and a file that cannot be read as expected ends in
 * std::runtime_error.
 */
#pragma once

// A small reader of what the tests write as .xlsx: the zip's central directory, raw deflate through
// zlib, the first worksheets' cells with their types and number formats. Enough to check values
// and types, nothing more.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace quorvan::test {

// Type stays Empty both for a cell element without a value and for the gaps sheet() pads between
// cells. A Boolean keeps its value in number.
struct XlsxCell {
    enum class Type { Empty, Number, Text, Boolean } type = Type::Empty;
    double number = 0;
    QString text;
    QString format; // the number format code of the cell's style ("" for General)
};

class XlsxFile {
public:
    explicit XlsxFile(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot open xlsx");
        }
        m_zip = f.readAll();
        readDirectory();
        readStyles();
        readSharedStrings();
    }

    // The names come out sorted, since the index is a QMap, and not in archive order.
    QStringList parts() const { return m_entries.keys(); }
    QByteArray part(const QString &name) const
    {
        const auto it = m_entries.find(name);
        if (it == m_entries.end()) {
            throw std::runtime_error(("no part " + name).toStdString());
        }
        const Entry &e = *it;
        // Zip numbers are little-endian. The quint8 casts matter where char is signed: a byte of
        // 0x80 or more would otherwise widen to a negative int and overwrite the high bits.
        const auto u16 = [&](qsizetype at) { return quint16(quint8(m_zip[at]) | (quint8(m_zip[at + 1]) << 8)); };
        // A local header is 30 fixed bytes, then the name and an extra field whose lengths stand
        // at offsets 26 and 28. They are read here because the local extra field may differ in
        // length from the directory's. With a 13-byte name and no extra field the data starts at
        // localHeader + 43.
        const qsizetype data = e.localHeader + 30 + u16(e.localHeader + 26) + u16(e.localHeader + 28);
        const QByteArray packed = m_zip.mid(data, e.packedSize);
        if (e.method == 0) {
            return packed;
        }
        // The buffer has the full unpacked size from the directory, so one inflate call with
        // Z_FINISH can complete the stream.
        QByteArray out(static_cast<qsizetype>(e.size), '\0');
        z_stream s{};
        // Negative window bits select raw deflate, without the zlib header and checksum, which is
        // how zip stores it.
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        s.avail_in = static_cast<uInt>(packed.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&s, Z_FINISH);
        // Releases the zlib state before the result is checked, so the throw below does not leak
        // it.
        inflateEnd(&s);
        if (rc != Z_STREAM_END) {
            throw std::runtime_error("bad deflate");
        }
        return out;
    }

    // Rows of worksheet n (1-based) as cells, by row and column index from 0.
    std::vector<std::vector<XlsxCell>> sheet(int n) const
    {
        std::vector<std::vector<XlsxCell>> rows;
        QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
        // The cell, its position and its type are kept outside the loop, because one cell is
        // spread over several tokens: the start tag, the value and the end tag that stores it.
        XlsxCell cell;
        int row = 0, column = 0;
        QString type;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("c")) {
                const QString ref = x.attributes().value(QLatin1String("r")).toString();
                column = 0;
                int i = 0;
                // Column letters are base-26 digits from 1 to 26 with no zero. For "AB12", A gives
                // 1, B gives 1 * 26 + 2 = 28, and the decrement makes index 27; the remaining "12"
                // becomes row 11.
                while (i < ref.size() && ref[i].isLetter()) {
                    column = column * 26 + (ref[i].unicode() - 'A' + 1);
                    ++i;
                }
                --column;
                row = ref.mid(i).toInt() - 1;
                type = x.attributes().value(QLatin1String("t")).toString();
                cell = XlsxCell();
                // A cell without a style attribute converts to 0 and so gets the first format,
                // which is the default style.
                cell.format = m_formats.value(x.attributes().value(QLatin1String("s")).toInt());
            } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                const QString v = x.readElementText();
                if (type == QLatin1String("s")) {
                    cell.type = XlsxCell::Type::Text;
                    // Here the value is an index into the shared table, not the text itself.
                    cell.text = m_strings.value(v.toInt());
                } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                    cell.type = XlsxCell::Type::Text;
                    // Appended, because inline rich text arrives as several runs, each with its
                    // own t element.
                    cell.text += v;
                } else if (type == QLatin1String("b")) {
                    cell.type = XlsxCell::Type::Boolean;
                    cell.number = v.toDouble();
                } else {
                    cell.type = XlsxCell::Type::Number;
                    cell.number = v.toDouble();
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                // Rows grow only as far as their cells reach, so their lengths differ and callers
                // must check sizes before indexing. A lone cell C5 gives five rows, the last with
                // three cells and the others empty.
                if (rows.size() <= static_cast<size_t>(row)) {
                    rows.resize(static_cast<size_t>(row) + 1);
                }
                auto &r = rows[static_cast<size_t>(row)];
                if (r.size() <= static_cast<size_t>(column)) {
                    r.resize(static_cast<size_t>(column) + 1);
                }
                r[static_cast<size_t>(column)] = cell;
            }
        }
        return rows;
    }

private:
    struct Entry {
        quint16 method = 0;
        quint32 packedSize = 0, size = 0, localHeader = 0;
    };
    void readDirectory()
    {
        const auto u16 = [&](qsizetype at) { return quint16(quint8(m_zip[at]) | (quint8(m_zip[at + 1]) << 8)); };
        const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
        // The end record stands at the tail of the archive, so the search runs backwards.
        qsizetype end = m_zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
        if (end < 0) {
            throw std::runtime_error("not a zip");
        }
        const int count = u16(end + 10);
        qsizetype at = u32(end + 16);
        for (int i = 0; i < count; ++i) {
            Entry e;
            e.method = u16(at + 10);
            e.packedSize = u32(at + 20);
            e.size = u32(at + 24);
            const int nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
            e.localHeader = u32(at + 42);
            const QString name = QString::fromUtf8(m_zip.mid(at + 46, nameLength));
            // ZIP64: the real sizes and offset stand in the extra field.
            qsizetype x = at + 46 + nameLength;
            // The extra field is a chain of blocks, each with a 2-byte id, a 2-byte length and its
            // data.
            while (x < at + 46 + nameLength + extra) {
                const quint16 id = u16(x), length = u16(x + 2);
                if (id == 1) {
                    qsizetype p = x + 4;
                    // The ZIP64 block holds only the values whose 32-bit field is all ones, in
                    // this fixed order, so p advances only past those present. If only the offset
                    // overflowed, it stands first, at x + 4. The low half of each 8-byte value is
                    // read, which covers values below 4 GiB.
                    if (e.size == 0xFFFFFFFFu) {
                        e.size = u32(p);
                        p += 8;
                    }
                    if (e.packedSize == 0xFFFFFFFFu) {
                        e.packedSize = u32(p);
                        p += 8;
                    }
                    if (e.localHeader == 0xFFFFFFFFu) {
                        e.localHeader = u32(p);
                    }
                }
                x += 4 + length;
            }
            m_entries.insert(name, e);
            at += 46 + nameLength + extra + comment;
        }
    }
    void readStyles()
    {
        QXmlStreamReader x(part(QStringLiteral("xl/styles.xml")));
        // Format 14 is built in and is normally not declared in the styles part, so it is seeded
        // here; other undeclared ids yield an empty code.
        QHash<int, QString> codes{{14, QStringLiteral("dd.mm.yyyy")}};
        // Elements named xf also occur in cellStyleXfs, and counting those would shift the style
        // numbers that cells refer to.
        bool inXfs = false;
        int index = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                             x.attributes().value(QLatin1String("formatCode")).toString());
            } else if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) {
                inXfs = true;
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            } else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                m_formats.insert(index++, codes.value(x.attributes().value(QLatin1String("numFmtId")).toInt()));
            }
        }
    }
    void readSharedStrings()
    {
        // The part is optional, and part() would throw on its absence.
        if (!m_entries.contains(QStringLiteral("xl/sharedStrings.xml"))) {
            return;
        }
        QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml")));
        // Starts at -1 so that the first si element becomes string 0.
        int index = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                ++index;
            } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
                // Joins the runs of a rich text entry into one string.
                m_strings[index] += x.readElementText();
            }
        }
    }

    QByteArray m_zip;
    QMap<QString, Entry> m_entries;
    // Keyed by position in cellXfs, the number a cell carries in its s attribute.
    QHash<int, QString> m_formats;
    QHash<int, QString> m_strings;
};

} // namespace quorvan::test
