#include "TemplateWriter.h"

#include "EReportError.h"
#include "OutputFile.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace report {

namespace {

void writeItem(QXmlStreamWriter &w, const TReportItem &item, bool closeElement = true)
{
    w.writeStartElement(item.elementName());
    QString content;
    for (const TPropertyInfo &p : item.properties()) {
        if (!item.isSet(p.name))
            continue;
        if (p.isContent)
            content = item.propertyText(p.name);
        else
            w.writeAttribute(p.name, item.propertyText(p.name));
    }
    if (!content.isEmpty())
        w.writeCharacters(content);
    if (closeElement)
        w.writeEndElement();
}

} // namespace

QByteArray TTemplateWriter::toXml(const TReportTemplate &tpl)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QString::number(TReportTemplate::FormatVersion));
    if (!tpl.title().isEmpty())
        w.writeAttribute(QStringLiteral("title"), tpl.title());
    writeItem(w, tpl.page());
    for (const TReportItem &t : tpl.totals())
        writeItem(w, t);
    for (const TBand &b : tpl.bands()) {
        writeItem(w, b.item(), false);
        for (const TReportItem &o : b.objects())
            writeItem(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void TTemplateWriter::save(const TReportTemplate &tpl, const QString &path)
{
    // A name typed by hand may be the office's database: refused like any document's.
    const QString refused = TOutputFile::problem(path);
    if (!refused.isEmpty())
        throw EReportError(refused);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EReportError(QStringLiteral("Не удалось записать шаблон отчёта «%1».").arg(path));
    const QByteArray data = toXml(tpl);
    if (file.write(data) != data.size() || !file.flush() || !file.commit())
        throw EReportError(QStringLiteral("Не удалось записать шаблон отчёта «%1».").arg(path));
}

} // namespace report
