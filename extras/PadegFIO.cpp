#include "PadegFIO.h"

#include "Exceptions.h"
#include "Padeg.h"
#include "Windows1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvan {

namespace {

#if defined(Q_OS_WIN)
const char kLibraryFile[] = "PADEG.DLL";
#else
const char kLibraryFile[] = "libpadeg.so";
#endif

// The library's own declarations give the signatures; the functions are bound, never linked.
using GetSexFunction = decltype(&::GetSex);
using GetFIOPadegFSASFunction = decltype(&::GetFIOPadegFSAS);

// The library speaks Windows-1251; names come from the database, which holds nothing else,
// so a character outside it means the caller built the name from somewhere unexpected.
QByteArray toWindows1251(const QString &text)
{
    QByteArray bytes;
    for (char32_t ch : text.toStdU32String()) {
        unsigned char byte = 0;
        if (!padeg::Windows1251::fromUnicode(ch, byte))
            throw Exception(QStringLiteral("ФИО «%1» содержит символ «%2», которого нет в кодировке Windows-1251")
                                .arg(text, QString::fromUcs4(&ch, 1)));
        bytes.append(static_cast<char>(byte));
    }
    return bytes;
}

QString fromWindows1251(const char *bytes, qsizetype length)
{
    const std::u32string codePoints =
        padeg::Windows1251::decode(std::string_view(bytes, static_cast<std::size_t>(length)));
    return QString::fromStdU32String(codePoints);
}

QString messageForCode(int code)
{
    switch (code) {
    case -1:
        return QStringLiteral("Недопустимое значение падежа");
    case -2:
        return QStringLiteral("Недопустимое значение рода");
    case -3:
        return QStringLiteral("Размер буфера недостаточен для размещения результата преобразования ФИО");
    default:
        return QStringLiteral("Неизвестный код ошибки: %1").arg(code);
    }
}

} // namespace

QString PadegFIO::defaultLibraryName()
{
    if (QCoreApplication::instance()) {
        const QString besideProgram =
            QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kLibraryFile));
        if (QFileInfo::exists(besideProgram))
            return besideProgram;
        // A Linux package keeps the library, whose rules are compiled in, in lib/quorvan/ beside bin/.
        const QString packaged = QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QStringLiteral("../lib/quorvan/") + QLatin1String(kLibraryFile));
        if (QFileInfo::exists(packaged))
            return QDir::cleanPath(packaged);
    }
    return QLatin1String(kLibraryFile);
}

PadegFIO::PadegFIO(QString libraryFileName) : m_library(libraryFileName) {}

PadegFIO::~PadegFIO()
{
    if (m_library.isLoaded())
        m_library.unload();
}

QFunctionPointer PadegFIO::bind(const char *exportName)
{
    // Without the library the document or game round that needed it simply does not happen;
    // the next call tries to load it again.
    if (!m_library.isLoaded() && !m_library.load())
        throw EAbort();
    const QFunctionPointer function = m_library.resolve(exportName);
    if (!function)
        throw Exception(
            QStringLiteral("Функция '%1' в библиотеке PADEG.DLL не найдена").arg(QLatin1String(exportName)));
    return function;
}

int PadegFIO::GetSex(const QString &name)
{
    const QByteArray bytes = toWindows1251(name);
    const auto getSex = reinterpret_cast<GetSexFunction>(bind("GetSex"));
    return getSex(bytes.constData());
}

QString PadegFIO::GetFIOPadegFSAS(const QString &fullName, int grammaticalCase)
{
    const QByteArray bytes = toWindows1251(fullName);
    const auto decline = reinterpret_cast<GetFIOPadegFSASFunction>(bind("GetFIOPadegFSAS"));

    std::int32_t length = static_cast<std::int32_t>(bytes.size()) + 10;
    std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
    m_lastResultCode = decline(bytes.constData(), grammaticalCase, buffer.data(), &length);
    if (m_lastResultCode != 0)
        throw Exception(messageForCode(m_lastResultCode));
    // The length is the library's word; a faulty one must not make us read outside the buffer.
    if (length < 0 || static_cast<std::size_t>(length) > buffer.size())
        throw Exception(QStringLiteral("Библиотека PADEG.DLL вернула недопустимую длину результата: %1").arg(length));
    return fromWindows1251(buffer.data(), length);
}

} // namespace quorvan
