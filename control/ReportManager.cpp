#include "ReportManager.h"

#include "DataSet.h"
#include "EReportError.h"
#include "IDataSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    TDataSetSource(TDataSet &dataSet, int &row) : m_dataSet(dataSet), m_row(row) {}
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
        out = m_dataSet.RecordCount() > 0 ? toReportValue(m_dataSet.Value(m_row, index)) : report::TValue();
        return true;
    }

private:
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
    const QString path = TemplatePath(name);
    if (!QFileInfo::exists(path)) {
        throw EReportNotFoundException(path);
    }
    auto result = std::make_unique<report::TReport>();
    std::unique_ptr<TDataSetSource> source;
    if (dataSet) {
        source = std::make_unique<TDataSetSource>(*dataSet, m_row);
    }
    try {
        result->load(path);
        result->setDataSource(source.get());
        result->setValueCallback([this](const QString &n, report::TValue &v) { return GetReportValue(n, v); });
        if (Now.isValid()) {
            result->setNow(Now);
        }
        result->prepare();
    } catch (const report::EReportError &e) {
        throw EReportManagerException(QStringLiteral("Отчёт %1 не удалось построить: %2")
                                          .arg(QDir::toNativeSeparators(path), e.message()));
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
    value = m_dataSet->RecordCount() > 0 ? toReportValue(m_dataSet->Value(m_row, index)) : report::TValue();
    return true;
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
