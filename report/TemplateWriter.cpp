/*
 * Turns a report template into indented XML and puts it on disk. Save checks the path first, then
 * gets the whole document from ToXml and writes it in one go. ToXml goes through the page, the
 * totals and the bands in that order, passing each to WriteItem, with a band's objects nested
 * inside the band's element.
 */
#include "TemplateWriter.h"

#include "EReportError.h"
#include "OutputFile.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace report {

namespace {

// With closeElement false the element stays open for children, and the caller must end it, as
// ToXml does after a band's objects.
void WriteItem(QXmlStreamWriter &w, const TReportItem &item, bool closeElement = true)
{
    w.writeStartElement(item.ElementName());
    QString content;
    for (const TPropertyInfo &p : item.Properties()) {
        // A property that was not set leaves no attribute or text behind.
        if (!item.IsSet(p.name)) {
            continue;
        }
        if (p.isContent) {
            // Held back until the loop ends: attributes must directly follow the start tag, so
            // text written here would come before the remaining ones.
            content = item.PropertyText(p.name);
        } else {
            w.writeAttribute(p.name, item.PropertyText(p.name));
        }
    }
    if (!content.isEmpty()) {
        w.writeCharacters(content);
    }
    if (closeElement) {
        w.writeEndElement();
    }
}

} // namespace

QByteArray TTemplateWriter::ToXml(const TReportTemplate &tpl)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QString::number(TReportTemplate::FormatVersion));
    if (!tpl.Title().isEmpty()) {
        w.writeAttribute(QStringLiteral("title"), tpl.Title());
    }
    WriteItem(w, tpl.Page());
    for (const TReportItem &t : tpl.Totals()) {
        WriteItem(w, t);
    }
    for (const TBand &b : tpl.Bands()) {
        WriteItem(w, b.Item(), false);
        for (const TReportItem &o : b.Objects()) {
            WriteItem(w, o);
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void TTemplateWriter::Save(const TReportTemplate &tpl, const QString &path)
{
    // A name typed by hand may be the office's database: refused like any document's.
    const QString refused = TOutputFile::Problem(path);
    if (!refused.isEmpty()) {
        throw EReportError(refused);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EReportError(QStringLiteral("Не удалось записать шаблон отчёта «%1».").arg(path));
    }
    const QByteArray data = ToXml(tpl);
    // Without a successful commit QSaveFile discards its temporary file, and a template already at
    // path keeps its old contents.
    if (file.write(data) != data.size() || !file.flush() || !file.commit()) {
        throw EReportError(QStringLiteral("Не удалось записать шаблон отчёта «%1».").arg(path));
    }
}

} // namespace report
