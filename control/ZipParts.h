#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QXmlStreamReader;

namespace quorvan {

// The parts of a zip archive (an .xlsx workbook is one) by name, each unpacked a piece at a time
// on request, never whole. A damaged archive throws Exception with `broken`.
class TZipParts {
public:
    TZipParts(const QByteArray &bytes, const QString &broken);
    bool has(const QString &name) const { return m_entries.contains(name); }
    QStringList names() const { return m_entries.keys(); }
    const QString &broken() const { return m_broken; }
    // Hands the part's unpacked bytes to `take` a piece at a time. The size the archive states is
    // not trusted: the bytes are counted as they come, and past `limit` the part is refused with
    // `tooLarge`.
    void read(const QString &name, qint64 limit, const QString &tooLarge,
              const std::function<void(const QByteArray &)> &take) const;

private:
    struct Entry {
        quint16 method = 0;
        quint32 packed = 0, header = 0;
    };
    quint16 u16(qsizetype at) const;
    quint32 u32(qsizetype at) const;

    QByteArray m_bytes;
    QString m_broken;
    QHash<QString, Entry> m_entries;
};

// A part's XML read as it is unpacked: `token` sees each token of the reader. The reader holds a
// token whole before it hands it on, so one endless text would fill the memory however the part
// is read: more than `tokenLimit` bytes given without a token is refused with `tooLong`.
void ReadXmlPart(const TZipParts &zip, const QString &name, qint64 limit, const QString &tooLarge, qint64 tokenLimit,
                 const QString &tooLong, const std::function<void(QXmlStreamReader &)> &token);

} // namespace quorvan
