#include "NameFilter.h"

#include <QRegularExpression>

namespace quorvan {

TNameFilter::TNameFilter(const QString &typed)
{
    const QString key = Key(typed);
    if (key.isEmpty()) {
        return;
    }
    // Each run of blanks after a word moves on to the next part (a blank first is a surname of nothing).
    m_parts = key.split(QRegularExpression(QStringLiteral("\\s+")));
    while (m_parts.size() > 3) {
        m_parts.removeLast();
    }
}

QString TNameFilter::Key(const QString &text)
{
    // Folding, not upper-casing: it needs no locale, so the list filters the same on every machine.
    return text.toCaseFolded().replace(QChar(0x0451), QChar(0x0435));
}

namespace {

// A stored part against a typed one: the whole of it, or (for the part being typed) its beginning.
bool partMatches(const QString &stored, const QString &typed, bool whole)
{
    // A keystroke filters every row in hand (200 000 in a large office): a part without Ё is
    // compared in place, and only one with it is copied to drop the dots.
    if (!stored.contains(QChar(0x0451), Qt::CaseInsensitive)) {
        return whole ? stored.compare(typed, Qt::CaseInsensitive) == 0 : stored.startsWith(typed, Qt::CaseInsensitive);
    }
    const QString key = TNameFilter::Key(stored);
    return whole ? key == typed : key.startsWith(typed);
}

} // namespace

bool TNameFilter::Matches(const QString &surname, const QString &name, const QString &patronymic) const
{
    const QString *stored[] = {&surname, &name, &patronymic};
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (!partMatches(*stored[i], m_parts.at(i), i + 1 < m_parts.size())) {
            return false;
        }
    }
    return true;
}

} // namespace quorvan
