// The parts of a workbook as they unpack: the zip's central directory, raw deflate through zlib a
// piece at a time, and the XML reader fed with each piece.

#include "ZipParts.h"

#include "Exceptions.h"

#include <QXmlStreamReader>
#include <memory>
#include <zlib.h>

namespace quorvan {

TZipParts::TZipParts(const QByteArray &bytes, const QString &broken) : m_bytes(bytes), m_broken(broken)
{
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > bytes.size()) {
        throw Exception(m_broken);
    }
    const int count = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (int i = 0; i < count; ++i) {
        if (at < 0 || at + 46 > bytes.size() || u32(at) != 0x02014b50u) {
            throw Exception(m_broken);
        }
        Entry e;
        e.method = u16(at + 10);
        e.packed = u32(at + 20);
        e.header = u32(at + 42);
        const int nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        m_entries.insert(QString::fromUtf8(bytes.mid(at + 46, nameLength)), e);
        at += 46 + nameLength + extra + comment;
    }
}

quint16 TZipParts::u16(qsizetype at) const
{
    return at + 1 < m_bytes.size() ? quint16(quint8(m_bytes[at]) | (quint8(m_bytes[at + 1]) << 8)) : 0;
}

quint32 TZipParts::u32(qsizetype at) const
{
    return quint32(u16(at)) | (quint32(u16(at + 2)) << 16);
}

void TZipParts::read(const QString &name, qint64 limit, const QString &tooLarge,
                     const std::function<void(const QByteArray &)> &take) const
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end()) {
        throw Exception(m_broken);
    }
    const Entry &e = *it;
    if (e.header + 30 > static_cast<quint64>(m_bytes.size())) {
        throw Exception(m_broken);
    }
    const qsizetype data = static_cast<qsizetype>(e.header) + 30 + u16(e.header + 26) + u16(e.header + 28);
    if (data + static_cast<qsizetype>(e.packed) > m_bytes.size()) {
        throw Exception(m_broken);
    }
    const char *packed = m_bytes.constData() + data;
    if (e.method == 0) {
        if (e.packed > limit) {
            throw Exception(tooLarge);
        }
        take(QByteArray::fromRawData(packed, static_cast<qsizetype>(e.packed)));
        return;
    }
    if (e.method != 8) {
        throw Exception(m_broken);
    }
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
        throw Exception(m_broken);
    }
    // The stream is ended on every way out, an exception from `take` included.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&s, inflateEnd);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed));
    s.avail_in = static_cast<uInt>(e.packed);
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    qint64 unpacked = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        s.next_out = reinterpret_cast<Bytef *>(piece.data());
        s.avail_out = static_cast<uInt>(piece.size());
        rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            throw Exception(m_broken);
        }
        const qsizetype got = piece.size() - static_cast<qsizetype>(s.avail_out);
        if (got == 0 && rc != Z_STREAM_END) {
            throw Exception(m_broken); // the packed bytes ended before the stream did
        }
        unpacked += got;
        if (unpacked > limit) {
            throw Exception(tooLarge);
        }
        take(QByteArray::fromRawData(piece.constData(), got));
    }
}

void ReadXmlPart(const TZipParts &zip, const QString &name, qint64 limit, const QString &tooLarge, qint64 tokenLimit,
                 const QString &tooLong, const std::function<void(QXmlStreamReader &)> &token)
{
    QXmlStreamReader x;
    // Bytes given to the reader since it last handed on a token.
    qint64 waiting = 0;
    const auto drain = [&] {
        while (!x.atEnd()) {
            x.readNext();
            if (x.hasError()) {
                if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    return;
                }
                throw Exception(zip.broken());
            }
            waiting = 0;
            token(x);
        }
    };
    zip.read(name, limit, tooLarge, [&](const QByteArray &piece) {
        // The reader keeps what it is given beyond what it has read, so the piece is copied in.
        x.addData(QByteArray(piece.constData(), piece.size()));
        waiting += piece.size();
        drain();
        if (waiting > tokenLimit) {
            throw Exception(tooLong);
        }
    });
    drain();
    if (x.hasError() || !x.atEnd()) {
        throw Exception(zip.broken());
    }
}

} // namespace quorvan
