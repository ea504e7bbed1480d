#pragma once

#include "DesignDocument.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A copy of one of the sample templates in a temporary folder, opened in a document.
class TemplateCopy {
public:
    explicit TemplateCopy(const QString &name);
    QString Path() const { return m_path; }
    QByteArray Bytes() const;
    formvane::TDesignDocument document;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QByteArray ReadFile(const QString &path);
QStringList SampleTemplates();
