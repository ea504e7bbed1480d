/*
 * Holds an INI file as a list of raw lines, each with its own line end, and edits that list rather
 * than a parsed model. Load splits the file, the lookups decode lines only to compare or return
 * them, WriteString changes or inserts lines in memory, and Save writes the list back in order.
 * Nothing reaches the disk before Save. Sections and keys are found as line indexes, which an
 * insertion makes stale.
 */
#include "IniFile.h"

#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvan {

namespace {

const QByteArray CRLF("\r\n");

// Takes what stands before the first ']' and ignores the rest, so "[Main] x" gives "Main". On
// false, name is left as it was.
bool isSectionHeader(const QByteArray &bytes, QString &name)
{
    const QByteArray trimmed = bytes.trimmed();
    if (!trimmed.startsWith('[')) {
        return false;
    }
    const int close = trimmed.indexOf(']');
    if (close < 0) {
        return false;
    }
    name = Win1251::decode(trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

bool TIniFile::Load()
{
    m_lines.clear();
    if (!QFileInfo(m_fileName).isFile()) {
        return false;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = file.readAll();
    qsizetype start = 0;
    const qsizetype size = data.size();
    // "a\r\nb" becomes two lines, the second with an empty end; a file that finishes with a line
    // break gives no extra blank line.
    while (start < size) {
        qsizetype i = start;
        while (i < size && data[i] != '\r' && data[i] != '\n') {
            ++i;
        }
        Line line{data.mid(start, i - start), QByteArray()};
        if (i < size) {
            if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') {
                line.end = CRLF;
                i += 2;
            } else {
                line.end = QByteArray(1, data[i]);
                ++i;
            }
        }
        m_lines.append(line);
        start = i;
    }
    return true;
}

// Splits at the first '=', so "a=b=c" gives key a and value b=c. Blank lines, comments, headers
// and lines that begin with '=' are turned down.
bool TIniFile::parseKey(const QByteArray &bytes, QString &key, QString &value)
{
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('[')) {
        return false;
    }
    const int eq = trimmed.indexOf('=');
    if (eq <= 0) {
        return false;
    }
    key = Win1251::decode(trimmed.left(eq)).trimmed();
    value = Win1251::decode(trimmed.mid(eq + 1)).trimmed();
    // The profile functions drop one pair of enclosing quotes.
    if (value.size() >= 2
        && ((value.startsWith(u'"') && value.endsWith(u'"')) || (value.startsWith(u'\'') && value.endsWith(u'\'')))) {
        // The size test above stops a single quote character from counting as both ends of a pair.
        value = value.mid(1, value.size() - 2);
    }
    return !key.isEmpty();
}

int TIniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionHeader(m_lines[i].bytes, name) && sameName(name, section)) {
            return i;
        }
    }
    return -1;
}

// Gives the index just past the section's last line: the next header's index, or the number of
// lines when the section is the last one.
int TIniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    QString name;
    while (i < m_lines.size() && !isSectionHeader(m_lines[i].bytes, name)) {
        ++i;
    }
    return i;
}

int TIniFile::findKey(int sectionLine, const QString &name) const
{
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        QString key, value;
        if (parseKey(m_lines[i].bytes, key, value) && sameName(key, name)) {
            return i;
        }
    }
    return -1;
}

bool TIniFile::KeyExists(const QString &section, const QString &name) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, name) >= 0;
}

QString TIniFile::ReadString(const QString &section, const QString &name, const QString &defaultValue) const
{
    const int s = findSection(section);
    const int k = s >= 0 ? findKey(s, name) : -1;
    if (k < 0) {
        return defaultValue;
    }
    QString key, value;
    parseKey(m_lines[k].bytes, key, value);
    return value;
}

bool TIniFile::WriteString(const QString &section, const QString &name, const QString &value)
{
    if (Win1251::firstUnencodable(section) >= 0 || Win1251::firstUnencodable(name) >= 0
        || Win1251::firstUnencodable(value) >= 0) {
        return false;
    }
    const QByteArray keyLine = Win1251::encode(name) + '=' + Win1251::encode(value);
    const int s = findSection(section);
    if (s >= 0) {
        const int k = findKey(s, name);
        if (k >= 0) {
            // The line keeps its own end, but spaces round '=' and quotes in the old text are not
            // carried over.
            m_lines[k].bytes = keyLine;
            return true;
        }
        // After the section's last non-blank line, so blank separators stay between sections.
        int insertAt = sectionEnd(s);
        // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, insertAt
        // moves from 3 to 2. In a section without keys it stops right after the header.
        while (insertAt > s + 1 && m_lines[insertAt - 1].bytes.trimmed().isEmpty()) {
            --insertAt;
        }
        // Only the file's last line can lack an end; without one the new key would run on in the
        // same line.
        if (m_lines[insertAt - 1].end.isEmpty()) {
            m_lines[insertAt - 1].end = CRLF;
        }
        m_lines.insert(insertAt, Line{keyLine, CRLF});
        return true;
    }
    if (!m_lines.isEmpty()) {
        if (m_lines.last().end.isEmpty()) {
            m_lines.last().end = CRLF;
        }
        if (!m_lines.last().bytes.trimmed().isEmpty()) {
            m_lines.append(Line{QByteArray(), CRLF});
        }
    }
    m_lines.append(Line{'[' + Win1251::encode(section) + ']', CRLF});
    m_lines.append(Line{keyLine, CRLF});
    return true;
}

bool TIniFile::Save() const
{
    const QFileInfo info(m_fileName);
    // The rename would replace a pipe or a device by a file of ours; leave such a thing alone.
    if (info.exists() && !info.isFile()) {
        return false;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const Line &line : m_lines) {
        file.write(line.bytes);
        file.write(line.end);
    }
    // The writes above need no checks of their own: QSaveFile remembers a write error, and commit
    // then fails and leaves the old file in place.
    return file.commit();
}

} // namespace quorvan
