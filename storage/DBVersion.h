#pragma once

#include <QString>
#include <memory>

namespace quorvan {

class IDBVersion {
public:
    virtual ~IDBVersion() = default;
    virtual int GetDBType() const = 0;
    virtual int GetMajorVersion() const = 0;
    virtual int GetMinorVersion() const = 0;
    virtual int GetReleaseVersion() const = 0;
    virtual int GetBuildVersion() const = 0;
};
using IDBVersionPtr = std::shared_ptr<const IDBVersion>;

class TDBVersionObject : public IDBVersion {
public:
    TDBVersionObject(int dbType, int major, int minor, int release, int build)
        : m_dbType(dbType), m_major(major), m_minor(minor), m_release(release), m_build(build)
    {
    }
    int GetDBType() const override { return m_dbType; }
    int GetMajorVersion() const override { return m_major; }
    int GetMinorVersion() const override { return m_minor; }
    int GetReleaseVersion() const override { return m_release; }
    int GetBuildVersion() const override { return m_build; }

private:
    int m_dbType, m_major, m_minor, m_release, m_build;
};

// The database this program works with: type 2, version 0.0.0.3. The one place the figures are
// written in code; the schema script's version row must equal it (a test holds the two together).
inline IDBVersionPtr RequiredDBVersion()
{
    static const IDBVersionPtr required = std::make_shared<const TDBVersionObject>(2, 0, 0, 0, 3);
    return required;
}

struct TCustomDBVersionFieldNames {
    QString TableName;
    QString DBTypeField;
    QString MajorVersionField;
    QString MinorVersionField;
    QString ReleaseVersionField;
    QString BuildVersionField;
};

// −1, 0 or 1 as a's major, minor, release and build, compared as numbers in that order, are below,
// equal to or above b's.
int CompareVersionParts(const IDBVersionPtr &a, const IDBVersionPtr &b);
// The version found is the one expected (of its type, unless the expected type is −1).
bool CompareDBVersions(const IDBVersionPtr &expected, const IDBVersionPtr &found);
// The version found is of the expected type and later than it: a later build's database.
bool IsLaterDBVersion(const IDBVersionPtr &expected, const IDBVersionPtr &found);
QString LaterVersionMessage(const IDBVersionPtr &found);
// "2.0.0.0.3" style text for messages.
QString VersionText(const IDBVersionPtr &version);

class IDBVersionCheckInterface {
public:
    virtual ~IDBVersionCheckInterface() = default;
    virtual bool VerifyDBVersion(const IDBVersionPtr &expected, IDBVersionPtr &found) = 0;
};

} // namespace quorvan
