// libcurl is loaded the first time the FTP link needs it, not when a host
// loads the library: a conversion or a serial send never pays for libcurl and
// the thirty libraries it brings (TLS, Kerberos, LDAP, ...). The functions the
// FTP client calls are defined here under libcurl's own names and forward to
// the loaded library; the version script keeps them inside libvarrow.
// The type-checking macros would turn these definitions into calls.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct CurlApi {
    void* lib = nullptr;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned, int, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    struct curl_slist* (*slist_append)(struct curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(struct curl_slist*) = nullptr;

    bool complete() const
    {
        return global_init && easy_init && easy_cleanup && easy_setopt && easy_getinfo && easy_strerror && multi_init
            && multi_cleanup && multi_add_handle && multi_remove_handle && multi_perform && multi_poll
            && multi_info_read && multi_wakeup && slist_append && slist_free_all;
    }
};

template <typename F>
void bind(void* lib, F& fn, const char* name)
{
    fn = reinterpret_cast<F>(::dlsym(lib, name));
}

// The loaded library, or nullptr when it cannot be loaded: every call then
// fails the way libcurl reports a missing feature, and the link says so.
const CurlApi* api()
{
    static CurlApi loaded;
    static const CurlApi* result = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        CurlApi a;
        a.lib = lib;
        bind(lib, a.global_init, "curl_global_init");
        bind(lib, a.easy_init, "curl_easy_init");
        bind(lib, a.easy_cleanup, "curl_easy_cleanup");
        bind(lib, a.easy_setopt, "curl_easy_setopt");
        bind(lib, a.easy_getinfo, "curl_easy_getinfo");
        bind(lib, a.easy_strerror, "curl_easy_strerror");
        bind(lib, a.multi_init, "curl_multi_init");
        bind(lib, a.multi_cleanup, "curl_multi_cleanup");
        bind(lib, a.multi_add_handle, "curl_multi_add_handle");
        bind(lib, a.multi_remove_handle, "curl_multi_remove_handle");
        bind(lib, a.multi_perform, "curl_multi_perform");
        bind(lib, a.multi_poll, "curl_multi_poll");
        bind(lib, a.multi_info_read, "curl_multi_info_read");
        bind(lib, a.multi_wakeup, "curl_multi_wakeup");
        bind(lib, a.slist_append, "curl_slist_append");
        bind(lib, a.slist_free_all, "curl_slist_free_all");
        if (!a.complete()) {
            ::dlclose(lib);
            return;
        }
        loaded = a;
        result = &loaded;
    });
    return result;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    const CurlApi* a = api();
    return a ? a->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init()
{
    const CurlApi* a = api();
    return a ? a->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* handle)
{
    if (const CurlApi* a = api(); a && handle)
        a->easy_cleanup(handle);
}

// The one value after the option is of the option's kind: a long, an object
// or function pointer, or a curl_off_t, told by the option's number.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const CurlApi* a = api();
    if (!a)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = a->easy_setopt(handle, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = a->easy_setopt(handle, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        // Function pointers travel as object pointers on every platform this runs on.
        rc = a->easy_setopt(handle, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = a->easy_setopt(handle, option, va_arg(args, curl_off_t));
    } else {
        rc = a->easy_setopt(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

// Every value asked for is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const CurlApi* a = api();
    if (!a)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode rc = a->easy_getinfo(handle, info, va_arg(args, void*));
    va_end(args);
    return rc;
}

const char* curl_easy_strerror(CURLcode code)
{
    const CurlApi* a = api();
    return a ? a->easy_strerror(code) : "the FTP library (libcurl.so.4) could not be loaded";
}

CURLM* curl_multi_init()
{
    const CurlApi* a = api();
    return a ? a->multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    const CurlApi* a = api();
    return a ? a->multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle)
{
    const CurlApi* a = api();
    return a ? a->multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle)
{
    const CurlApi* a = api();
    return a ? a->multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    const CurlApi* a = api();
    return a ? a->multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned count, int timeoutMs, int* ret)
{
    const CurlApi* a = api();
    return a ? a->multi_poll(multi, extra, count, timeoutMs, ret) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left)
{
    const CurlApi* a = api();
    return a ? a->multi_info_read(multi, left) : nullptr;
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    const CurlApi* a = api();
    return a ? a->multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text)
{
    const CurlApi* a = api();
    return a ? a->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list)
{
    if (const CurlApi* a = api(); a && list)
        a->slist_free_all(list);
}

} // extern "C"
