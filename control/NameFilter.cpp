#include "NameFilter.h"

namespace quorvan {

TNameFilter::TNameFilter(const QString &typed) : m_key(Key(typed)) {}

QString TNameFilter::Key(const QString &text)
{
    // Folding, not upper-casing: it needs no locale, so the list filters the same on every machine.
    return text.toCaseFolded().replace(QChar(0x0451), QChar(0x0435));
}

bool TNameFilter::Matches(const QString &surname) const
{
    if (m_key.isEmpty()) {
        return true;
    }
    // A keystroke filters every row in hand (200 000 in a large office): a surname without Ё is
    // compared in place, and only one with it is copied to drop the dots.
    if (!surname.contains(QChar(0x0451), Qt::CaseInsensitive)) {
        return surname.startsWith(m_key, Qt::CaseInsensitive);
    }
    return Key(surname).startsWith(m_key);
}

} // namespace quorvan
