/*
 * Shows a modal-style help window whose text is built in two parts: a built-in table of keys and
 * mouse gestures, then the template format's description read from the application's resources.
 * The static function joins the parts and the constructor hands the result to a text browser.
 */
#include "HelpDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace formvane {

namespace {

// The blank line before the closing delimiter ends the Markdown table; without it the first line
// appended after it could be read as one more table row.
const char *const shortcuts = R"md(# Formvane: клавиши и мышь

| Действие | Как |
|---|---|
| Выделить объект | щелчок; Shift+щелчок добавляет к выделению или снимает с него |
| Выделить несколько | обвести рамкой по пустому месту полосы |
| Переместить | перетащить мышью (по сетке; с Alt — свободно); стрелки — на шаг сетки, Ctrl+стрелки — на 0,1 мм |
| Изменить размер | тянуть за маркер выделения; Shift+стрелки — на шаг сетки |
| Высота полосы | тянуть нижний край полосы |
| Свойства полосы | щелчок по заголовку полосы |
| Поле в отчёт | перетащить поле из списка «Поля» на полосу (или двойной щелчок — на текущую полосу) |
| Отменить / Повторить | Ctrl+Z / Ctrl+Y |
| Копировать / Вырезать / Вставить | Ctrl+C / Ctrl+X / Ctrl+V |
| Удалить | Delete |
| Выделить всё | Ctrl+A |
| Отменить перетаскивание | Esc |
| Сохранить / Сохранить как | Ctrl+S / Ctrl+Shift+S |
| Открыть другой отчёт | Ctrl+O |
| Просмотр | Ctrl+P |
| Справка | F1 |

)md";

} // namespace

// If the resource cannot be opened the shortcuts are returned alone, so the window still has
// something to show.
QString THelpDialog::Markdown()
{
    QFile format(QStringLiteral(":/formvane/FORMAT.md"));
    QString text = QString::fromUtf8(shortcuts);
    if (format.open(QIODevice::ReadOnly)) {
        text += QString::fromUtf8(format.readAll());
    }
    return text;
}

THelpDialog::THelpDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Справка Formvane"));
    resize(820, 640);
    auto *layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setAccessibleName(QStringLiteral("Справка"));
    m_browser->setMarkdown(Markdown());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Changing the caption leaves the button's role alone: Close still makes the box emit
    // rejected, which closes the dialog.
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
}

} // namespace formvane
