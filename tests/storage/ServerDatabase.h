#pragma once

#include "ConnectionTarget.h"
#include "DataAccessFacade.h"
#include "PgClient.h"
#include "SchemaScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quorvan::test {

// Opens a database as every opener of the program does: the version asked first, which brings the
// schema up to date (a database made by a build before steps were recorded lacks SchemaState).
inline void OpenAsTheProgram(TDataAccessFacade &facade, const QString &path)
{
    facade.Connection.Open(path);
    IDBVersionPtr found;
    ASSERT_TRUE(facade.VerifyDBVersion(RequiredDBVersion(), found));
}

// The test server's connection text, set by the test command that started it. A test that needs
// the server fails without it: a missing server must not pass as a skipped engine.
inline QString TestServerText()
{
    const QString text = QString::fromLocal8Bit(qgetenv("QUORVAN_TEST_PG"));
    if (text.isEmpty()) {
        throw std::runtime_error(
            "QUORVAN_TEST_PG is not set: run the tests through ctest, which starts the test server");
    }
    return text;
}

// The connection text of a database on the test server that no test has used yet.
inline QString FreshServerTarget()
{
    static int made = 0;
    const QString name = QStringLiteral("t%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                             .arg(++made);
    return TConnectionTarget::Parse(TestServerText()).WithDatabase(name).Text();
}

// A fresh database of the current version on the test server, by the program's own create.
inline QString NewServerDatabase()
{
    const QString target = FreshServerTarget();
    CreateEmptyDatabase(target);
    return target;
}

inline void DropServerDatabase(const QString &target)
{
    TPgConnection maintenance;
    maintenance.Open(TConnectionTarget::Parse(target).WithDatabase(QStringLiteral("postgres")).Text().toStdString());
    maintenance.Exec("DROP DATABASE IF EXISTS "
                     + maintenance.QuoteIdentifier(TConnectionTarget::Parse(target).DatabaseName().toStdString())
                     + " WITH (FORCE)");
}

} // namespace quorvan::test
