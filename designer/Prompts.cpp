#include "Prompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <optional>

namespace formvane {

namespace {

std::optional<QMessageBox::StandardButton> nextAnswer;
std::optional<QString> nextFileName;

QString WindowCaption()
{
    return QString::fromLatin1(TPrompts::Caption);
}

} // namespace

QStringList &TPrompts::ShownTexts()
{
    static QStringList texts;
    return texts;
}

void TPrompts::SetNextAnswer(QMessageBox::StandardButton button)
{
    nextAnswer = button;
}

void TPrompts::SetNextFileName(const QString &fileName)
{
    nextFileName = fileName;
}

void TPrompts::Clear()
{
    nextAnswer.reset();
    nextFileName.reset();
    ShownTexts().clear();
}

QMessageBox::StandardButton TPrompts::AskToSave(QWidget *parent, const QString &text)
{
    if (nextAnswer) {
        ShownTexts() << text;
        const auto answer = *nextAnswer;
        nextAnswer.reset();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, WindowCaption(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Save);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TPrompts::Error(QWidget *parent, const QString &text)
{
    if (nextAnswer) {
        ShownTexts() << text;
        nextAnswer.reset();
        return;
    }
    QMessageBox box(QMessageBox::Critical, WindowCaption(), text, QMessageBox::Ok, parent);
    box.exec();
}

void TPrompts::Tell(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    if (nextAnswer) {
        ShownTexts() << text;
        nextAnswer.reset();
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

QString TPrompts::TemplateFilter()
{
    return QStringLiteral("Отчёты FreeReport (*.frf);;Все файлы (*)");
}

QString TPrompts::OpenFileName(QWidget *parent, const QString &initial)
{
    if (nextFileName) {
        const QString name = *nextFileName;
        nextFileName.reset();
        return name;
    }
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть отчёт"), initial, TemplateFilter());
}

QString TPrompts::SaveFileName(QWidget *parent, const QString &initial)
{
    if (nextFileName) {
        const QString name = *nextFileName;
        nextFileName.reset();
        return name;
    }
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчёт"), initial, TemplateFilter());
    if (!name.isEmpty() && !name.contains(QLatin1Char('.'))) {
        name += QStringLiteral(".frf");
    }
    return name;
}

} // namespace formvane
