/*
 * Builds small templates in memory and looks up, in prepared reports, where their text landed.
 * Band markup wrapped by SmallPage can go through TemplateFrom to become a model; once that is
 * laid out, the two search helpers read the pages back, both counting from 1.
 */
#include "ReportFixtures.h"

#include "TemplateReader.h"

QString SmallPage(const QString &bands)
{
    return QStringLiteral("<report version=\"1\">\n"
                          "<page size=\"custom\" width=\"100\" height=\"100\" marginLeft=\"10\" marginTop=\"10\" "
                          "marginRight=\"10\" marginBottom=\"10\"/>\n")
           + bands + QStringLiteral("\n</report>\n");
}

report::TReportTemplate TemplateFrom(const QString &xml)
{
    return report::TTemplateReader::Parse(xml.toUtf8(), QStringLiteral("test.frf"));
}

std::vector<Found> FindText(const report::TPreparedReport &r, const QString &text)
{
    std::vector<Found> out;
    for (int p = 0; p < r.PageCount(); ++p) {
        for (const report::TDrawItem &it : r.pages.at(p).items) {
            if (it.type == report::TDrawItem::Type::Text && it.text == text) {
                // The loop index starts at 0, so the first page is reported as page 1.
                out.push_back(Found{p + 1, it.bounds.top()});
            }
        }
    }
    return out;
}

QStringList TextsOnPage(const report::TPreparedReport &r, int page)
{
    QStringList out;
    // Page 1 is element 0, so the page must lie between 1 and PageCount().
    for (const report::TDrawItem &it : r.pages.at(page - 1).items) {
        if (it.type == report::TDrawItem::Type::Text) {
            out << it.text;
        }
    }
    return out;
}
