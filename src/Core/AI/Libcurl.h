#pragma once

#include <QString>
#include <curl/curl.h>
#include <variant>

namespace Corvelle {

// The libcurl functions the transport calls, taken from the shared library at the first vendor call
// rather than linked into the program: libcurl and the libraries it needs in turn (TLS, compression,
// name services, ...) would otherwise be loaded and relocated at every start, before the first window,
// by a process that may never make a vendor call.
struct Libcurl
{
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_version_info) versionInfo;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt; // variadic: pass long, pointers or curl_off_t as documented
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_setopt) multiSetopt;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_socket_action) multiSocketAction;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_multi_strerror) multiStrerror;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;

    // The oldest libcurl whose interface the transport uses (CURLOPT_QUICK_EXIT, CURL_WRITEFUNC_ERROR).
    static constexpr unsigned minimumVersion = 0x075700; // 7.87.0
    static constexpr const char* libraryName = "libcurl.so.4";

    // The process's libcurl, loaded and initialised once, on the first call, and kept for the life of
    // the process (a resolver thread may still run in it after its transfer ended). Null when it
    // cannot be loaded; why is logged once. Any thread.
    static const Libcurl* get();

    // Loads `fileName` as libcurl: the table, or why it cannot serve (missing, lacking a function, older
    // than `minimumVersion`, refusing its initialisation). `get()` is this on `libraryName`, once.
    static std::variant<Libcurl, QString> load(const char* fileName);
};

} // namespace Corvelle
