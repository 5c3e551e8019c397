#include "Core/Support/Errors.h"

namespace Corvelle {

const char* Error::what() const noexcept
{
    try {
        m_what = description().toUtf8();
    } catch (...) {
        return "error";
    }
    return m_what.constData();
}

} // namespace Corvelle
