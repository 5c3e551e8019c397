/*
 * Turns exceptions into text, drawing on description() for every Error.
 */
#include "Core/Support/Errors.h"

namespace Corvelle {

const char* Error::what() const noexcept
{
    try {
        // Kept in the member so the returned pointer outlives this call.
        m_what = description().toUtf8();
    } catch (...) {
        // An exception leaving a noexcept function would end the program.
        return "error";
    }
    return m_what.constData();
}

QString describe(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const Error*>(&error))
        return ours->description();
    // Cancelled lands here too, giving "cancelled".
    return QString::fromUtf8(error.what());
}

} // namespace Corvelle
