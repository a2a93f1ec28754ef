// The addresses the printer support hands libcups: every IPv4 and IPv6
// address that the resolver gave, in its order, each with its port and, for
// a link-local address, its scope; anything else left out.

#include "platform/host_lookup.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// An address as text: "inet6 fe80::1%1 631".
std::string Describe(const sockaddr* address) {
    // Sized by INET6_ADDRSTRLEN, which also holds any IPv4 text form, so one buffer serves both
    // branches.
    char host[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET) {
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &ipv4->sin_addr, host, sizeof host);
        // The port is turned back from network order, so a port of 631 reads "631" and not its
        // byte-swapped value.
        return "inet " + std::string(host) + " " + std::to_string(ntohs(ipv4->sin_port));
    }
    if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &ipv6->sin6_addr, host, sizeof host);
        // A zero scope id adds nothing, so only a scoped address reads like "fe80::1%1", the same
        // form ResolverResults parses.
        const std::string scope =
            ipv6->sin6_scope_id != 0 ? "%" + std::to_string(ipv6->sin6_scope_id) : "";
        return "inet6 " + std::string(host) + scope + " " + std::to_string(ntohs(ipv6->sin6_port));
    }
    // Any other family is written as its number, so an entry that should have been left out shows
    // in the failure message.
    return "family " + std::to_string(address->sa_family);
}

// Follows the next pointers from the list's head, so the vector keeps the list's order; an empty
// list gives an empty vector.
std::vector<std::string> Describe(const platform::AddressList& list) {
    std::vector<std::string> described;
    for (const http_addrlist_t* entry = list.get(); entry; entry = entry->next)
        described.push_back(Describe(&entry->addr.addr));
    return described;
}

// Resolver results written by hand: "inet 192.0.2.7 631", "inet6 ::1%2 80",
// or "unix /run/x" for an address of another family.
class ResolverResults {
public:
    explicit ResolverResults(const std::vector<std::string>& addresses) {
        for (const std::string& text : addresses)
            Add(text);
        // Entries are linked only once all exist: each ai_next points at the following node's
        // addrinfo and the last one's is null, ending the chain as getaddrinfo's does.
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            const auto next = std::next(entry);
            entry->info.ai_next = next == entries_.end() ? nullptr : &next->info;
        }
    }

    // Null for no addresses, which is what the "Nothing" case hands to ToAddressList.
    [[nodiscard]] const addrinfo* First() const {
        return entries_.empty() ? nullptr : &entries_.front().info;
    }

private:
    // Each node keeps its addrinfo and the address that the addrinfo's ai_addr points to side by
    // side.
    struct Entry {
        addrinfo info{};
        sockaddr_storage address{};
    };

    // For "inet6 fe80::1%1 631", space is 5, family is "inet6", host is the text between the first
    // and last space, "fe80::1%1", and port is 631.
    void Add(const std::string& text) {
        Entry& entry = entries_.emplace_back();
        const std::size_t space = text.find(' ');
        const std::string family = text.substr(0, space);
        std::string host = text.substr(space + 1, text.rfind(' ') - space - 1);
        const auto port = static_cast<in_port_t>(std::stoi(text.substr(text.rfind(' ') + 1)));
        auto* generic = reinterpret_cast<sockaddr*>(&entry.address);
        if (family == "inet") {
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(generic);
            ipv4->sin_family = AF_INET;
            ipv4->sin_port = htons(port);
            inet_pton(AF_INET, host.c_str(), &ipv4->sin_addr);
            entry.info.ai_addrlen = sizeof(sockaddr_in);
        } else if (family == "inet6") {
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(generic);
            ipv6->sin6_family = AF_INET6;
            ipv6->sin6_port = htons(port);
            // inet_pton does not take a zone suffix, so the number after '%' becomes the scope id
            // and is cut off before parsing.
            if (const std::size_t percent = host.find('%'); percent != std::string::npos) {
                ipv6->sin6_scope_id = static_cast<uint32_t>(std::stoul(host.substr(percent + 1)));
                host.resize(percent);
            }
            inet_pton(AF_INET6, host.c_str(), &ipv6->sin6_addr);
            entry.info.ai_addrlen = sizeof(sockaddr_in6);
        } else {
            // Any other family word becomes a Unix-domain path, giving an entry that ToAddressList
            // has to leave out; the zeroed storage keeps sun_path terminated.
            auto* local = reinterpret_cast<sockaddr_un*>(generic);
            local->sun_family = AF_UNIX;
            std::strncpy(local->sun_path, host.c_str(), sizeof local->sun_path - 1);
            entry.info.ai_addrlen = sizeof(sockaddr_un);
        }
        // Taken from the address just filled in, so ai_family always agrees with ai_addr.
        entry.info.ai_family = generic->sa_family;
        entry.info.ai_socktype = SOCK_STREAM;
        entry.info.ai_addr = generic;
    }

    std::list<Entry> entries_; // addrinfo points into its neighbours: nodes never move
};

// resolved is the input in resolver order; handedToLibcups is the list expected back, in the same
// text form.
struct ListCase {
    const char* name;
    std::vector<std::string> resolved;
    std::vector<std::string> handedToLibcups;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const ListCase& listCase, std::ostream* out) {
    *out << listCase.name;
}

class AddressListTest : public testing::TestWithParam<ListCase> {};

TEST_P(AddressListTest, HoldsEveryInternetAddressInTheResolversOrder) {
    const ResolverResults results(GetParam().resolved);
    // results outlives the whole expression, so the addrinfo chain is still valid while
    // ToAddressList reads it.
    EXPECT_EQ(Describe(platform::ToAddressList(results.First())), GetParam().handedToLibcups);
}

// The final lambda turns each case's name into the test name's suffix, for example
// Resolved/AddressListTest.HoldsEveryInternetAddressInTheResolversOrder/LinkLocalKeepsItsScope.
INSTANTIATE_TEST_SUITE_P(
    Resolved, AddressListTest,
    testing::Values(ListCase{"OneIpv4", {"inet 192.0.2.7 631"}, {"inet 192.0.2.7 631"}},
                    ListCase{"Ipv6BeforeIpv4",
                             {"inet6 2001:db8::5 8631", "inet 127.0.0.1 8631", "inet6 ::1 8631"},
                             {"inet6 2001:db8::5 8631", "inet 127.0.0.1 8631", "inet6 ::1 8631"}},
                    ListCase{"LinkLocalKeepsItsScope",
                             {"inet6 fe80::1%1 631", "inet 10.0.0.2 443"},
                             {"inet6 fe80::1%1 631", "inet 10.0.0.2 443"}},
                    ListCase{"OtherFamiliesLeftOut",
                             {"unix /run/cups/cups.sock 0", "inet 198.51.100.1 631",
                              "unix /tmp/other.sock 0", "inet6 2001:db8::9 631"},
                             {"inet 198.51.100.1 631", "inet6 2001:db8::9 631"}},
                    ListCase{"Nothing", {}, {}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// What the resolver itself says of a name, as the model to compare with.
std::vector<std::string> Resolve(const char* host, int port) {
    addrinfo hints{};
    // AF_UNSPEC asks for both families, and SOCK_STREAM gives one entry per address instead of one
    // per socket type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    std::vector<std::string> described;
    // A failed lookup gives an empty vector, which the caller's ASSERT_FALSE turns into a failure.
    if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &results) != 0)
        return described;
    for (const addrinfo* result = results; result; result = result->ai_next)
        described.push_back(Describe(result->ai_addr));
    freeaddrinfo(results);
    return described;
}

TEST(LookUpHostTest, NumericAddressesAndTheLocalNameGiveWhatTheResolverGives) {
    // A single five-second deadline covers all three lookups together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    EXPECT_EQ(Describe(platform::LookUpHost("127.0.0.1", 631, deadline)),
              std::vector<std::string>{"inet 127.0.0.1 631"});
    EXPECT_EQ(Describe(platform::LookUpHost("::1", 8631, deadline)),
              std::vector<std::string>{"inet6 ::1 8631"});
    const std::vector<std::string> localhost = Resolve("localhost", 631);
    ASSERT_FALSE(localhost.empty());
    // Compared with getaddrinfo's own answer for "localhost", so the expectation follows however
    // the machine resolves that name.
    EXPECT_EQ(Describe(platform::LookUpHost("localhost", 631, deadline)), localhost);
}

} // namespace
