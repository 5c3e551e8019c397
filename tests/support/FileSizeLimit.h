#pragma once

#include <QtGlobal>
#include <csignal>
#include <sys/resource.h>

// While alive, no file this process writes may grow past `bytes`: a write that would pass it fails
// with EFBIG, as one fails with ENOSPC on a full disk, and no privilege is needed. SIGXFSZ, which
// would otherwise end the process at that write, is ignored meanwhile. Files already larger stay
// readable; only writes past the limit fail.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        Q_ASSERT(m_active);
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_previous = {};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_active = false;
};
