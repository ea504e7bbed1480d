#pragma once

// Workbooks made part by part for the reader's tests: a zip of deflated parts, each given whole
// or as a stream of pieces (so that a part of hundreds of megabytes never lies in memory). The
// checksums are left zero: the reader under test does not look at them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <stdexcept>
#include <zlib.h>

namespace quorvan::test {

class ZipWriter {
public:
    explicit ZipWriter(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the test workbook");
        }
    }
    void Add(const QString &name, const QByteArray &bytes)
    {
        bool given = false;
        AddStreamed(name, [&](QByteArray &piece) {
            piece = given ? QByteArray() : bytes;
            given = true;
            return !piece.isEmpty();
        });
    }
    // `next` fills the next piece and returns false when there is none.
    void AddStreamed(const QString &name, const std::function<bool(QByteArray &)> &next)
    {
        const QByteArray fileName = name.toUtf8();
        const quint32 header = quint32(m_file.pos());
        QByteArray local;
        put32(local, 0x04034b50);
        put16(local, 20);
        put16(local, 0);
        put16(local, 8);
        put32(local, 0); // time and date
        put32(local, 0); // checksum
        put32(local, 0); // packed size, mended below
        put32(local, 0); // size
        put16(local, quint16(fileName.size()));
        put16(local, 0);
        m_file.write(local + fileName);
        z_stream s{};
        deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(1 << 16, '\0');
        quint64 size = 0, packed = 0;
        QByteArray piece;
        bool more = true;
        while (more) {
            more = next(piece);
            size += quint64(piece.size());
            s.next_in = reinterpret_cast<Bytef *>(piece.data());
            s.avail_in = uInt(piece.size());
            do {
                s.next_out = reinterpret_cast<Bytef *>(out.data());
                s.avail_out = uInt(out.size());
                deflate(&s, more ? Z_NO_FLUSH : Z_FINISH);
                const qint64 got = out.size() - qint64(s.avail_out);
                m_file.write(out.constData(), got);
                packed += quint64(got);
            } while (s.avail_out == 0);
        }
        deflateEnd(&s);
        const qint64 end = m_file.pos();
        m_file.seek(header + 18);
        QByteArray sizes;
        put32(sizes, quint32(packed));
        put32(sizes, quint32(size)); // a part past 4 GB keeps only the low bits, as a bomb might
        m_file.write(sizes);
        m_file.seek(end);
        QByteArray central;
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, 8);
        put32(central, 0);
        put32(central, 0);
        put32(central, quint32(packed));
        put32(central, quint32(size));
        put16(central, quint16(fileName.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, header);
        m_central += central + fileName;
        ++m_count;
    }
    void Finish()
    {
        const quint32 at = quint32(m_file.pos());
        m_file.write(m_central);
        QByteArray end;
        put32(end, 0x06054b50);
        put32(end, 0);
        put16(end, m_count);
        put16(end, m_count);
        put32(end, quint32(m_central.size()));
        put32(end, at);
        put16(end, 0);
        m_file.write(end);
        m_file.close();
    }

private:
    static void put16(QByteArray &to, quint16 v)
    {
        to.append(char(v & 0xff));
        to.append(char(v >> 8));
    }
    static void put32(QByteArray &to, quint32 v)
    {
        put16(to, quint16(v & 0xffff));
        put16(to, quint16(v >> 16));
    }
    QFile m_file;
    QByteArray m_central;
    quint16 m_count = 0;
};

// The XML around a sheet's rows.
inline QByteArray SheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + rows + "</sheetData></worksheet>";
}

} // namespace quorvan::test
