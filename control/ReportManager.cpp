#include "ReportManager.h"

#include "DataSet.h"
#include "EReportError.h"
#include "IDataSource.h"
#include "PrintedColumn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace quorvan {

EReportNotFoundException::EReportNotFoundException(const QString &path)
    : EReportManagerException(QStringLiteral("Отчет %1 не найден.").arg(QDir::toNativeSeparators(path)))
{
}

namespace {

report::TValue toReportValue(const TFieldValue &field)
{
    return std::visit(
        [](const auto &v) -> report::TValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return report::TValue();
            } else if constexpr (std::is_same_v<T, qint64>) {
                return report::TValue::integer(v);
            } else if constexpr (std::is_same_v<T, Currency>) {
                return report::TValue::money(v.raw());
            } else if constexpr (std::is_same_v<T, TDateTime>) {
                return report::TValue::dateTime(DateTimeToQDateTime(v));
            } else if constexpr (std::is_same_v<T, bool>) {
                return report::TValue::flag(v);
            } else {
                return report::TValue::text(v);
            }
        },
        field.value());
}

} // namespace

// Walks the rows by index; the manager reads the same index when the engine asks for a column.
class TReportManager::TDataSetSource : public report::IDataSource {
public:
    TDataSetSource(const TReportManager &manager, TDataSet &dataSet, int &row)
        : m_manager(manager), m_dataSet(dataSet), m_row(row)
    {
    }
    int rowCount() const override { return m_dataSet.RecordCount(); }
    bool first() override
    {
        m_row = 0;
        return m_dataSet.RecordCount() > 0;
    }
    bool next() override
    {
        if (m_row + 1 >= m_dataSet.RecordCount()) {
            return false;
        }
        ++m_row;
        return true;
    }
    bool value(const QString &column, report::TValue &out) const override
    {
        const int index = m_dataSet.FieldIndex(column);
        if (index < 0) {
            return false;
        }
        out = m_manager.ValueAt(index);
        return true;
    }

private:
    const TReportManager &m_manager;
    TDataSet &m_dataSet;
    int &m_row;
};

TReportManager::TReportManager(QString programFolder) : m_programFolder(std::move(programFolder))
{
    if (m_programFolder.isEmpty()) {
        m_programFolder = GetProgramFolder();
    } else if (!m_programFolder.endsWith(QLatin1Char('/'))) {
        m_programFolder += QLatin1Char('/');
    }
}

QString TReportManager::GetProgramFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString TReportManager::TemplatePath(const QString &name) const
{
    return m_programFolder + QStringLiteral("Reports/") + name + QStringLiteral(".frf");
}

std::unique_ptr<report::TReport> TReportManager::PrepareReport(const QString &name, TDataSet *dataSet,
                                                               const QStringList *variables)
{
    m_dataSet = dataSet;
    m_variables = variables;
    m_row = 0;
    m_fieldIndex.clear();
    m_printed.clear();
    const QString path = TemplatePath(name);
    if (!QFileInfo::exists(path)) {
        throw EReportNotFoundException(path);
    }
    auto result = std::make_unique<report::TReport>();
    std::unique_ptr<TDataSetSource> source;
    if (dataSet) {
        source = std::make_unique<TDataSetSource>(*this, *dataSet, m_row);
    }
    try {
        result->load(path);
        BalanceColumnsUnderTotals(result->templ());
        result->setDataSource(source.get());
        result->setValueCallback([this](const QString &n, report::TValue &v) { return GetReportValue(n, v); });
        if (Now.isValid()) {
            result->setNow(Now);
        }
        result->prepare();
    } catch (const report::EReportError &e) {
        throw EReportManagerException(
            QStringLiteral("Отчёт %1 не удалось построить: %2").arg(QDir::toNativeSeparators(path), e.message()));
    }
    // Everything is on the prepared pages now: nothing may reach back into the borrowed data.
    result->setDataSource(nullptr);
    result->setValueCallback({});
    return result;
}

bool TReportManager::GetReportValue(const QString &name, report::TValue &value) const
{
    if (PreferVariables) {
        return FindVariableValue(name, value) || FindFieldValue(name, value);
    }
    return FindFieldValue(name, value) || FindVariableValue(name, value);
}

bool TReportManager::FindFieldValue(const QString &name, report::TValue &value) const
{
    if (!m_dataSet) {
        return false;
    }
    const int index = FieldIndexOf(name);
    if (index < 0) {
        return false;
    }
    value = ValueAt(index);
    return true;
}

report::TValue TReportManager::ValueAt(int column) const
{
    if (!m_dataSet || m_dataSet->RecordCount() == 0) {
        return report::TValue();
    }
    const auto printed = m_printed.constFind(column);
    if (printed != m_printed.constEnd()) {
        return printed->at(static_cast<size_t>(m_row));
    }
    return toReportValue(m_dataSet->Value(m_row, column));
}

void TReportManager::BalanceColumnsUnderTotals(const report::TReportTemplate &tpl)
{
    if (!m_dataSet) {
        return;
    }
    // A total that sums one bare column over every data row of the report: "[Annua]". Totals of
    // a page or a group, or of an expression, are left as the engine keeps them.
    static const QRegularExpression bareField(QStringLiteral("^\\s*\\[\\s*(\\w+)\\s*\\]\\s*$"));
    QSet<QString> masterBands;
    for (const report::TBand &band : tpl.bands()) {
        if (band.type() == report::TBand::Type::MasterData) {
            masterBands.insert(band.name());
        }
    }
    for (const report::TReportItem &total : tpl.totals()) {
        const QString function = total.text(QStringLiteral("function"));
        const QString reset = total.text(QStringLiteral("reset"));
        const QString band = total.text(QStringLiteral("band"));
        if ((!function.isEmpty() && function != QLatin1String("sum"))
            || (!reset.isEmpty() && reset != QLatin1String("report"))
            || (!band.isEmpty() && !masterBands.contains(band))) {
            continue;
        }
        const QRegularExpressionMatch match = bareField.match(total.text(QStringLiteral("value")));
        if (!match.hasMatch()) {
            continue;
        }
        const int column = m_dataSet->FieldIndex(match.captured(1));
        if (column < 0 || m_printed.contains(column) || m_dataSet->Column(column).Kind != FieldKind::Money) {
            continue;
        }
        const int rows = m_dataSet->RecordCount();
        std::vector<std::optional<qint64>> values(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            const TFieldValue v = m_dataSet->Value(row, column);
            if (!v.IsNull()) {
                values[static_cast<size_t>(row)] = v.AsCurrency().raw();
            }
        }
        const std::vector<std::optional<qint64>> printed = report::TPrintedColumn::addends(values);
        std::vector<report::TValue> shown(printed.size());
        for (size_t row = 0; row < printed.size(); ++row) {
            if (printed[row]) {
                shown[row] = report::TValue::money(*printed[row]);
            }
        }
        m_printed.insert(column, std::move(shown));
    }
}

int TReportManager::FieldIndexOf(const QString &name) const
{
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.constEnd()) {
        it = m_fieldIndex.insert(name, m_dataSet->FieldIndex(name));
    }
    return it.value();
}

bool TReportManager::FindVariableValue(const QString &name, report::TValue &value) const
{
    if (!m_variables) {
        return false;
    }
    for (const QString &line : *m_variables) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QString text = line.mid(eq + 1);
        if (text.isEmpty()) {
            return false;
        }
        value = report::TValue::text(text);
        return true;
    }
    return false;
}

} // namespace quorvan
