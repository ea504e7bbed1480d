#pragma once

#include "Exceptions.h"

namespace quorvan {

class EDataAccessFacadeException : public Exception {
public:
    using Exception::Exception;
};

class EDebtorNotExistsException : public EDataAccessFacadeException {
public:
    explicit EDebtorNotExistsException(int debtorId)
        : EDataAccessFacadeException(QStringLiteral("Должник %1 не существует.").arg(debtorId))
    {
    }
};

class ECreditNotExistsException : public EDataAccessFacadeException {
public:
    explicit ECreditNotExistsException(int creditId)
        : EDataAccessFacadeException(QStringLiteral("Кредит %1 не существует.").arg(creditId))
    {
    }
};

// An error of the database engine, carrying its own message.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

} // namespace quorvan
