#include "HelpWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quorvan {

namespace {

const char *const guide = R"html(
<h2><a name="start"></a>Кворван: работа с должниками и кредитами</h2>
<p>Главное окно показывает список должников, кредиты выбранного должника и сведения о нём.
Список можно сузить: начните набирать фамилию в поле «Фильтр по ФИО» (Е и Ё не различаются)
или выберите вид в списке «Фильтр». Строки должников с просрочками красные; «Легенда» объясняет цвета.</p>
<p>Содержание: <a href="#debtor">новый должник</a> · <a href="#credit">новый кредит</a> ·
<a href="#payment">платёж</a> · <a href="#ahead">платёж сверх графика</a> · <a href="#respite">отсрочка</a> ·
<a href="#reversal">отмена платежа</a> · <a href="#reports">отчёты</a> · <a href="#indexing">просрочки</a> ·
<a href="#backup">резервные копии</a> · <a href="#server">подключение к базе</a> · <a href="#keys">клавиши</a></p>

<h3><a name="debtor"></a>Новый должник</h3>
<ol>
<li>«Действия → Добавить должника» (Ctrl+N) или кнопка «Добавить должника».</li>
<li>Заполните фамилию, имя, отчество, серию и номер паспорта (обязательные поля отмечены звёздочкой),
затем кем выдан паспорт, адрес и телефоны.</li>
<li>Нажмите «Сохранить». Если такой должник уже есть (те же ФИО и паспорт), программа спросит, сохранять ли второго.</li>
</ol>
<p>Исправить данные: выберите должника и «Редактировать» (Ctrl+E) в контекстном меню списка.
Esc в заполненном окне сначала спрашивает, отказаться ли от введённого.</p>

<h3><a name="credit"></a>Новый кредит</h3>
<ol>
<li>Выберите должника и нажмите «Добавить кредит» (Ctrl+K).</li>
<li>Введите номер и дату договора, размер кредита в рублях, срок в месяцах, годовую ставку и число месяца для выплат (от 1 до 28).</li>
<li>Под условиями сразу строится график выплат: дата, остаток, гашение, проценты, аннуитет. Пока условия неверны, график серый.</li>
<li>«Сохранить» записывает кредит и график; график можно сразу распечатать.</li>
</ol>
<p>Просмотр кредита: выберите кредит в списке «Кредиты» и «График выплат» (Ctrl+G).</p>

<h3><a name="payment"></a>Платёж</h3>
<ol>
<li>Выберите должника и нажмите «Внести платёж» (F9). Если кредитов несколько, выберите кредит (первый непогашенный уже выбран).</li>
<li>Окно показывает, сколько должно быть уплачено к сегодняшнему дню, сколько уплачено и остаток долга.
Щелчок по сумме-подсказке переносит её в поле «Сумма».</li>
<li>Введите сумму в рублях и копейках (запятая или точка, не точнее копейки) и нажмите «Внести платеж» (Enter).</li>
<li>Программа предложит распечатать приходный кассовый ордер с суммой прописью.</li>
</ol>

<h3><a name="ahead"></a>Платёж сверх графика</h3>
<p>Если сумма больше, чем требует график, программа спрашивает, что сделать с опережением:</p>
<ul>
<li><b>Оставить опережение в счёт следующих платежей</b> — график не меняется, следующие платежи уже частично оплачены;</li>
<li><b>Пересчитать график выплат</b> — срок тот же, ежемесячный платёж становится меньше;</li>
<li><b>Сократить срок кредита</b> — ежемесячный платёж остаётся прежним до копейки, месяцев становится столько,
сколько нужно на остаток долга; последний месяц платит то, что осталось (не больше обычного платежа).</li>
</ul>
<p>Если опережение покрывает весь остаток, кредит будет сразу закрыт — программа об этом предупреждает.
Для клиента можно распечатать заявление «Досрочное погашение» (меню «Отчёты → Заявления»).</p>

<h3><a name="respite"></a>Отсрочка</h3>
<p>В окне просмотра кредита выберите строку графика, срок которой ещё не прошёл (не последнюю), и нажмите
«Предоставить отсрочку»: платёж этой строки переносится на месяц, график пересчитывается.
Заявление «Отсрочка» — в меню «Отчёты → Заявления».</p>

<h3><a name="reversal"></a>Отмена платежа</h3>
<ol>
<li>Выберите кредит и откройте «История платежей» (Ctrl+H).</li>
<li>Отменить можно только последний платёж по кредиту: «Отменить платёж», укажите причину.</li>
<li>График возвращается к тому, что был до платежа; отменённый платёж с причиной остаётся в списке «Отменённые платежи».</li>
</ol>

<h3><a name="reports"></a>Отчёты</h3>
<p>Меню «Отчёты»: должники к заданному числу, все задолжники, платежи за день, интересные факты, месячный прогноз;
заявления о досрочном погашении и об отсрочке. Отчёт открывается в окне просмотра: «Печать…», «Сохранить в PDF…»,
масштаб «По ширине», «Страница целиком», «100 %».</p>

<h3><a name="indexing"></a>Просрочки</h3>
<p>Программа отмечает просроченные строки графиков при первом запуске за день и после каждого платежа.
«Действия → Проиндексировать просрочки» делает это сейчас; в строке состояния видно, когда и сколько это заняло.</p>

<h3><a name="backup"></a>Резервные копии</h3>
<p>Раз в день программа сама делает проверенную копию базы в папку Backups рядом с файлом базы. Копия делается
в фоне: работать можно и в это время, а строка состояния скажет, когда копия готова. Если закрыть программу, пока
копия делается, незаконченная копия удаляется, и при следующем запуске программа сделает её снова.
«Файл → Создать резервную копию…» делает копию сейчас в папку, которую вы укажете (например, на флешку).
«Файл → Восстановить из резервной копии…» показывает копии с датой, размером и числом должников, а кнопка
«Открыть копию из файла…» — копию из любой папки; выбранная копия заменяет базу, а заменённое состояние тоже
сохраняется копией.</p>

<h3><a name="server"></a>Подключение к базе</h3>
<p>«Файл → Подключиться к другой базе данных…»: выберите «Файл» и укажите файл базы или создайте новую пустую базу;
либо выберите «Сервер» и укажите сервер, порт, базу, пользователя и пароль. Пароль не записывается в настройки;
«Запомнить пароль» сохраняет его в личном файле паролей. Недавние базы — в меню «Файл».</p>

<h3><a name="keys"></a>Клавиши</h3>
<table border="1" cellpadding="3" cellspacing="0">
<tr><td>Внести платёж</td><td>F9</td></tr>
<tr><td>Добавить должника</td><td>Ctrl+N</td></tr>
<tr><td>Добавить кредит</td><td>Ctrl+K</td></tr>
<tr><td>График выплат</td><td>Ctrl+G</td></tr>
<tr><td>История платежей</td><td>Ctrl+H</td></tr>
<tr><td>Редактировать должника</td><td>Ctrl+E</td></tr>
<tr><td>Обновить список</td><td>F5</td></tr>
<tr><td>Меню и команды</td><td>Alt и подчёркнутая буква</td></tr>
<tr><td>Подтвердить / отменить в окне</td><td>Enter / Esc</td></tr>
<tr><td>Справка</td><td>F1</td></tr>
</table>
)html";

} // namespace

THelpWindow::THelpWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setAccessibleName(QStringLiteral("Справка"));
    m_browser->setOpenLinks(true);
    m_browser->setHtml(GuideHtml());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 600);
}

QString THelpWindow::GuideHtml()
{
    return QString::fromUtf8(guide);
}

void THelpWindow::showSection(const QString &section)
{
    m_section = section.isEmpty() ? QStringLiteral("start") : section;
    m_browser->scrollToAnchor(m_section);
}

THelpWindow *THelpWindow::ShowSection(const QString &section, QWidget *modalDialog)
{
    static QPointer<THelpWindow> programGuide;
    THelpWindow *window = modalDialog ? modalDialog->findChild<THelpWindow *>(QString(), Qt::FindDirectChildrenOnly)
                                      : programGuide.data();
    if (!window) {
        window = new THelpWindow(modalDialog);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (!modalDialog) {
            programGuide = window;
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->showSection(section);
    return window;
}

QString THelpWindow::SectionFor(const QWidget *window)
{
    static const std::pair<const char *, const char *> sections[] = {
        {"AddDebtorForm", "debtor"},
        {"AddCreditForm", "credit"},
        {"PaymentForm", "payment"},
        {"CreditSelectForm", "payment"},
        {"AheadDecisionForm", "ahead"},
        {"PaymentsHistoryForm", "reversal"},
        {"ReversalReasonForm", "reversal"},
        {"BackupSelectForm", "backup"},
        {"SelectDateForm", "reports"},
        {"SelectMonthForm", "reports"},
        {"ScheduleDelayUpdateForm", "indexing"},
        {"ConnectionDialog", "server"},
    };
    const QString name = window ? window->objectName() : QString();
    for (const auto &[object, section] : sections) {
        if (name == QLatin1String(object)) {
            return QString::fromLatin1(section);
        }
    }
    return QStringLiteral("start");
}

bool THelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *window = modal ? modal : QApplication::activeWindow();
        if (window && !qobject_cast<THelpWindow *>(window)) {
            THelpWindow::ShowSection(THelpWindow::SectionFor(window), modal);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvan
