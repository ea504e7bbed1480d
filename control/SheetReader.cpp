// Reading what a spreadsheet saved: CSV text in either of the encodings Russian Excel writes, and
// the parts of an .xlsx (a zip of XML) that hold the first sheet's cells.

#include "SheetReader.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "RegularFile.h"
#include "Win1251.h"
#include "ZipParts.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <functional>
#include <limits>

namespace quorvan {

namespace {

const QString Broken = QStringLiteral("Файл .xlsx повреждён или не является книгой Excel.");

// At most `length` bytes from `at`, fewer at the end.
QByteArrayView slice(const QByteArray &bytes, qsizetype at, qsizetype length)
{
    at = qBound(qsizetype(0), at, bytes.size());
    return QByteArrayView(bytes.constData() + at, qBound(qsizetype(0), length, bytes.size() - at));
}

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

QString tokenTooLong(const TSheetLimits &limits)
{
    return QStringLiteral("В книге есть текст или пропуск длиннее %1 МБ: такая книга не загружается.")
        .arg(megabytes(limits.TokenBytes));
}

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
std::vector<QString> sharedStrings(const TZipParts &zip, const TSheetLimits &limits)
{
    std::vector<QString> strings;
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(name)) {
        return strings;
    }
    bool inText = false;
    ReadXmlPart(zip, name, limits.SharedStringsBytes,
                QStringLiteral("Общие тексты книги (sharedStrings) занимают в распакованном виде больше %1 МБ: такая "
                               "книга не загружается.")
                    .arg(megabytes(limits.SharedStringsBytes)),
                limits.TokenBytes, tokenTooLong(limits), [&](QXmlStreamReader &x) {
                    if (x.isStartElement() && x.name() == QLatin1String("si")) {
                        if (static_cast<qint64>(strings.size()) >= limits.SharedStrings) {
                            throw Exception(
                                QStringLiteral("В книге больше %1 общих текстов (sharedStrings): такая книга "
                                               "не загружается.")
                                    .arg(limits.SharedStrings));
                        }
                        strings.emplace_back();
                    } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
                        inText = true;
                    } else if (x.isEndElement() && x.name() == QLatin1String("t")) {
                        inText = false;
                    } else if (inText && x.isCharacters() && !strings.empty()) {
                        strings.back() += x.text();
                    }
                });
    return strings;
}

// Which cell styles show a number as a date: the sheet keeps a date as a number of days.
QHash<int, bool> dateStylesOf(const TZipParts &zip, const TSheetLimits &limits)
{
    QHash<int, bool> dateStyles;
    const QString name = QStringLiteral("xl/styles.xml");
    if (!zip.has(name)) {
        return dateStyles;
    }
    QHash<int, QString> codes;
    bool inXfs = false;
    int index = 0;
    ReadXmlPart(zip, name, limits.StylesBytes,
                QStringLiteral("Стили книги занимают в распакованном виде больше %1 МБ: такая книга не загружается.")
                    .arg(megabytes(limits.StylesBytes)),
                limits.TokenBytes, tokenTooLong(limits), [&](QXmlStreamReader &x) {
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
                });
    return dateStyles;
}

// The column's letters as Excel shows them (0 → A, 255 → IV).
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        name.prepend(QChar(u'A' + (c - 1) % 26));
    }
    return name;
}

// The table being read, kept within the limits as it grows.
class TRows {
public:
    explicit TRows(const TSheetLimits &limits) : m_limits(limits) {}

    void Put(qint64 row, qint64 column, const QString &text)
    {
        if (text.isEmpty()) {
            return; // an empty cell adds nothing to its row
        }
        if (row >= m_limits.Rows) {
            throw Exception(QStringLiteral("В таблице больше %1 строк: за один раз столько не загружается. "
                                           "Разделите файл на части.")
                                .arg(m_limits.Rows));
        }
        if (column >= m_limits.Columns) {
            throw Exception(QStringLiteral("В строке %1 таблицы заполнен столбец дальше %2-го (%3): такие таблицы "
                                           "не загружаются.")
                                .arg(row + 1)
                                .arg(m_limits.Columns)
                                .arg(columnName(m_limits.Columns - 1)));
        }
        const size_t at = static_cast<size_t>(row);
        const int before = at < m_rows.size() ? int(m_rows[at].size()) : 0;
        if (before <= column) {
            m_cells += column + 1 - before;
            if (m_cells > m_limits.Cells) {
                throw Exception(QStringLiteral("В таблице больше %1 ячеек: за один раз столько не загружается. "
                                               "Разделите файл на части.")
                                    .arg(m_limits.Cells));
            }
        }
        m_chars += text.size();
        if (m_chars > m_limits.TextChars) {
            throw Exception(QStringLiteral("В таблице больше %1 млн знаков текста: за один раз столько не "
                                           "загружается. Разделите файл на части.")
                                .arg(m_limits.TextChars / (1024 * 1024)));
        }
        m_rows.Set(at, int(column), text);
    }
    TSheetRows Take() { return std::move(m_rows); }

private:
    const TSheetLimits &m_limits;
    TSheetRows m_rows;
    qint64 m_cells = 0, m_chars = 0;
};

} // namespace

QStringList TSheetRows::operator[](size_t row) const
{
    QStringList cells;
    if (row >= m_rows.size()) {
        return cells;
    }
    const TRow &r = m_rows[row];
    qint32 from = 0;
    for (const qint32 end : r.Ends) {
        cells << r.Text.mid(from, end - from);
        from = end;
    }
    return cells;
}

void TSheetRows::pack(size_t row)
{
    if (row < m_rows.size()) {
        m_rows[row].Text.squeeze();
        m_rows[row].Ends.shrink_to_fit();
    }
}

void TSheetRows::Set(size_t row, int column, const QString &text)
{
    if (m_rows.size() <= row) {
        m_rows.resize(row + 1);
    }
    if (row != m_open) {
        pack(m_open);
        m_open = row;
    }
    TRow &r = m_rows[row];
    if (int(r.Ends.size()) <= column) {
        // The usual way: cells come in their order, each after the last.
        const qint32 end = r.Ends.empty() ? 0 : r.Ends.back();
        r.Ends.resize(size_t(column) + 1, end);
        r.Text += text;
        r.Ends.back() = qint32(r.Text.size());
        return;
    }
    // A cell given again, or before one already there: the row is made anew.
    QStringList cells = (*this)[row];
    cells[column] = text;
    r = TRow();
    for (const QString &cell : cells) {
        r.Text += cell;
        r.Ends.push_back(qint32(r.Text.size()));
    }
}

TSheetRows TSheetReader::ParseCsv(const QByteArray &bytes, const TSheetLimits &limits)
{
    // The encoding: UTF-8 unless the bytes are not, then what Russian Excel saves as "CSV
    // (разделители — запятые)". Decoded a piece at a time, never as one copy of the whole file.
    qsizetype from = 0;
    bool utf8 = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        from = 3;
    } else {
        QStringDecoder probe(QStringDecoder::Utf8);
        constexpr qsizetype piece = 1 << 20;
        for (qsizetype at = 0; at < bytes.size() && !probe.hasError(); at += piece) {
            (void)QString(probe(slice(bytes, at, piece)));
        }
        utf8 = !probe.hasError();
    }
    const qsizetype lineEnd = bytes.indexOf('\n', from);
    const QByteArrayView firstLineBytes = slice(bytes, from, lineEnd < 0 ? bytes.size() : lineEnd - from);
    const QString firstLine = utf8 ? QString::fromUtf8(firstLineBytes) : Win1251::decode(firstLineBytes.toByteArray());
    // The separator: whichever of ";" and "," the title line has more of.
    const QChar separator = firstLine.count(u';') >= firstLine.count(u',') ? u';' : u',';
    TRows rows(limits);
    qint64 row = 0, column = 0;
    QString cell;
    bool quoted = false, lineHasCells = false;
    QChar pending; // a quote or a carriage return whose meaning the next character decides
    QStringDecoder decoder(QStringDecoder::Utf8);
    const auto endCell = [&] {
        rows.Put(row, column, cell);
        cell.clear();
        ++column;
        lineHasCells = true;
    };
    const auto endLine = [&] {
        endCell();
        ++row;
        column = 0;
        lineHasCells = false;
    };
    const auto take = [&](QChar c) {
        if (pending == u'"') {
            pending = QChar();
            if (c == u'"') {
                cell += u'"';
                return;
            }
            quoted = false;
        } else if (pending == u'\r') {
            pending = QChar();
            if (c == u'\n') {
                return;
            }
        }
        if (quoted) {
            if (c == u'"') {
                pending = c;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == u'\n' || c == u'\r') {
            endLine();
            if (c == u'\r') {
                pending = c;
            }
        } else {
            cell += c;
        }
    };
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype at = from; at < bytes.size(); at += piece) {
        const QByteArrayView part = slice(bytes, at, piece);
        const QString text = utf8 ? QString(decoder(part)) : Win1251::decode(part.toByteArray());
        for (const QChar c : text) {
            take(c);
        }
    }
    if (pending == u'"') {
        quoted = false;
    }
    if (!cell.isEmpty() || lineHasCells) {
        endLine();
    }
    // Lines past the last filled one are no rows: the table ends at its last text.
    return rows.Take();
}

TSheetRows TSheetReader::ParseXlsx(const QByteArray &bytes, const TSheetLimits &limits)
{
    const TZipParts zip(bytes, Broken);
    const std::vector<QString> strings = sharedStrings(zip, limits);
    const QHash<int, bool> dateStyles = dateStylesOf(zip, limits);
    TRows rows(limits);
    qint64 row = 0, column = 0;
    int style = 0;
    QString type, value;
    bool inValue = false;
    ReadXmlPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), limits.SheetBytes,
                QStringLiteral("Лист книги занимает в распакованном виде больше %1 МБ: такая книга не загружается. "
                               "Разделите её на части.")
                    .arg(megabytes(limits.SheetBytes)),
                limits.TokenBytes, tokenTooLong(limits), [&](QXmlStreamReader &x) {
                    if (x.isStartElement() && x.name() == QLatin1String("c")) {
                        const QStringView ref = x.attributes().value(QLatin1String("r"));
                        column = 0;
                        qsizetype i = 0;
                        // Letters beyond the last column Excel has are no reference at all.
                        while (i < ref.size() && ref[i].isLetter() && i < 4) {
                            column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
                            ++i;
                        }
                        --column;
                        bool ok = false;
                        row = ref.mid(i).toLongLong(&ok) - 1;
                        if (!ok || row < 0 || column < 0 || row >= 1048576 || column >= 16384) {
                            throw Exception(Broken);
                        }
                        type = x.attributes().value(QLatin1String("t")).toString();
                        style = x.attributes().value(QLatin1String("s")).toInt();
                        value.clear();
                    } else if (x.isStartElement()
                               && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                        inValue = true;
                    } else if (x.isEndElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                        inValue = false;
                    } else if (inValue && x.isCharacters()) {
                        value += x.text();
                        // A single cell holds at most 32 767 characters in Excel.
                        if (value.size() > 32767) {
                            throw Exception(Broken);
                        }
                    } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                        QString text = value;
                        if (type == QLatin1String("s")) {
                            bool ok = false;
                            const qint64 index = value.toLongLong(&ok);
                            text = ok && index >= 0 && index < static_cast<qint64>(strings.size())
                                       ? strings[static_cast<size_t>(index)]
                                       : QString();
                        } else if (type.isEmpty() || type == QLatin1String("n")) {
                            bool ok = false;
                            const double number = value.toDouble(&ok);
                            if (ok && dateStyles.value(style) && number > -693594 && number < 2958466) {
                                text = DateTimeToDate(number).toString(QStringLiteral("dd.MM.yyyy"));
                            }
                        }
                        rows.Put(row, column, text);
                    }
                });
    return rows.Take();
}

bool TSheetReader::SheetsAreWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Mapped, not read: an export may be gigabytes.
    const uchar *mapped = f.map(0, f.size());
    if (!mapped) {
        return false;
    }
    try {
        const TZipParts zip(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size()), Broken);
        bool any = false;
        for (const QString &name : zip.names()) {
            if (!name.startsWith(QLatin1String("xl/worksheets/sheet"))) {
                continue;
            }
            any = true;
            QByteArray tail;
            zip.read(name, std::numeric_limits<qint64>::max(), Broken,
                     [&](const QByteArray &piece) { tail = (tail + piece).right(64); });
            if (!tail.trimmed().endsWith("</worksheet>")) {
                return false;
            }
        }
        return any;
    } catch (const Exception &) {
        return false;
    }
}

TSheetRows TSheetReader::Read(const QString &path, const TSheetLimits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, FileFailureReason(f)));
    }
    if (f.size() > limits.FileBytes) {
        throw Exception(QStringLiteral("Файл «%1» больше %2 МБ: такой файл не загружается. Разделите его на части.")
                            .arg(path, megabytes(limits.FileBytes)));
    }
    // Mapped rather than copied in, where the system allows: the file's pages are the disk's, not
    // the program's memory.
    QByteArray bytes;
    if (const uchar *mapped = f.size() > 0 ? f.map(0, f.size()) : nullptr) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size());
    } else {
        bytes = f.readAll();
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) {
        return ParseXlsx(bytes, limits);
    }
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
        return ParseCsv(bytes, limits);
    }
    throw Exception(QStringLiteral("Файл «%1»: загружаются файлы .csv и .xlsx.").arg(path));
}

} // namespace quorvan
