#pragma once

#include "DesignDocument.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A copy of one of the sample templates in a temporary folder, opened in a document.
class TemplateCopy {
public:
    explicit TemplateCopy(const QString &name);
    QString path() const { return m_path; }
    QByteArray bytes() const;
    formvane::TDesignDocument document;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QByteArray readFile(const QString &path);
QStringList sampleTemplates();
