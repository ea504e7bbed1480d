// The operations journal is kept apart from the office's tables and only ever grows: a program
// that altered or removed an entry would defeat its purpose, so nothing here does.

#include "AuditStore.h"

#include "Connection.h"
#include "FieldValue.h"
#include "Query.h"

#include <QCryptographicHash>
#include <iterator>

namespace quorvan {

namespace {

// Any number that stays the same: the key of the lock that puts the server's appends in a row.
constexpr const char *serverAppendLock = "SELECT pg_advisory_xact_lock(7318842) AS locked";

// Every field by its length and text: no text a user typed can pass for a boundary.
void appendField(QString *text, const QString &field)
{
    // The fields "ab" and "c" give "2:ab" and "1:c", while "a" and "bc" give "1:a" and "2:bc", so
    // the joined texts differ. The length counts UTF-16 units, not bytes. Any change of this
    // format would make the hashes already stored fail the check.
    text->append(QString::number(field.size()));
    text->append(u':');
    text->append(field);
    text->append(u'\n');
}

// Expects a row with all the journal's columns, already stepped to. The fields must come back
// exactly as Append hashed them, or VerifyChain would report an untouched entry as changed.
TAuditEntry readEntry(const TQuery &q)
{
    TAuditEntry entry;
    entry.ID = q.Value("EntryID").AsInteger();
    entry.Moment = q.Value("Moment").AsDateTime();
    entry.Login = q.LongText("Login");
    entry.UserName = q.LongText("UserName");
    entry.Workstation = q.LongText("Workstation");
    entry.Operation = q.LongText("Operation");
    entry.Object = q.LongText("Object");
    entry.ObjectKey = q.LongText("ObjectKey");
    // NULL comes back as -1, so -1 is the number an entry without a debtor has to carry when it is
    // hashed.
    entry.DebtorID = q.Value("DebtorID").IsNull() ? -1 : q.Value("DebtorID").AsInt();
    entry.Before = q.LongText("Before");
    entry.After = q.LongText("After");
    entry.Hash = q.RawText("Hash");
    return entry;
}

} // namespace

// The previous entry's hash goes in first, which ties each entry to the one before it; the first
// entry uses an empty text there. The entry's own Hash field is left out. The result is SHA-256 as
// 64 lower-case hex digits. The order of the fields is part of the stored format: moving, adding
// or dropping one breaks the check of existing journals.
QString TAuditStore::ChainHash(const QString &previousHash, const TAuditEntry &entry)
{
    QString text;
    appendField(&text, previousHash);
    appendField(&text, QString::number(entry.ID));
    // The moment goes in as its stored text, so the hash does not hang on the last digits of a
    // floating-point number.
    appendField(&text, DateTimeToStoredText(entry.Moment));
    appendField(&text, entry.Login);
    appendField(&text, entry.UserName);
    appendField(&text, entry.Workstation);
    appendField(&text, entry.Operation);
    appendField(&text, entry.Object);
    appendField(&text, entry.ObjectKey);
    appendField(&text, QString::number(entry.DebtorID));
    appendField(&text, entry.Before);
    appendField(&text, entry.After);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// PostgreSQL folds unquoted names to lower case, hence the different spelling for the server. The
// reading methods that work on the journal ask this first and return an empty result when the
// table is not there; Append does not ask.
bool TAuditStore::Present()
{
    TQuery q(m_connection, {m_connection.IsServer()
                                ? QStringLiteral("SELECT count(*) AS n FROM information_schema.tables WHERE "
                                                 "table_schema = current_schema() AND table_name = 'auditjournal'")
                                : QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                                 "AND name = 'AuditJournal'")});
    return q.Next() && q.Value("n").AsInt() == 1;
}

// Finding the last entry, computing the hash and inserting happen in one transaction, so the new
// entry is chained to the one that really precedes it. The caller's entry gets its ID, rounded
// Moment and Hash filled in, and these are already changed if the insert then fails.
void TAuditStore::Append(TAuditEntry *entry)
{
    TTransaction transaction(m_connection);
    QString previousHash;
    qint64 lastId = 0;
    if (m_connection.IsServer()) {
        // PostgreSQL holds this lock until the transaction ends, so a second workstation waits
        // here. Without it, two appends could both read entry 41 as the last and both try to write
        // 42. The selected value itself is not needed.
        TQuery lock(m_connection, {QString::fromLatin1(serverAppendLock)});
        lock.Next();
    }
    {
        // On an empty journal lastId stays 0 and the hash stays empty, so the first entry gets key
        // 1, which is where VerifyChain starts. The braces end this query before the insert.
        TQuery last(m_connection, {QStringLiteral("SELECT EntryID, Hash FROM AuditJournal "
                                                  "ORDER BY EntryID DESC LIMIT 1")});
        if (last.Next()) {
            lastId = last.Value("EntryID").AsInteger();
            previousHash = last.RawText("Hash");
        }
    }
    if (!m_connection.IsServer()) {
        // The file remembers the highest key it ever gave: an entry removed from the end leaves a
        // gap the check sees, instead of its key being given again.
        TQuery seq(m_connection, {QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'AuditJournal'")});
        if (seq.Next()) {
            // With entries 1 to 10 written and 10 removed, the last row says 9 but the counter
            // says 10, so the new entry becomes 11. VerifyChain then finds 11 where it expects 10.
            lastId = qMax(lastId, seq.Value("seq").AsInteger());
        }
    }
    entry->ID = lastId + 1;
    // The moment as the database keeps it, so the hash is the one the check computes from it.
    entry->Moment = StoredTextToDateTime(DateTimeToStoredText(entry->Moment));
    // The hash is taken last because it covers the ID and the Moment set just above; changing
    // either afterwards would break the chain.
    entry->Hash = ChainHash(previousHash, *entry);
    TQuery q(m_connection, {QStringLiteral("INSERT INTO AuditJournal (EntryID, Moment, Login, UserName, Workstation, "
                                           "Operation, Object, ObjectKey, DebtorID, Before, After, Hash)"),
                            QStringLiteral("VALUES (:EntryID, :Moment, :Login, :UserName, :Workstation, :Operation, "
                                           ":Object, :ObjectKey, :DebtorID, :Before, :After, :Hash)")});
    q.BindInteger("EntryID", entry->ID);
    q.BindDateTime("Moment", entry->Moment);
    q.BindLongString("Login", entry->Login);
    q.BindLongString("UserName", entry->UserName);
    q.BindLongString("Workstation", entry->Workstation);
    q.BindLongString("Operation", entry->Operation);
    q.BindLongString("Object", entry->Object);
    q.BindLongString("ObjectKey", entry->ObjectKey);
    // A debtor below zero is stored as NULL. In SQL such a row equals no number, so a search by
    // debtor does not return it.
    if (entry->DebtorID >= 0) {
        q.BindInteger("DebtorID", entry->DebtorID);
    } else {
        q.BindNull("DebtorID");
    }
    q.BindLongString("Before", entry->Before);
    q.BindLongString("After", entry->After);
    q.BindRawText("Hash", entry->Hash);
    q.Exec();
    // An exception in any step above skips the commit.
    transaction.commit();
}

// An unset filter field adds no condition, so an empty filter returns the whole journal. The texts
// are bound as parameters and do not become part of the SQL.
QList<TAuditEntry> TAuditStore::Select(const TAuditFilter &filter)
{
    QList<TAuditEntry> entries;
    if (!Present()) {
        return entries;
    }
    // The condition that is always true lets each optional line begin with AND, whichever of them
    // comes first.
    QStringList lines{QStringLiteral("SELECT * FROM AuditJournal WHERE 1 = 1")};
    if (filter.From != 0) {
        lines << QStringLiteral("AND Moment >= :MomentFrom");
    }
    // The end is excluded and the start included, so two periods that meet at midnight do not both
    // return the entry made at that moment.
    if (filter.To != 0) {
        lines << QStringLiteral("AND Moment < :MomentTo");
    }
    if (!filter.Login.isEmpty()) {
        lines << QStringLiteral("AND Login = :Login");
    }
    if (!filter.Operation.isEmpty()) {
        lines << QStringLiteral("AND Operation = :Operation");
    }
    // Zero is searched for like any other key; only a negative number means every debtor.
    if (filter.DebtorID >= 0) {
        lines << QStringLiteral("AND DebtorID = :DebtorID");
    }
    // The key gives the order of writing, which holds even when the clocks of two workstations
    // disagree.
    lines << QStringLiteral("ORDER BY EntryID");
    TQuery q(m_connection, lines);
    if (filter.From != 0) {
        q.BindDateTime("MomentFrom", filter.From);
    }
    if (filter.To != 0) {
        q.BindDateTime("MomentTo", filter.To);
    }
    // The login is looked up trimmed and in lower case: " Ivan " searches for "ivan".
    q.BindLongString("Login", filter.Login.trimmed().toLower());
    q.BindLongString("Operation", filter.Operation);
    q.BindInteger("DebtorID", filter.DebtorID);
    while (q.Next()) {
        entries.append(readEntry(q));
    }
    return entries;
}

// Lists only operations that occur in the journal, each once. Select compares the operation as a
// whole text, so a value from here can be used as its filter unchanged.
QStringList TAuditStore::Operations()
{
    QStringList operations;
    if (!Present()) {
        return operations;
    }
    TQuery q(m_connection, {QStringLiteral("SELECT DISTINCT Operation FROM AuditJournal ORDER BY Operation")});
    while (q.Next()) {
        operations << q.LongText("Operation");
    }
    return operations;
}

// An unknown credit gives -1, the same mark an entry uses for having no debtor.
int TAuditStore::DebtorOfCredit(int creditId)
{
    TQuery q(m_connection, {QStringLiteral("SELECT DebtorID FROM Credits WHERE CreditID = :CreditID")});
    q.BindInteger("CreditID", creditId);
    return q.Next() ? q.Value("DebtorID").AsInt() : -1;
}

// Walks the journal by key, comparing each key with the one expected and each hash with one
// computed afresh. It collects every problem instead of stopping at the first; an empty list means
// none was found, and also comes back when there is no journal table.
QStringList TAuditStore::VerifyChain()
{
    QStringList problems;
    if (!Present()) {
        return problems;
    }
    qint64 expected = 1;
    QString previousHash;
    TQuery q(m_connection, {QStringLiteral("SELECT * FROM AuditJournal ORDER BY EntryID")});
    while (q.Next()) {
        const TAuditEntry entry = readEntry(q);
        // If 5 is expected and 6 comes, the message names entry 5 alone; if 8 comes, it names 5 to
        // 7, between 4 and 8. After a gap the hash is not compared, because the entry it was
        // chained to may be among those removed.
        if (entry.ID != expected) {
            problems << (entry.ID == expected + 1
                             ? QStringLiteral("Журнал операций: запись %1 удалена (цепочка рвётся между записями "
                                              "%2 и %3).")
                                   .arg(expected)
                                   .arg(expected - 1)
                                   .arg(entry.ID)
                             : QStringLiteral("Журнал операций: записи %1–%2 удалены (цепочка рвётся между "
                                              "записями %3 и %4).")
                                   .arg(expected)
                                   .arg(entry.ID - 1)
                                   .arg(expected - 1)
                                   .arg(entry.ID));
        } else if (ChainHash(previousHash, entry) != entry.Hash) {
            problems << QStringLiteral("Журнал операций: запись %1 изменена после записи в журнал (цепочка рвётся "
                                       "на ней).")
                            .arg(entry.ID);
        }
        // The stored hash is carried on, not the computed one. If the text of entry 5 was altered,
        // only 5 is reported, as 6 still agrees with the hash stored in 5. Setting expected from
        // the key found likewise reports a gap once.
        previousHash = entry.Hash;
        expected = entry.ID + 1;
    }
    if (!m_connection.IsServer()) {
        TQuery seq(m_connection, {QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'AuditJournal'")});
        // After the loop, expected is one past the last entry. With a counter of 10, an intact
        // journal gives 11 and no message; if the last row is 8, then 9 is expected and 9 to 10
        // are reported. If every row is gone, the range starts at 1.
        if (seq.Next() && seq.Value("seq").AsInteger() >= expected) {
            problems << QStringLiteral("Журнал операций: последние записи (с %1 по %2) удалены.")
                            .arg(expected)
                            .arg(seq.Value("seq").AsInteger());
        }
        TQuery triggers(m_connection, {QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'trigger' "
                                                      "AND name IN ('AuditJournalNoUpdate', 'AuditJournalNoDelete')")});
        // Both triggers are looked up by name, so renaming one in the schema without changing this
        // query would be reported as a removal.
        if (triggers.Next() && triggers.Value("n").AsInt() != 2) {
            problems << QStringLiteral("Журнал операций: триггеры, запрещающие менять и удалять записи, удалены.");
        }
    }
    return problems;
}

// Entries made exactly at the moment do not count. Of the earlier ones it takes the highest key,
// the last one written, which need not have the latest time. No journal table and no earlier entry
// give the same empty result.
std::optional<TAuditEntry> TAuditStore::LastEntryBefore(TDateTime moment)
{
    if (!Present()) {
        return std::nullopt;
    }
    TQuery q(m_connection, {QStringLiteral("SELECT * FROM AuditJournal WHERE Moment < :Before ORDER BY EntryID DESC "
                                           "LIMIT 1")});
    q.BindDateTime("Before", moment);
    if (!q.Next()) {
        return std::nullopt;
    }
    return readEntry(q);
}

} // namespace quorvan
