#include "ExceptionClassName.h"

#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace quorvan {

namespace {

QString readableTypeName(const std::type_info &type)
{
#if defined(__GNUG__)
    // The Itanium ABI (GCC, Clang) gives mangled names; its own demangler reads them back.
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
#else
    // MSVC gives "class quorvan::EAbort" already readable.
    QString name = QString::fromLatin1(type.name());
    for (const QLatin1String prefix : {QLatin1String("class "), QLatin1String("struct ")}) {
        if (name.startsWith(prefix)) {
            name.remove(0, prefix.size());
        }
    }
    return name;
#endif
}

} // namespace

QString ExceptionClassName(const std::exception &e)
{
    const QString name = readableTypeName(typeid(e));
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace quorvan
