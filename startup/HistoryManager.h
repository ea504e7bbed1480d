#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvan {

// What the database connector needs of the recent-databases list.
class IHistoryManagerInterface {
public:
    virtual ~IHistoryManagerInterface() = default;
    virtual void Add(const QString &fileName) = 0;
};

// The recently used database files, oldest first, newest last; "DBHistory.txt" holds them one per
// line in Windows-1251.
class THistoryManager : public QObject, public IHistoryManagerInterface {
    Q_OBJECT
public:
    static constexpr int MaxCount = 8;
    // No path a system accepts is longer; a longer line is junk and is left out unread, so a
    // damaged file cannot make the menu build a huge text.
    static constexpr int MaxEntryLength = 4096;

    // Moves a path already present (in any letter case) to the newest place with the new spelling.
    void Add(const QString &fileName) override;
    // Throws quorvan::Exception for an index outside the list.
    QString GetItem(int index) const;
    int Count() const { return int(m_items.size()); }
    const QStringList &Items() const { return m_items; }

    // Replaces the list by the file's lines when the file exists (no trimming to eight here);
    // signals Changed in both cases. Returns the user's message when the path is there but is no
    // regular file (the list is then left empty), otherwise an empty text.
    QString LoadFromFile(const QString &path);
    // Writes the whole list through a temporary file and a rename; creates missing folders.
    // Throws quorvan::Exception with a Russian message when the file cannot be written or the
    // path is there but is no regular file.
    void SaveToFile(const QString &path) const;

signals:
    // The one way a change of the list reaches the recent-databases menu.
    void Changed(const QStringList &items);

private:
    void changed();
    QStringList m_items;
};

} // namespace quorvan
