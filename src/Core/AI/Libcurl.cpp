#include "Core/AI/Libcurl.h"

#include <QDebug>
#include <dlfcn.h>
#include <optional>

namespace Corvelle {

namespace {

const std::optional<Libcurl>& loaded()
{
    static const std::optional<Libcurl> once = []() -> std::optional<Libcurl> {
        auto result = Libcurl::load(Libcurl::libraryName);
        if (auto* problem = std::get_if<QString>(&result)) {
            qWarning().noquote() << "The vendor calls cannot be made:" << *problem;
            return std::nullopt;
        }
        return std::get<Libcurl>(result);
    }();
    return once;
}

} // namespace

const Libcurl* Libcurl::get()
{
    const std::optional<Libcurl>& library = loaded();
    return library ? &*library : nullptr;
}

std::variant<Libcurl, QString> Libcurl::load(const char* fileName)
{
    void* handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return QString::fromLocal8Bit(::dlerror());
    QString missing;
    auto resolve = [handle, fileName, &missing](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        if (!function && missing.isEmpty())
            missing =
                QStringLiteral("%1 has no %2").arg(QString::fromLocal8Bit(fileName), QLatin1String(name));
    };
    Libcurl l{};
    resolve(l.globalInit, "curl_global_init");
    resolve(l.versionInfo, "curl_version_info");
    resolve(l.easyInit, "curl_easy_init");
    resolve(l.easySetopt, "curl_easy_setopt");
    resolve(l.easyGetinfo, "curl_easy_getinfo");
    resolve(l.easyCleanup, "curl_easy_cleanup");
    resolve(l.easyStrerror, "curl_easy_strerror");
    resolve(l.multiInit, "curl_multi_init");
    resolve(l.multiSetopt, "curl_multi_setopt");
    resolve(l.multiAddHandle, "curl_multi_add_handle");
    resolve(l.multiRemoveHandle, "curl_multi_remove_handle");
    resolve(l.multiSocketAction, "curl_multi_socket_action");
    resolve(l.multiInfoRead, "curl_multi_info_read");
    resolve(l.multiStrerror, "curl_multi_strerror");
    resolve(l.multiCleanup, "curl_multi_cleanup");
    resolve(l.slistAppend, "curl_slist_append");
    resolve(l.slistFreeAll, "curl_slist_free_all");
    auto refuse = [handle](QString why) {
        ::dlclose(handle);
        return std::variant<Libcurl, QString>(std::move(why));
    };
    if (!missing.isEmpty())
        return refuse(missing);
    const curl_version_info_data* version = l.versionInfo(CURLVERSION_NOW);
    if (!version || version->version_num < minimumVersion)
        return refuse(QStringLiteral("%1 is libcurl %2, older than 7.87.0")
                          .arg(QString::fromLocal8Bit(fileName),
                               QString::fromLatin1(version ? version->version : "?")));
    if (const CURLcode code = l.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
        return refuse(QStringLiteral("libcurl's initialisation failed: %1")
                          .arg(QString::fromLocal8Bit(l.easyStrerror(code))));
    return l;
}

} // namespace Corvelle
