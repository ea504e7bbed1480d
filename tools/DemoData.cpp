#include "DemoData.h"

#include "ScheduleArithmetic.h"
#include "Win1251.h"
#include "DataAccessFacade.h"
#include "FieldValue.h"
#include "SchemaScript.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>

namespace quorvan {

namespace {

const char *const kMaleSurnames[] = {"Иванов", "Смирнов", "Кузнецов", "Попов", "Васильев", "Петров", "Соколов",
                                     "Михайлов", "Новиков", "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев",
                                     "Семёнов", "Егоров", "Павлов", "Козлов", "Степанов", "Николаев", "Орлов",
                                     "Андреев", "Макаров", "Никитин", "Захаров", "Зайцев", "Соловьёв", "Борисов",
                                     "Яковлев", "Григорьев", "Романов", "Воробьёв", "Сергеев", "Фролов", "Александров",
                                     "Дмитриев", "Королёв", "Гусев", "Киселёв", "Ильин", "Максимов", "Поляков",
                                     "Сорокин", "Виноградов", "Ковалёв", "Белов", "Медведев", "Антонов", "Тарасов",
                                     "Жуков", "Баранов", "Филиппов", "Комаров", "Давыдов", "Беляев", "Герасимов",
                                     "Богданов", "Осипов", "Сидоров", "Матвеев", "Титов", "Марков", "Миронов",
                                     "Крылов", "Куликов", "Карпов", "Власов", "Мельников", "Денисов", "Гаврилов"};
const char *const kNeutralSurnames[] = {"Шевченко", "Бондаренко", "Коваленко", "Ткачук", "Мельничук", "Дурново",
                                        "Черных", "Седых", "Белых", "Кравец"};
const char *const kMaleNames[] = {"Александр", "Алексей", "Андрей", "Антон", "Борис", "Вадим", "Валерий", "Василий",
                                  "Виктор", "Владимир", "Геннадий", "Георгий", "Григорий", "Дмитрий", "Евгений",
                                  "Игорь", "Илья", "Кирилл", "Константин", "Леонид", "Максим", "Михаил", "Николай",
                                  "Олег", "Павел", "Пётр", "Роман", "Сергей", "Степан", "Юрий"};
const char *const kFemaleNames[] = {"Анна", "Валентина", "Вера", "Галина", "Дарья", "Екатерина", "Елена", "Ирина",
                                    "Ксения", "Лариса", "Любовь", "Людмила", "Марина", "Мария", "Наталья", "Нина",
                                    "Ольга", "Светлана", "Софья", "Татьяна", "Юлия", "Надежда", "Алла", "Зоя"};
// Fathers' names in both forms.
const char *const kPatronymics[][2] = {
    {"Александрович", "Александровна"}, {"Алексеевич", "Алексеевна"},   {"Андреевич", "Андреевна"},
    {"Борисович", "Борисовна"},         {"Васильевич", "Васильевна"},   {"Викторович", "Викторовна"},
    {"Владимирович", "Владимировна"},   {"Геннадьевич", "Геннадьевна"}, {"Дмитриевич", "Дмитриевна"},
    {"Евгеньевич", "Евгеньевна"},       {"Иванович", "Ивановна"},       {"Игоревич", "Игоревна"},
    {"Михайлович", "Михайловна"},       {"Николаевич", "Николаевна"},   {"Олегович", "Олеговна"},
    {"Павлович", "Павловна"},           {"Петрович", "Петровна"},       {"Сергеевич", "Сергеевна"},
    {"Юрьевич", "Юрьевна"},             {"Ильич", "Ильинична"},         {"Кузьмич", "Кузьминична"}};
const char *const kPlaces[][3] = {
    // region, district, city
    {"Тульская обл.", "Ленинский р-н", "Тула"},       {"Тульская обл.", "Щёкинский р-н", "Щёкино"},
    {"Калужская обл.", "", "Калуга"},                 {"Калужская обл.", "Малоярославецкий р-н", "Малоярославец"},
    {"Рязанская обл.", "", "Рязань"},                 {"Орловская обл.", "Мценский р-н", "Мценск"},
    {"Московская обл.", "Серпуховский р-н", "Серпухов"}, {"Владимирская обл.", "Суздальский р-н", "Суздаль"},
    {"Ярославская обл.", "", "Ярославль"},            {"Тверская обл.", "Торжокский р-н", "Торжок"}};
const char *const kStreets[] = {"ул. Ленина", "ул. Советская", "ул. Мира", "ул. Садовая", "ул. Гагарина",
                                "пр-т Ленина", "ул. Пушкина", "ул. Молодёжная", "ул. Школьная", "ул. Лесная",
                                "ул. Новая", "ул. Набережная", "пер. Почтовый", "ул. Заречная", "ул. Полевая"};

template <typename T, size_t N>
constexpr size_t countOf(const T (&)[N])
{
    return N;
}

// Our own draw from the generator's raw output, so the same seed gives the same file everywhere.
class Random {
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    int below(int n) { return static_cast<int>(m_engine() % static_cast<quint32>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T &pick(const T (&items)[N]) { return items[below(static_cast<int>(N))]; }

private:
    std::mt19937 m_engine;
};

std::string cp1251(const QString &text)
{
    return Win1251::encode(text).toStdString();
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QString feminineSurname(const QString &male)
{
    if (male.endsWith(u("ов")) || male.endsWith(u("ёв")) || male.endsWith(u("ев")) || male.endsWith(u("ин"))) {
        return male + u("а");
    }
    return male;
}

struct Writer {
    SQLite::Database &db;
    SQLite::Statement debtor{db, "INSERT INTO Debtors (Name, Surname, PatronymicName, Telephone, PostCode, Region, "
                                 "District, City, Street, Building, Flat, PassportSeries, PassportNumber, PassportInfo) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"};
    SQLite::Statement credit{db, "INSERT INTO Credits (DebtorID, PaymentDay, CreditSize, FullMustBePaymentSum, "
                                 "CreditPeriod, YearPercent, ContractNumber, ContractDate) VALUES (?,?,?,?,?,?,?,?)"};
    SQLite::Statement row{db, "INSERT INTO PaymentSchedule (CreditID, PaymentDate, Balance, MustBePaymentSum, "
                              "PayingOff, CreditPercents, Annua) VALUES (?,?,?,?,?,?,?)"};
    SQLite::Statement payment{db, "INSERT INTO PaymentHistory (CreditID, PaymentDate, PaymentSum, AheadSum) "
                                  "VALUES (?,?,?,?)"};

    static void run(SQLite::Statement &s)
    {
        s.exec();
        s.reset();
    }
};

std::string money(Currency c)
{
    return c.toStoredText().toStdString();
}

std::string date(TDateTime d)
{
    return DateTimeToStoredText(d).toStdString();
}

// The life of one credit up to today: payments, re-plans and respites applied in memory the way
// the program would, then stored as the final schedule and the payment rows.
void makeCredit(Writer &w, Random &rnd, qint64 debtorId, int number, const QDate &today)
{
    TCredit credit;
    credit.CreditSize = Currency::fromRubles(rnd.between(10, 500) * 1000);
    credit.CreditPeriod = rnd.between(6, 54);
    credit.YearPercent = rnd.between(8, 36);
    credit.PaymentDay = rnd.between(1, 28);
    const QDate contract = today.addDays(-rnd.between(20, 4 * 365));
    credit.ContractDate = DateToDateTime(contract);
    credit.ContractNumber = u("%1-%2/%3").arg(contract.year() % 100, 2, 10, QLatin1Char('0')).arg(debtorId).arg(number);

    TPaymentSchedule schedule;
    BuildSchedule(&schedule, &credit, credit.ContractDate);
    for (int i = 0; i < schedule.Count(); ++i) {
        schedule.GetItem(i)->SetID(i + 1); // in-memory keys so re-plans can find their rows
    }
    int nextId = schedule.Count() + 1;

    struct Paid {
        TDateTime when;
        Currency sum;
        Currency ahead;
    };
    std::vector<Paid> payments;
    Currency paid;
    const int habit = rnd.below(100); // 0–69 careful, 70–89 often late, 90–99 stops paying
    const int stopAt = habit >= 90 ? rnd.between(0, schedule.Count()) : schedule.Count();
    const TDateTime todayValue = DateToDateTime(today);

    for (int i = 0; i < schedule.Count() && i < stopAt; ++i) {
        const TPaymentScheduleItem *row = schedule.GetItem(i);
        if (row->Deleted) {
            continue;
        }
        const int late = habit >= 70 ? rnd.between(-2, 20) : rnd.between(-5, 1);
        const TDateTime when = row->PaymentDate + late + rnd.between(9 * 60, 18 * 60) / 1440.0;
        if (when >= todayValue) {
            break;
        }
        const Currency due = row->MustBePaymentSum - paid;
        if (due.raw() < 100) {
            continue;
        }
        const bool last = i == schedule.Count() - 1;
        if (!last && rnd.chance(4)) {
            // A respite on this month instead of a payment.
            TPaymentSchedule replanned;
            MakeRespiteSchedule(&credit, row, &schedule, &replanned);
            schedule.AssignFrom(&replanned);
            schedule.DeleteMarkedRows();
            for (const auto &r : schedule) {
                if (r->GetID() == -1) {
                    r->SetID(nextId++);
                }
            }
            continue;
        }
        Currency ahead;
        if (!last && rnd.chance(5) && row->Balance.raw() > 0) {
            // An ahead payment of a part of the principal, with the tail re-planned.
            ahead = Currency::fromRubles((row->Balance.raw() / Currency::Scale) * rnd.between(5, 40) / 100);
            if (ahead.raw() > 0) {
                TPaymentSchedule replanned;
                MakeAheadSchedule(&credit, row, &schedule, ahead, &replanned);
                schedule.AssignFrom(&replanned);
                schedule.DeleteMarkedRows();
                for (const auto &r : schedule) {
                    if (r->GetID() == -1) {
                        r->SetID(nextId++);
                    }
                }
            }
        }
        payments.push_back({when, due, ahead});
        paid += due;
    }
    credit.FullMustBePaymentSum = schedule.GetAnnuaSum();

    SQLite::Statement &c = w.credit;
    c.bind(1, static_cast<int64_t>(debtorId));
    c.bind(2, credit.PaymentDay);
    c.bind(3, money(credit.CreditSize));
    c.bind(4, money(credit.FullMustBePaymentSum));
    c.bind(5, credit.CreditPeriod);
    c.bind(6, credit.YearPercent);
    c.bind(7, cp1251(credit.ContractNumber));
    c.bind(8, date(credit.ContractDate));
    Writer::run(c);
    const int64_t creditId = w.db.getLastInsertRowid();

    for (const auto &r : schedule) {
        SQLite::Statement &s = w.row;
        s.bind(1, creditId);
        s.bind(2, date(r->PaymentDate));
        s.bind(3, money(r->Balance));
        s.bind(4, money(r->MustBePaymentSum));
        s.bind(5, money(r->PayingOff));
        s.bind(6, money(r->CreditPercents));
        s.bind(7, money(r->Annua));
        Writer::run(s);
    }
    for (const auto &p : payments) {
        SQLite::Statement &s = w.payment;
        s.bind(1, creditId);
        s.bind(2, date(p.when));
        s.bind(3, money(p.sum));
        s.bind(4, money(p.ahead));
        Writer::run(s);
    }
}

void makeDebtor(Writer &w, Random &rnd, const QDate &today)
{
    const bool female = rnd.chance(45);
    QString surname = rnd.chance(90) ? u(rnd.pick(kMaleSurnames)) : u(rnd.pick(kNeutralSurnames));
    if (female) {
        surname = feminineSurname(surname);
    }
    const QString name = u(female ? rnd.pick(kFemaleNames) : rnd.pick(kMaleNames));
    const QString patronymic = u(rnd.pick(kPatronymics)[female ? 1 : 0]);
    const auto &place = rnd.pick(kPlaces);
    const QDate issued = today.addDays(-rnd.between(400, 7000));

    SQLite::Statement &d = w.debtor;
    d.bind(1, cp1251(name));
    d.bind(2, cp1251(surname));
    d.bind(3, cp1251(patronymic));
    d.bind(4, cp1251(u("8 (%1) %2-%3-%4").arg(rnd.between(900, 999)).arg(rnd.between(100, 999))
                          .arg(rnd.between(10, 99)).arg(rnd.between(10, 99))));
    d.bind(5, cp1251(QString::number(rnd.between(300000, 399999))));
    d.bind(6, cp1251(u(place[0])));
    d.bind(7, cp1251(u(place[1])));
    d.bind(8, cp1251(u(place[2])));
    d.bind(9, cp1251(u(rnd.pick(kStreets))));
    d.bind(10, cp1251(QString::number(rnd.between(1, 120))));
    d.bind(11, cp1251(rnd.chance(25) ? QString() : QString::number(rnd.between(1, 240))));
    d.bind(12, cp1251(u("%1 %2").arg(rnd.between(10, 99)).arg(rnd.between(0, 99), 2, 10, QLatin1Char('0'))));
    d.bind(13, cp1251(QStringLiteral("%1").arg(rnd.between(0, 999999), 6, 10, QLatin1Char('0'))));
    d.bind(14, cp1251(u("Отделом УФМС России по %1 в г. %2, %3").arg(u(place[0]), u(place[2]),
                                                                    issued.toString(QStringLiteral("dd.MM.yyyy")))));
    Writer::run(d);
    const qint64 debtorId = w.db.getLastInsertRowid();
    const int credits = rnd.chance(10) ? 0 : rnd.between(1, 4);
    for (int i = 1; i <= credits; ++i) {
        makeCredit(w, rnd, debtorId, i, today);
    }
}

} // namespace

void CreateDemoDatabase(const QString &fileName, const DemoOptions &options)
{
    CreateEmptyDatabase(fileName);
    try {
        {
            SQLite::Database db(QFile::encodeName(fileName).toStdString(), SQLite::OPEN_READWRITE);
            // A new file nobody else uses yet: durability per statement buys nothing here.
            db.exec("PRAGMA synchronous = OFF");
            db.exec("PRAGMA cache_size = -200000");
            db.exec("begin immediate transaction");
            Writer w{db};
            Random rnd(options.seed);
            for (int i = 0; i < options.debtors; ++i) {
                makeDebtor(w, rnd, options.today);
            }
            SQLite::Statement company(db, "INSERT INTO CompanyInfo (CompanyName, BossName) VALUES (?, ?)");
            company.bind(1, cp1251(u("ООО «Микрозайм Тарнвик»")));
            company.bind(2, cp1251(u("Кузнецова Ирина Сергеевна")));
            company.exec();
            db.exec("commit transaction");
            db.exec("ANALYZE");
        }
        // Overdue marks as the program itself makes them, as of the demo's day.
        const auto saved = Clock::now();
        Clock::setNow(QDateTime(options.today, QTime(0, 0)));
        TDataAccessFacade facade;
        facade.Connection.Open(fileName);
        facade.UpdateSchedulesDelay();
        Clock::setNow(std::nullopt);
        Q_UNUSED(saved);
    } catch (...) {
        QFile::remove(fileName);
        throw;
    }
}

} // namespace quorvan
