#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvan {

// A Windows INI profile file in the ANSI code page (Windows-1251). Lookups of sections and keys
// ignore letter case; lines that are not written to keep their bytes, so a user's comments, other
// keys and line ends survive our saves.
class TIniFile {
public:
    explicit TIniFile(QString fileName);

    // False when the file is missing, unreadable or not a regular file (a pipe would block the
    // read); the object then holds an empty file.
    bool Load();
    bool KeyExists(const QString &section, const QString &name) const;
    QString ReadString(const QString &section, const QString &name, const QString &defaultValue) const;
    // Rewrites the key's line in place, or adds the key at the end of its section (the section at
    // the end of the file). False when the text has a character Windows-1251 cannot hold: nothing
    // is changed then, since a replaced character would give a different path.
    bool WriteString(const QString &section, const QString &name, const QString &value);
    // Writes the whole file through a temporary file and a rename, so an interrupted write never
    // leaves a truncated file. Creates missing folders. False on failure and when the path is
    // there but is not a regular file.
    bool Save() const;

    const QString &FileName() const { return m_fileName; }

private:
    struct Line {
        QByteArray bytes; // without the line end
        QByteArray end;   // "\r\n", "\n", "\r" or empty for the last line
    };
    int findSection(const QString &section) const;
    int sectionEnd(int sectionLine) const;
    int findKey(int sectionLine, const QString &name) const;
    static bool parseKey(const QByteArray &bytes, QString &key, QString &value);

    QString m_fileName;
    QList<Line> m_lines;
};

} // namespace quorvan
