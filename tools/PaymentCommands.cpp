#include "PaymentCommands.h"

#include "DataAccessFacade.h"
#include "DebtorService.h"
#include "Exceptions.h"
#include "IndexingService.h"
#include "PaymentService.h"
#include "UserCommands.h"

#include <QDateTime>
#include <optional>

namespace quorvan {

namespace {

struct Options {
    QString file;
    int credit = -1, payment = -1, row = -1;
    std::optional<Currency> amount;
    TAheadDecision ahead = adCancelled;
    std::optional<QDateTime> now;
    QString reason;
};

// Options after the command and the file: "--name value" pairs.
bool parse(const QStringList &args, Options &o, QString &err)
{
    o.file = args.value(1);
    for (int i = 2; i < args.size(); i += 2) {
        const QString name = args.at(i);
        if (i + 1 >= args.size()) {
            err = QStringLiteral("Не задано значение параметра %1.").arg(name);
            return false;
        }
        const QString value = args.at(i + 1);
        bool ok = true;
        if (name == QLatin1String("--credit")) {
            o.credit = value.toInt(&ok);
            ok = ok && o.credit > 0;
        } else if (name == QLatin1String("--row")) {
            o.row = value.toInt(&ok);
            ok = ok && o.row > 0;
        } else if (name == QLatin1String("--payment")) {
            o.payment = value.toInt(&ok);
            ok = ok && o.payment > 0;
        } else if (name == QLatin1String("--amount")) {
            QString why;
            o.amount = TPaymentService::ParseCash(value, &why);
            if (!o.amount) {
                err = QStringLiteral("Неверное значение параметра --amount: %1").arg(why);
                return false;
            }
        } else if (name == QLatin1String("--ahead")) {
            const QStringList choices{QStringLiteral("keep"), QStringLiteral("lower"), QStringLiteral("shorter")};
            const int choice = int(choices.indexOf(value));
            ok = choice >= 0;
            o.ahead = ok ? TAheadDecision(choice + 1) : adCancelled;
        } else if (name == QLatin1String("--now")) {
            const QDateTime moment = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm"));
            ok = moment.isValid();
            o.now = moment;
            // Delay indexing marks every row due before "now" as delayed for good: a moment ahead
            // of the real clock would mark rows that are not due yet.
            if (ok && moment > QDateTime::currentDateTime().addDays(1)) {
                err = QStringLiteral("Момент --now «%1» больше чем на сутки позже текущего времени: индексация "
                                     "просрочек отметила бы ещё не наступившие платежи как просроченные.")
                          .arg(value);
                return false;
            }
        } else if (name == QLatin1String("--reason")) {
            o.reason = value;
        } else {
            err = QStringLiteral("Неизвестный параметр %1.").arg(name);
            return false;
        }
        if (!ok) {
            err = QStringLiteral("Неверное значение параметра %1: «%2».").arg(name, value);
            return false;
        }
    }
    return true;
}

void open(TDataAccessFacade &facade, const QString &file)
{
    facade.Connection.Open(file);
    IDBVersionPtr found;
    if (!facade.VerifyDBVersion(RequiredDBVersion(), found)) {
        throw Exception(QStringLiteral("Файл %1 не является базой данных Кворвана нужной версии.").arg(file));
    }
}

} // namespace

int RunPaymentCommand(const QStringList &args, QString &out, QString &err)
{
    Options o;
    if (!parse(args, o, err)) {
        return 2;
    }
    const QString command = args.value(0);
    if (command == QLatin1String("pay") && (o.credit < 0 || !o.amount)) {
        err = QStringLiteral("Для платежа нужны --credit и --amount.");
        return 2;
    }
    if (command == QLatin1String("respite") && (o.credit < 0 || o.row < 0)) {
        err = QStringLiteral("Для отсрочки нужны --credit и --row.");
        return 2;
    }
    if (command == QLatin1String("reverse") && (o.payment < 0 || o.reason.trimmed().isEmpty())) {
        err = QStringLiteral("Для отмены платежа нужны --payment и --reason.");
        return 2;
    }
    std::optional<TClockScope> clock;
    if (o.now) {
        clock.emplace(*o.now);
    }
    try {
        TDataAccessFacade facade;
        open(facade, o.file);
        TPaymentService service(facade, ToolActor());
        QString stored;
        if (command == QLatin1String("respite")) {
            TDebtorService(facade, ToolActor()).GiveRespite(o.credit, o.row, Clock::Today());
            out = QStringLiteral("Отсрочка по кредиту %1 предоставлена").arg(o.credit);
            stored = QStringLiteral("Отсрочка по кредиту %1 сохранена").arg(o.credit);
        } else if (command == QLatin1String("pay")) {
            const TPaymentHistoryItem payment = service.Pay(o.credit, *o.amount, o.ahead);
            out = QStringLiteral("%1 %2 %3 %4")
                      .arg(payment.GetID())
                      .arg(payment.PaymentSum.toStoredText(), payment.AheadSum.toStoredText(),
                           payment.PenaltySum.toStoredText());
            stored = QStringLiteral("Платёж %1 сохранён, вносить его повторно не нужно").arg(payment.GetID());
        } else {
            service.Reverse(o.payment, o.reason);
            out = QStringLiteral("Платёж %1 отменён").arg(o.payment);
            stored = QStringLiteral("Платёж %1 отменён, отменять его повторно не нужно").arg(o.payment);
        }
        // The payment is committed by now: a failure of the indexing after it must not read as
        // a failed payment, or the clerk takes the money twice.
        try {
            TIndexingService(facade).Run();
        } catch (const Exception &e) {
            err = stored
                  + QStringLiteral(". Не удалась только индексация просрочек после него: проиндексируйте их "
                                   "позже (quorvan-db index).\r\nПричина: ")
                  + e.message();
            return PaymentStoredIndexingFailed;
        }
        return 0;
    } catch (const Exception &e) {
        err = e.message();
        return 1;
    }
}

} // namespace quorvan
