#pragma once

#include <cups/http.h>

#include <chrono>
#include <memory>
#include <string>

struct addrinfo;

namespace platform {

struct AddressListDeleter {
    void operator()(http_addrlist_t* list) const { httpAddrFreeList(list); }
};
using AddressList = std::unique_ptr<http_addrlist_t, AddressListDeleter>;

// The addresses of a host and port, for httpConnect2, or nothing when the
// name is unknown or the lookup has not ended by the deadline. A name server
// that never answers would otherwise hold the caller for as long as the
// resolver's settings say, minutes at worst.
AddressList LookUpHost(const std::string& host, int port,
                       std::chrono::steady_clock::time_point deadline);

// libcups's list of these addresses (those of IPv4 and IPv6, in their
// order, each with its port), built through libcups's own interface.
AddressList ToAddressList(const addrinfo* addresses);

} // namespace platform
