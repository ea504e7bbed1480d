#pragma once

// The 20 000-debtor office the benchmarks measure: the file given with --db, or one beside the
// program made on first use (a minute or two) with the benchmark's "today".

#include "DemoData.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace quorvan::bench {

inline QString OfficeFile(int argc, char **argv, const char *defaultName, QDate today)
{
    QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(defaultName);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0) {
            file = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "Making %s (20 000 debtors, a minute or two)...\n", file.toLocal8Bit().constData());
        DemoOptions options;
        options.debtors = 20000;
        options.today = today;
        CreateDemoDatabase(file, options);
    }
    return file;
}

} // namespace quorvan::bench
