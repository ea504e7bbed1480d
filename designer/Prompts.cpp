#include "Prompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <optional>

namespace formvane {

namespace {

std::optional<QMessageBox::StandardButton> nextAnswer;
std::optional<QString> nextFileName;

QString caption()
{
    return QString::fromLatin1(TPrompts::Caption);
}

} // namespace

QStringList &TPrompts::shownTexts()
{
    static QStringList texts;
    return texts;
}

void TPrompts::setNextAnswer(QMessageBox::StandardButton button)
{
    nextAnswer = button;
}

void TPrompts::setNextFileName(const QString &fileName)
{
    nextFileName = fileName;
}

void TPrompts::clear()
{
    nextAnswer.reset();
    nextFileName.reset();
    shownTexts().clear();
}

QMessageBox::StandardButton TPrompts::askToSave(QWidget *parent, const QString &text)
{
    if (nextAnswer) {
        shownTexts() << text;
        const auto answer = *nextAnswer;
        nextAnswer.reset();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, caption(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Save);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TPrompts::error(QWidget *parent, const QString &text)
{
    if (nextAnswer) {
        shownTexts() << text;
        nextAnswer.reset();
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption(), text, QMessageBox::Ok, parent);
    box.exec();
}

QString TPrompts::templateFilter()
{
    return QStringLiteral("Отчёты FreeReport (*.frf);;Все файлы (*)");
}

QString TPrompts::openFileName(QWidget *parent, const QString &initial)
{
    if (nextFileName) {
        const QString name = *nextFileName;
        nextFileName.reset();
        return name;
    }
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть отчёт"), initial, templateFilter());
}

QString TPrompts::saveFileName(QWidget *parent, const QString &initial)
{
    if (nextFileName) {
        const QString name = *nextFileName;
        nextFileName.reset();
        return name;
    }
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчёт"), initial, templateFilter());
    if (!name.isEmpty() && !name.contains(QLatin1Char('.')))
        name += QStringLiteral(".frf");
    return name;
}

} // namespace formvane
