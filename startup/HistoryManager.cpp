#include "HistoryManager.h"

#include "Exceptions.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvan {

void THistoryManager::changed()
{
    emit Changed(m_items);
}

void THistoryManager::Add(const QString &fileName)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (QString::compare(m_items[i], fileName, Qt::CaseInsensitive) == 0) {
            m_items.removeAt(i);
            break;
        }
    }
    m_items.append(fileName);
    while (m_items.size() > MaxCount) {
        m_items.removeFirst();
    }
    changed();
}

QString THistoryManager::GetItem(int index) const
{
    if (index < 0 || index >= m_items.size()) {
        throw Exception(QStringLiteral("Индекс списка вне допустимых границ (%1).").arg(index));
    }
    return m_items[index];
}

void THistoryManager::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        const QString text = Win1251::decode(file.readAll());
        QStringList lines;
        QString current;
        bool open = false; // a line has begun and has no end yet
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r' || c == u'\n') {
                lines.append(current);
                current.clear();
                open = false;
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                    ++i;
                }
            } else {
                current += c;
                open = true;
            }
        }
        if (open) {
            lines.append(current);
        }
        m_items = lines;
    }
    changed();
}

void THistoryManager::SaveToFile(const QString &path) const
{
    const QString folder = QFileInfo(path).absolutePath();
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)) {
        throw Exception(QStringLiteral("Не удалось создать файл «%1».").arg(QDir::toNativeSeparators(path)));
    }
    for (const QString &item : m_items) {
        // A path the code page cannot hold is left out rather than written with '?' in it.
        if (Win1251::firstUnencodable(item) >= 0) {
            continue;
        }
        file.write(Win1251::encode(item));
        file.write("\r\n");
    }
    if (!file.commit()) {
        throw Exception(QStringLiteral("Не удалось записать файл «%1».").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace quorvan
