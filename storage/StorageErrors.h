#pragma once

#include "Exceptions.h"

#include <exception>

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

// An error of the database engine, told in Russian with the engine's text as the detail.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The file is not there (or its folder is not): nothing is wrong with it, there is just none.
class EDatabaseMissing : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Another workstation or program holds the file's write lock: the file is right, only not now.
class EDatabaseBusy : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The server wants a password (none was given, or it was wrong): asking the user may help.
class EDatabasePasswordNeeded : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Two workstations' transactions crossed (a deadlock or a serialization failure on the server):
// nothing was kept, and the whole operation may simply run again.
class EDatabaseRetry : public EDatabaseBusy {
public:
    using EDatabaseBusy::EDatabaseBusy;
};

// What a failure that escaped the storage's own error types means to the user: the engine's codes
// told in Russian, anything else by its own text.
QString DescribeStorageFailure(const std::exception &e);

} // namespace quorvan
