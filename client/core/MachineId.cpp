/*
 * Builds a short machine identifier from the wired network adapters, or from a stored value when
 * none is found. The adapter scan fills a fixed buffer and reports a count; that count alone
 * decides whether the buffer or the settings file is used. The same adapters must give the same
 * text on each start, so the scan sorts them and the buffer is zeroed before it is filled.
 */
#include "client/core/MachineId.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "client/core/ClientUtil.h"
#include "client/core/PlatformDir.h"
#include "net/ZokUtil.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

// The wireless-extensions query (SIOCGIWNAME): it succeeds only on a
// wireless interface.
constexpr unsigned long kWirelessNameQuery = 0x8B01;

bool IsWireless(const char* name) {
    // The kernel's folder for the interface, when sysfs shows this network
    // namespace, tells it; the query covers the rest.
    std::error_code ec;
    fs::path dir = fs::path("/sys/class/net") / name;
    if (fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec)) return true;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    // req is zeroed and at most IFNAMSIZ - 1 characters are copied, so the name stays terminated.
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    bool wireless = ioctl(fd, kWirelessNameQuery, &req) == 0;
    close(fd);
    return wireless;
}

struct Adapter {
    int index;
    std::vector<std::uint8_t> address;
};

}  // namespace

int GetMacAddresses(std::span<std::uint8_t, kMacBufferSize> buffer) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return -1;
    std::vector<Adapter> adapters;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // An interface can appear several times in the list, once per address family; the
        // AF_PACKET entry is the one that carries its hardware address. ifa_addr may be null and
        // is tested first.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
        if ((a->ifa_flags & IFF_LOOPBACK) != 0 || a->ifa_name == nullptr) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_hatype != ARPHRD_ETHER) continue;
        // The stated length is limited to the size of sll_addr, so the copy below cannot read past
        // that array.
        std::size_t len = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
        if (len == 0 || IsWireless(a->ifa_name)) continue;
        adapters.push_back({ll->sll_ifindex, std::vector<std::uint8_t>(ll->sll_addr, ll->sll_addr + len)});
    }
    freeifaddrs(list);

    // The identifier depends on the byte order in the buffer, so adapters are put in index order
    // instead of relying on the order of the list.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const Adapter& x, const Adapter& y) { return x.index < y.index; });
    std::size_t used = 0;
    int count = 0;
    for (const Adapter& adapter : adapters) {
        // Stops at the first address that does not fit whole; later, shorter ones are not tried,
        // and count matches what was copied.
        if (used + adapter.address.size() > buffer.size()) break;
        std::copy(adapter.address.begin(), adapter.address.end(), buffer.begin() + used);
        used += adapter.address.size();
        ++count;
    }
    return count;
}

std::string MakeMachineId(int count, std::span<const std::uint8_t, kMacBufferSize> addresses,
                          const fs::path& settingsFile) {
    std::string id;
    if (count > 0) {
        // The whole buffer is converted, not just the used part. One 6-byte address gives 12
        // digits followed by 19 zeros from the unused bytes; with three such addresses the cut at
        // 31 keeps two whole ones and 7 digits of the third.
        ZokBytesToHex(addresses.data(), addresses.size(), id);
        id.resize(kMachineIdMax);
    } else {
        // Reached both for no adapter (0) and for a failed listing (-1).
        id = platform::GbkCut(platform::GetPrivateProfileString("SYSTEM", "UniqueID", "", settingsFile), kMachineIdMax);
    }
    TrimSpaces(id);
    if (id.empty() && ZokMakeUniqueId(id) == 1) {
        // The id serves this run even when it cannot be kept.
        (void)platform::EnsureDir(settingsFile.parent_path());
        (void)platform::WritePrivateProfileString("SYSTEM", "UniqueID", id, settingsFile);
    }
    return id;
}

std::string GetUniqueID() {
    // The zero fill matters: MakeMachineId also reads the bytes behind the last address, which
    // must not vary between runs.
    std::array<std::uint8_t, kMacBufferSize> addresses{};
    int count = GetMacAddresses(addresses);
    return MakeMachineId(count, addresses, GetSharedSettingsFile());
}
