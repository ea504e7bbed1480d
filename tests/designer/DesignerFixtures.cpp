/*
 * Supplies the designer tests with sample templates, listed by name or copied to a temporary
 * folder and loaded into a document, so that edits never touch the originals.
 */
#include "DesignerFixtures.h"

#include <QDir>
#include <QFile>

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList SampleTemplates()
{
    return QDir(QStringLiteral(FORMVANE_TEST_TEMPLATES)).entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name);
}

TemplateCopy::TemplateCopy(const QString &name)
{
    m_path = m_dir.filePath(name);
    QFile::copy(QDir(QStringLiteral(FORMVANE_TEST_TEMPLATES)).filePath(name), m_path);
    // QFile::copy carries over the source's permissions, so a read-only sample would give a
    // read-only copy.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    document.Load(m_path);
}

QByteArray TemplateCopy::Bytes() const
{
    return ReadFile(m_path);
}
