#include "platform/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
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

// Lookups that could not be cancelled: the resolver's thread still reads
// their names and writes their results. Each is freed at a later lookup once
// gai_error says the resolver is done with it, and never at exit, when it may
// still be at work: the list itself is never destroyed. It stays reachable
// from here, so LeakSanitizer counts what it holds at exit as in use.
std::list<Lookup>& Abandoned() {
    static auto* const abandoned = new std::list<Lookup>;
    return *abandoned;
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

} // namespace

// Each address goes to httpAddrGetList as numeric text, which it turns into
// an address without asking any name server, and the lists it returns are
// joined into one, which httpAddrFreeList frees whole.
AddressList ToAddressList(const addrinfo* addresses) {
    http_addrlist_t* first = nullptr;
    http_addrlist_t* last = nullptr;
    for (const addrinfo* address = addresses; address; address = address->ai_next) {
        if (address->ai_family != AF_INET && address->ai_family != AF_INET6)
            continue;
        char host[NI_MAXHOST];
        char port[NI_MAXSERV];
        if (getnameinfo(address->ai_addr, address->ai_addrlen, host, sizeof host, port, sizeof port,
                        NI_NUMERICHOST | NI_NUMERICSERV) != 0)
            continue;
        http_addrlist_t* list = httpAddrGetList(host, address->ai_family, port);
        if (!list)
            continue;
        (last ? last->next : first) = list;
        last = list;
        while (last->next)
            last = last->next;
    }
    return AddressList(first);
}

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
