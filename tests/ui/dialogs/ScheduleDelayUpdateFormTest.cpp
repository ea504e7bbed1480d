#include "ScheduleDelayUpdateForm.h"
#include "DataAccessFacade.h"
#include "ErrorBox.h"
#include "IndexingService.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

struct CountingVisitor : IUpdateSchedulesDelayInterface {
    int runs = 0;
    bool fail = false;
    bool sawWindow = false;
    int UpdateSchedulesDelay() override
    {
        ++runs;
        sawWindow = QApplication::activeModalWidget() != nullptr;
        if (fail) {
            throw Exception(QStringLiteral("Диск переполнен"));
        }
        return 7;
    }
};

} // namespace

TEST(ScheduleDelayUpdateFormTest, RunsOnceBehindTheWindowAndPassesAnErrorOnOnce)
{
    for (bool fail : {false, true}) {
        CountingVisitor visitor;
        visitor.fail = fail;
        TScheduleDelayUpdateForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Индексация просрочек"));
        if (fail) {
            try {
                form.Execute(&visitor);
                FAIL() << "the error was swallowed";
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Диск переполнен"));
            }
        } else {
            form.Execute(&visitor);
        }
        EXPECT_EQ(visitor.runs, 1);
        EXPECT_TRUE(visitor.sawWindow);
        EXPECT_FALSE(form.isVisible());
        QApplication::processEvents();
        EXPECT_EQ(visitor.runs, 1) << "never retried";
    }
}

TEST(ScheduleDelayUpdateFormTest, NoVisitorIsRefused)
{
    TScheduleDelayUpdateForm form;
    try {
        form.Execute(nullptr);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Посетитель для запуска обновления задержек не задан."));
    }
    EXPECT_FALSE(form.isVisible());
}

TEST(ErrorBoxTest, FullStopAddedUnlessTheTextEndsInOne)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{"Должник 5 не существует.", "Должник 5 не существует."},
                 {"Нет связи", "Нет связи."},
                 {"Готово!", "Готово!"},
                 {"Пробел ", "Пробел "},
                 {"(скобка)", "(скобка)"},
                 {"Ошибка: 7", "Ошибка: 7."}};
    for (const auto &c : cases) {
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}
