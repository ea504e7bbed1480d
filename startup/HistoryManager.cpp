/*
 * Keeps the recent databases in memory and moves them to and from a text file, one line per path.
 * Add and LoadFromFile finish with changed(), which sends the whole list to the listeners;
 * SaveToFile only reads the list. Both file methods ask NotRegularFileProblem first and touch the
 * file's content only when it answers with an empty text.
 */
#include "HistoryManager.h"

#include "Exceptions.h"
#include "RegularFile.h"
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

// With a, b, c in the list, adding B gives a, c, B.
void THistoryManager::Add(const QString &fileName)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (QString::compare(m_items[i], fileName, Qt::CaseInsensitive) == 0) {
            m_items.removeAt(i);
            break;
        }
    }
    m_items.append(fileName);
    // A loop, since a loaded list can exceed the limit: ten loaded entries and one added make
    // eleven, so the three oldest go.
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

QString THistoryManager::LoadFromFile(const QString &path)
{
    const QString problem = NotRegularFileProblem(path);
    QFile file(path);
    if (problem.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        QStringList lines;
        QByteArray current;
        bool open = false;     // a line has begun and has no end yet
        bool overlong = false; // the line passed MaxEntryLength: the rest of it is skipped
        bool afterCR = false;  // a CR ended the last line; an LF right after it belongs to it
        auto endLine = [&] {
            if (!overlong) {
                lines.append(Win1251::decode(current));
            }
            current.clear();
            open = overlong = false;
        };
        char block[65536];
        qint64 got = 0;
        while ((got = file.read(block, sizeof block)) > 0) {
            for (qint64 i = 0; i < got; ++i) {
                const char c = block[i];
                // The flags live outside the block loop, so a CR LF pair split between two blocks
                // still ends one line; without this skip its LF would add an empty entry.
                if (c == '\n' && afterCR) {
                    afterCR = false;
                    continue;
                }
                afterCR = c == '\r';
                if (c == '\r' || c == '\n') {
                    endLine();
                } else if (!overlong) {
                    current += c;
                    open = true;
                    // A line of 4096 bytes is kept; the 4097th byte marks it overlong, and from
                    // there nothing more of it is stored.
                    overlong = current.size() > MaxEntryLength;
                } else {
                    open = true;
                }
            }
        }
        // Picks up a last line without a line end; after a final line end open is false, so no
        // empty entry is added.
        if (open) {
            endLine();
        }
        m_items = lines;
    } else if (!problem.isEmpty()) {
        m_items.clear();
    }
    changed();
    return problem;
}

void THistoryManager::SaveToFile(const QString &path) const
{
    const QString problem = NotRegularFileProblem(path);
    if (!problem.isEmpty()) {
        throw Exception(problem);
    }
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
