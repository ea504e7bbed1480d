#pragma once

#include <QString>
#include <exception>

namespace quorvan {

// The class name of an error as the user may quote it to the maker, without namespaces:
// "EDataBaseException". Compilers spell type names differently; this hides how.
QString ExceptionClassName(const std::exception &e);

} // namespace quorvan
