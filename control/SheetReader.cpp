// Reading what a spreadsheet saved: CSV text in either of the encodings Russian Excel writes, and
// the parts of an .xlsx (a zip of XML) that hold the first sheet's cells.

#include "SheetReader.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "RegularFile.h"
#include "Win1251.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <zlib.h>

namespace quorvan {

namespace {

const QString Broken = QStringLiteral("Файл .xlsx повреждён или не является книгой Excel.");

// The parts of a zip archive by name, unpacked on request.
class TZip {
public:
    explicit TZip(const QByteArray &bytes) : m_bytes(bytes)
    {
        const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
        if (end < 0 || end + 22 > bytes.size()) {
            throw Exception(Broken);
        }
        const int count = u16(end + 10);
        qsizetype at = u32(end + 16);
        for (int i = 0; i < count; ++i) {
            if (at < 0 || at + 46 > bytes.size() || u32(at) != 0x02014b50u) {
                throw Exception(Broken);
            }
            Entry e;
            e.method = u16(at + 10);
            e.packed = u32(at + 20);
            e.size = u32(at + 24);
            const int nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
            e.header = u32(at + 42);
            m_entries.insert(QString::fromUtf8(bytes.mid(at + 46, nameLength)), e);
            at += 46 + nameLength + extra + comment;
        }
    }
    bool has(const QString &name) const { return m_entries.contains(name); }
    QByteArray part(const QString &name) const
    {
        const auto it = m_entries.find(name);
        if (it == m_entries.end()) {
            throw Exception(Broken);
        }
        const Entry &e = *it;
        // A sheet of a workbook prepared by hand is small; a giant part is refused, not unpacked.
        if (e.header + 30 > static_cast<quint64>(m_bytes.size()) || e.size > 512u * 1024 * 1024) {
            throw Exception(Broken);
        }
        const qsizetype data = static_cast<qsizetype>(e.header) + 30 + u16(e.header + 26) + u16(e.header + 28);
        const QByteArray packed = m_bytes.mid(data, e.packed);
        if (e.method == 0) {
            return packed;
        }
        if (e.method != 8) {
            throw Exception(Broken);
        }
        QByteArray out(static_cast<qsizetype>(e.size), '\0');
        z_stream s{};
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
            throw Exception(Broken);
        }
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        s.avail_in = static_cast<uInt>(packed.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        if (rc != Z_STREAM_END) {
            throw Exception(Broken);
        }
        return out;
    }

private:
    struct Entry {
        quint16 method = 0;
        quint32 packed = 0, size = 0, header = 0;
    };
    quint16 u16(qsizetype at) const
    {
        return at + 1 < m_bytes.size() ? quint16(quint8(m_bytes[at]) | (quint8(m_bytes[at + 1]) << 8)) : 0;
    }
    quint32 u32(qsizetype at) const { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); }

    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

// Whether a number format shows a date: the built-in date formats, or a code with day, month or
// year letters outside quotes.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) {
        return true;
    }
    bool quoted = false;
    for (const QChar c : code) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'd' || c == u'D' || c == u'y' || c == u'Y' || c == u'm' || c == u'M')) {
            return true;
        }
    }
    return false;
}

// The workbook's shared texts by their index: a cell of type "s" holds only the index.
QHash<int, QString> sharedStrings(const TZip &zip)
{
    QHash<int, QString> strings;
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(zip.part(QStringLiteral("xl/sharedStrings.xml")));
        int index = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                ++index;
            } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
                strings[index] += x.readElementText();
            }
        }
    }
    return strings;
}

// Which cell styles show a number as a date: the sheet keeps a date as a number of days.
QHash<int, bool> dateStylesOf(const TZip &zip)
{
    QHash<int, bool> dateStyles;
    if (zip.has(QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader x(zip.part(QStringLiteral("xl/styles.xml")));
        QHash<int, QString> codes;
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
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                dateStyles.insert(index++, isDateFormat(id, codes.value(id)));
            }
        }
    }
    return dateStyles;
}

} // namespace

std::vector<QStringList> TSheetReader::ParseCsv(const QByteArray &raw)
{
    QByteArray bytes = raw;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) {
            text = Win1251::decode(bytes); // what Russian Excel saves as "CSV (разделители — запятые)"
        }
    }
    // The separator: whichever of ";" and "," the title line has more of.
    const QString firstLine = text.left(text.indexOf(u'\n'));
    const QChar separator = firstLine.count(u';') >= firstLine.count(u',') ? u';' : u',';
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            row << cell;
            cell.clear();
            rows.push_back(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

std::vector<QStringList> TSheetReader::ParseXlsx(const QByteArray &bytes)
{
    const TZip zip(bytes);
    const QHash<int, QString> strings = sharedStrings(zip);
    const QHash<int, bool> dateStyles = dateStylesOf(zip);
    std::vector<QStringList> rows;
    QXmlStreamReader x(zip.part(QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0, column = 0, style = 0;
    QString type, value;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            column = 0;
            int i = 0;
            while (i < ref.size() && ref[i].isLetter()) {
                column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
                ++i;
            }
            --column;
            row = ref.mid(i).toInt() - 1;
            type = x.attributes().value(QLatin1String("t")).toString();
            style = x.attributes().value(QLatin1String("s")).toInt();
            value.clear();
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            value += x.readElementText();
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            if (row < 0 || column < 0 || row > 1048576 || column > 16384) {
                throw Exception(Broken);
            }
            QString text = value;
            if (type == QLatin1String("s")) {
                text = strings.value(value.toInt());
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok && dateStyles.value(style)) {
                    text = DateTimeToDate(number).toString(QStringLiteral("dd.MM.yyyy"));
                }
            }
            if (rows.size() <= static_cast<size_t>(row)) {
                rows.resize(static_cast<size_t>(row) + 1);
            }
            QStringList &cells = rows[static_cast<size_t>(row)];
            while (cells.size() <= column) {
                cells << QString();
            }
            cells[column] = text;
        }
    }
    if (x.hasError()) {
        throw Exception(Broken);
    }
    return rows;
}

std::vector<QStringList> TSheetReader::Read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, FileFailureReason(f)));
    }
    if (f.size() > 200 * 1024 * 1024) {
        throw Exception(QStringLiteral("Файл «%1» слишком велик для загрузки.").arg(path));
    }
    const QByteArray bytes = f.readAll();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) {
        return ParseXlsx(bytes);
    }
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
        return ParseCsv(bytes);
    }
    throw Exception(QStringLiteral("Файл «%1»: загружаются файлы .csv и .xlsx.").arg(path));
}

} // namespace quorvan
