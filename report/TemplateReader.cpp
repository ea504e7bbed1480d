/*
 * Turns a template file, or its bytes, into a validated TReportTemplate and throws EReportError on
 * anything it does not expect. Load checks the file and passes its bytes to Parse, which rejects
 * oversized, blank and binary data before a Parser sees it. Run then walks the XML once, front to
 * back, over one shared cursor. The nested loops work because whoever handles a start element also
 * consumes its end element, so the next end element seen belongs to the parent. References between
 * items are checked last, when the whole template is in memory.
 */
#include "TemplateReader.h"

#include "EReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace report {

namespace {

// Good for one document: the cursor only moves forward, and Fail reports the line it stands on, so
// a check belongs right after the element it concerns is read.
class Parser {
public:
    Parser(const QByteArray &data, const QString &name) : m_xml(data), m_name(name) {}

    [[noreturn]] void Fail(const QString &what) const
    {
        // Both strings and the number go into one arg call, so a "%1" inside a file name or
        // message is not substituted again.
        throw EReportError(
            QStringLiteral("Шаблон отчёта «%1», строка %2: %3").arg(m_name, QString::number(m_xml.lineNumber()), what));
    }

    // Next start or end element, refusing everything a template has no use for.
    QXmlStreamReader::TokenType Next()
    {
        for (;;) {
            const auto t = m_xml.readNext();
            switch (t) {
            case QXmlStreamReader::DTD:
                // Fail does not return, so these cases need no break.
                Fail(QStringLiteral("объявления DTD и сущностей в шаблоне не допускаются."));
            case QXmlStreamReader::EntityReference:
                Fail(QStringLiteral("ссылка на сущность «%1» не допускается.").arg(m_xml.name().toString()));
            case QXmlStreamReader::Invalid:
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    Fail(QStringLiteral("файл обрывается на середине (неполный XML)."));
                }
                Fail(QStringLiteral("файл повреждён: это не правильный XML."));
            case QXmlStreamReader::StartElement:
                // Counted before the comparison: an element at exactly MaxDepth is accepted, one
                // level deeper is refused.
                if (++m_depth > TTemplateReader::MaxDepth) {
                    Fail(QStringLiteral("слишком глубокая вложенность элементов."));
                }
                return t;
            case QXmlStreamReader::EndElement:
                --m_depth;
                return t;
            case QXmlStreamReader::EndDocument:
                return t;
            case QXmlStreamReader::Characters:
                // Indentation between elements is skipped; real text is legal only inside a text
                // object, which ReadObject reads without this method.
                if (!m_xml.isWhitespace()) {
                    Fail(QStringLiteral("текст «%1» вне объекта.").arg(m_xml.text().toString().trimmed().left(40)));
                }
                break;
            default:
                break; // comments, the XML declaration, processing instructions: ignored
            }
        }
    }

    // Must run while the cursor is still on the start element, because the attributes belong to
    // the current token.
    void ReadAttributes(TReportItem &item)
    {
        const auto attrs = m_xml.attributes();
        for (const QXmlStreamAttribute &a : attrs) {
            const QString name = a.qualifiedName().toString();
            const TPropertyInfo *p = TReportItem::FindProperty(item.ItemKind(), name);
            // A property marked as content is written between the tags, so it is refused as an
            // attribute just like an unknown name.
            if (!p || p->isContent) {
                Fail(QStringLiteral("у элемента «%1» нет атрибута «%2».").arg(item.ElementName(), name));
            }
            try {
                item.SetPropertyText(name, a.value().toString());
            } catch (const EReportError &e) {
                // Thrown again through Fail so that the message gains the template name and line.
                Fail(e.Message());
            }
        }
    }

    // A negative size or a font of no size draws nothing or nonsense; the author is told where.
    void CheckSizes(const TReportItem &item) const
    {
        for (const QString &name : {QStringLiteral("width"), QStringLiteral("height")}) {
            // Kinds without the property are skipped. Zero passes; only negative values are
            // refused.
            if (TReportItem::FindProperty(item.ItemKind(), name) && item.Real(name) < 0) {
                Fail(QStringLiteral("«%1» у «%2» не может быть отрицательной (%3).")
                         .arg(name, item.ElementName(), item.PropertyText(name)));
            }
        }
        if (item.ItemKind() == TReportItem::Kind::Text && item.Real(QStringLiteral("size")) <= 0) {
            Fail(QStringLiteral("размер шрифта должен быть больше нуля (%1).")
                     .arg(item.PropertyText(QStringLiteral("size"))));
        }
    }

    // Expects the cursor on the object's start element and leaves it on the matching end element,
    // which the loops in Run rely on.
    TReportItem ReadObject(TReportItem::Kind kind)
    {
        TReportItem item(kind);
        ReadAttributes(item);
        CheckSizes(item);
        if (kind != TReportItem::Kind::Text) {
            // Next passes over blanks and comments, so an object written as an open and close tag
            // with just a line break between them is fine.
            if (Next() != QXmlStreamReader::EndElement) {
                Fail(QStringLiteral("элемент «%1» не может содержать вложенных элементов.").arg(item.ElementName()));
            }
            return item;
        }
        QString content;
        for (;;) {
            // Read directly, since Next would refuse the text. Content may arrive in several
            // pieces, for example around a comment, so it is accumulated.
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::Characters) {
                content += m_xml.text();
            } else if (t == QXmlStreamReader::EndElement) {
                // Balances the increment Next made for the start element; without it each text
                // object would leave the depth one higher until a long template hit MaxDepth.
                --m_depth;
                break;
            } else if (t == QXmlStreamReader::StartElement) {
                Fail(QStringLiteral("внутри «text» допускается только текст."));
            } else if (t == QXmlStreamReader::EntityReference) {
                Fail(QStringLiteral("ссылка на сущность «%1» не допускается.").arg(m_xml.name().toString()));
            } else if (t == QXmlStreamReader::Invalid) {
                Fail(QStringLiteral("файл повреждён: это не правильный XML."));
            }
        }
        item.SetPropertyText(QStringLiteral("text"), TrimLayoutWhitespace(content));
        return item;
    }

    // A hand-written text often sits on its own indented lines; that framing is not part of it.
    static QString TrimLayoutWhitespace(const QString &s)
    {
        int begin = 0, end = s.size();
        while (begin < end && s.at(begin).isSpace()) {
            ++begin;
        }
        // Leading blanks are dropped only if they include a line break, and the tail follows the
        // same rule: "\n  Sum \n " becomes "Sum", while "  Sum " stays as it is.
        if (!s.left(begin).contains(QLatin1Char('\n'))) {
            begin = 0;
        }
        int tail = end;
        while (tail > begin && s.at(tail - 1).isSpace()) {
            --tail;
        }
        if (s.mid(tail).contains(QLatin1Char('\n'))) {
            end = tail;
        }
        return s.mid(begin, end - begin);
    }

    TReportTemplate Run(const QString &folder)
    {
        TReportTemplate tpl;
        tpl.SetFolder(folder);
        if (Next() != QXmlStreamReader::StartElement) {
            Fail(QStringLiteral("в файле нет ни одного элемента."));
        }
        if (m_xml.name() != QLatin1String("report")) {
            Fail(QStringLiteral("это не шаблон отчёта: корневой элемент «%1» вместо «report».")
                     .arg(m_xml.name().toString()));
        }
        const auto attrs = m_xml.attributes();
        bool versionSeen = false;
        for (const QXmlStreamAttribute &a : attrs) {
            const QString n = a.qualifiedName().toString();
            if (n == QLatin1String("version")) {
                bool ok = false;
                const int v = a.value().toInt(&ok);
                if (!ok) {
                    Fail(QStringLiteral("неверная версия формата «%1».").arg(a.value().toString()));
                }
                // Only an exact match is accepted, so older and newer format numbers are both
                // refused.
                if (v != TReportTemplate::FormatVersion) {
                    Fail(QStringLiteral("версия формата %1 не поддерживается (поддерживается версия %2).")
                             .arg(v)
                             .arg(TReportTemplate::FormatVersion));
                }
                versionSeen = true;
            } else if (n == QLatin1String("title")) {
                tpl.SetTitle(a.value().toString());
            } else {
                Fail(QStringLiteral("у элемента «report» нет атрибута «%1».").arg(n));
            }
        }
        if (!versionSeen) {
            Fail(QStringLiteral("не указана версия формата (атрибут version у «report»)."));
        }

        bool pageSeen = false;
        // Ends at the closing tag of the root, as each branch below consumes its own element
        // completely.
        while (Next() == QXmlStreamReader::StartElement) {
            const QString element = m_xml.name().toString();
            if (element == QLatin1String("page")) {
                if (pageSeen) {
                    Fail(QStringLiteral("элемент «page» повторяется."));
                }
                pageSeen = true;
                ReadAttributes(tpl.Page());
                if (Next() != QXmlStreamReader::EndElement) {
                    Fail(QStringLiteral("элемент «page» не может содержать вложенных элементов."));
                }
            } else if (element == QLatin1String("total")) {
                tpl.Totals().append(ReadObject(TReportItem::Kind::Total));
            } else if (element == QLatin1String("band")) {
                // Built locally and appended once its objects are read, which keeps the bands in
                // file order.
                TBand band;
                ReadAttributes(band.Item());
                CheckSizes(band.Item());
                while (Next() == QXmlStreamReader::StartElement) {
                    TReportItem::Kind kind;
                    const QString objName = m_xml.name().toString();
                    // A known kind is not enough: a total, for instance, is not an object and
                    // cannot sit on a band.
                    if (!TReportItem::KindFromElement(objName, kind) || !TReportItem::IsObjectKind(kind)) {
                        Fail(QStringLiteral("неизвестный объект «%1» на полосе.").arg(objName));
                    }
                    band.Objects().append(ReadObject(kind));
                }
                tpl.Bands().append(band);
            } else {
                Fail(QStringLiteral("неизвестный элемент «%1».").arg(element));
            }
        }
        // Anything after the root element is malformed XML; let the reader say so.
        while (!m_xml.atEnd()) {
            Next();
        }
        try {
            // Has to wait for the whole file, since a band may name one that comes later. The
            // message carries no line number because the cursor is already at the end.
            tpl.Validate();
        } catch (const EReportError &e) {
            throw EReportError(QStringLiteral("Шаблон отчёта «%1»: %2").arg(m_name, e.Message()));
        }
        return tpl;
    }

private:
    QXmlStreamReader m_xml;
    QString m_name;
    // Number of elements currently open; raised in Next, lowered there and in ReadObject.
    int m_depth = 0;
};

bool LooksBinary(const QByteArray &data)
{
    // One zero byte anywhere is enough, which also turns away XML stored as UTF-16.
    if (data.contains('\0')) {
        return true;
    }
    int i = 0;
    // A UTF-8 byte order mark may precede the markup.
    if (data.startsWith("\xEF\xBB\xBF")) {
        i = 3;
    }
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) {
        ++i;
    }
    // The first byte that is not blank must open a tag. Data that runs out before one is not
    // called binary and is left to the XML reader.
    return i < data.size() && data[i] != '<';
}

} // namespace

TReportTemplate TTemplateReader::Load(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        throw EReportError(QStringLiteral("Файл шаблона отчёта «%1» не найден.").arg(path));
    }
    // Opening a named pipe waits for a writer that never comes; a folder or a device is no template.
    if (!QFileInfo(path).isFile()) {
        throw EReportError(
            QStringLiteral("«%1» — не обычный файл (папка, канал или устройство), это не шаблон отчёта.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw EReportError(QStringLiteral("Не удалось открыть файл шаблона отчёта «%1».").arg(path));
    }
    // Checked before reading, so a huge file is never loaded into memory.
    if (file.size() > MaxFileSize) {
        throw EReportError(QStringLiteral("Файл «%1» слишком велик для шаблона отчёта (больше %2 МБ).")
                               .arg(path, QString::number(MaxFileSize / (1024 * 1024))));
    }
    // The extra byte lets Parse notice a file that grew after the size check: it then receives
    // more than MaxFileSize bytes and refuses them.
    const QByteArray data = file.read(MaxFileSize + 1);
    // The folder is made absolute, so it keeps its meaning if the working directory changes later.
    return Parse(data, path, QFileInfo(path).absolutePath());
}

// Does not touch the disk: displayName appears only in messages, and folder is just stored in the
// template. The size is checked here as well because callers can pass bytes without going through
// Load.
TReportTemplate TTemplateReader::Parse(const QByteArray &data, const QString &displayName, const QString &folder)
{
    if (data.size() > MaxFileSize) {
        throw EReportError(QStringLiteral("Файл «%1» слишком велик для шаблона отчёта.").arg(displayName));
    }
    if (data.trimmed().isEmpty()) {
        throw EReportError(QStringLiteral("Файл шаблона отчёта «%1» пуст.").arg(displayName));
    }
    // Tested before parsing so that a foreign file gets this explanation instead of a complaint
    // about broken XML.
    if (LooksBinary(data)) {
        throw EReportError(QStringLiteral("Файл «%1» не является шаблоном отчёта этой программы: это не текстовый "
                                          "XML-файл (возможно, шаблон другой программы).")
                               .arg(displayName));
    }
    Parser parser(data, displayName);
    return parser.Run(folder);
}

} // namespace report
