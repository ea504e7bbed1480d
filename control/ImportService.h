#pragma once

#include "Access.h"

#include "DebtLoad.h"
#include "DomainObjects.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quorvan {

class TDataAccessFacade;
class TSheetRows;

// One row of an import file: a borrower and a credit of theirs, with why it cannot be imported
// (empty when it can).
struct TImportRow {
    int Line = 0; // the row's number in the file, the title row being 1
    TDebtor Debtor;
    TCredit Credit;
    Currency Repaid; // "Уже выплачено"
    // "Доход в месяц", "Источник дохода", "Платежи по другим кредитам": the debt load is worked out
    // and kept with the credit when the row gives them.
    std::optional<TDebtLoadInput> DebtLoad;
    int ExistingDebtor = -1; // the same borrower already stored: the credit is added to them
    QString Problem;
};

struct TImportPlan {
    // Why the whole file cannot be used (missing titles); empty when it can.
    QString FileProblem;
    std::vector<TImportRow> Rows;
    int ValidCount() const;
};

struct TImportResult {
    int Imported = 0;
    int Skipped = 0;
};

// Borrowers and their credits brought in from a spreadsheet, one row per credit: the columns are
// found by their titles in the first row; every row is checked as the editors check what is typed,
// against the file's other rows and the stored contracts; the valid rows go in together, each
// credit with its schedule built by the program's arithmetic and the sum already repaid as one
// payment of the import day.
class TImportService {
public:
    explicit TImportService(TDataAccessFacade &facade, const TActor &actor = TActor())
        : m_facade(facade), m_actor(actor)
    {
    }

    // The titles, in the template's order; the last four ("Уже выплачено" and the borrower's figures
    // for the debt load) may be left out of a file.
    static QStringList ColumnTitles();
    // An empty file of the titles to fill in, .xlsx or .csv by the name.
    static void WriteTemplate(const QString &path);

    TImportPlan Check(const TSheetRows &rows, TDateTime today);
    TImportPlan CheckFile(const QString &path, TDateTime today);
    // Stores the plan's valid rows in one transaction, then indexes the delays.
    TImportResult Import(TImportPlan &plan, TDateTime today);

private:
    TDataAccessFacade &m_facade;
    TActor m_actor;
};

} // namespace quorvan
