#include "DesignerFixtures.h"

#include <QDir>
#include <QFile>

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList sampleTemplates()
{
    return QDir(QStringLiteral(FORMVANE_TEST_TEMPLATES)).entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name);
}

TemplateCopy::TemplateCopy(const QString &name)
{
    m_path = m_dir.filePath(name);
    QFile::copy(QDir(QStringLiteral(FORMVANE_TEST_TEMPLATES)).filePath(name), m_path);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    document.load(m_path);
}

QByteArray TemplateCopy::bytes() const
{
    return readFile(m_path);
}
