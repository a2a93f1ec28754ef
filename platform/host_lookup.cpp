#include "platform/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// One lookup handed to the resolver's own thread. It must outlive that
// thread's work on it, which may go on after we have stopped waiting.
struct Lookup {
    std::string host;
    std::string service;
    addrinfo hints{};
    gaicb request{};

    Lookup(const std::string& name, int port)
        : host(name)
        , service(std::to_string(port)) {
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        request.ar_name = host.c_str();
        request.ar_service = service.c_str();
        request.ar_request = &hints;
    }
    ~Lookup() {
        if (request.ar_result)
            freeaddrinfo(request.ar_result);
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
};

// Lookups that could not be cancelled: the resolver still writes into them.
// Each is freed once the resolver is done with it, at a later lookup.
std::list<Lookup>& Abandoned() {
    static std::list<Lookup> abandoned;
    return abandoned;
}

void FreeFinishedAbandoned() {
    Abandoned().remove_if(
        [](Lookup& lookup) { return gai_error(&lookup.request) != EAI_INPROGRESS; });
}

timespec Remaining(Clock::time_point deadline) {
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
}

AddressList ToAddressList(const addrinfo* results) {
    http_addrlist_t* first = nullptr;
    http_addrlist_t* last = nullptr;
    for (const addrinfo* result = results; result; result = result->ai_next) {
        if ((result->ai_family != AF_INET && result->ai_family != AF_INET6) ||
            result->ai_addrlen > sizeof(http_addr_t))
            continue;
        // calloc: httpAddrFreeList frees each entry with free().
        auto* entry = static_cast<http_addrlist_t*>(std::calloc(1, sizeof(http_addrlist_t)));
        if (!entry)
            break;
        std::memcpy(&entry->addr, result->ai_addr, result->ai_addrlen);
        (last ? last->next : first) = entry;
        last = entry;
    }
    return AddressList(first);
}

} // namespace

AddressList LookUpHost(const std::string& host, int port, Clock::time_point deadline) {
    FreeFinishedAbandoned();

    std::list<Lookup> current;
    Lookup& lookup = current.emplace_back(host, port);
    gaicb* requests[] = {&lookup.request};
    if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0)
        return nullptr;

    int state = EAI_INPROGRESS;
    while ((state = gai_error(&lookup.request)) == EAI_INPROGRESS && Clock::now() < deadline) {
        const timespec left = Remaining(deadline);
        gai_suspend(requests, 1, &left);
    }
    if (state == EAI_INPROGRESS) {
        if (gai_cancel(&lookup.request) != EAI_CANCELED)
            Abandoned().splice(Abandoned().end(), current);
        return nullptr;
    }
    return state == 0 ? ToAddressList(lookup.request.ar_result) : nullptr;
}

} // namespace platform
