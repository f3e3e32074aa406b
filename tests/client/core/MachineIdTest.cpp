/*
 * Checks how a machine's identifier is built from its network adapters, or from a stored or newly
 * made id when there are none. The first tests pass MakeMachineId an address buffer and a count
 * directly, or compare GetUniqueID with what GetMacAddresses reports on the running machine. The
 * later ones create veth pairs in a network namespace and fork a child that enters it, calls the
 * readers and sends the results back through a pipe. Those tests skip themselves without root, the
 * ip program or the right to make a namespace.
 */
#include "client/core/MachineId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Profile.h"
#include "tests/support/TempDir.h"

namespace {

using Buffer = std::array<std::uint8_t, kMacBufferSize>;

// Two digits per byte with the leading zero kept, so {0x02, 0xFC} gives "02fc" and digit positions
// line up with byte positions.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// An empty string passes too, so the caller checks the length as well.
bool IsLowerHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---- The identifier from a given adapter answer ------------------------

TEST(MachineId, OneAdapterGivesItsDigitsAndZeros) {
    TempDir dir;
    // The rest of the buffer is zero. One address gives 12 digits, and 19 zeros fill the id up to
    // 31.
    Buffer macs{0x02, 0xFC, 0x00, 0xAB, 0x10, 0x01};
    EXPECT_EQ(MakeMachineId(1, macs, dir / "qsfm.ini"), "02fc00ab1001" + std::string(19, '0'));
    EXPECT_FALSE(std::filesystem::exists(dir / "qsfm.ini"));  // nothing written

    // Two addresses give 24 digits, so seven zeros are left to reach 31.
    Buffer two{1, 2, 3, 4, 5, 6, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
    EXPECT_EQ(MakeMachineId(2, two, dir / "qsfm.ini"),
              "010203040506"
              "0a0b0c0d0e0f"
              "0000000");
}

TEST(MachineId, WithoutAdaptersMakesOneIdAndKeepsIt) {
    for (int count : {0, -1}) {  // none found, or the query failed
        TempDir dir;
        Buffer none{};
        auto file = dir / "sub" / "qsfm.ini";  // the folder is made too
        std::string first = MakeMachineId(count, none, file);
        // A made id has 30 characters, one fewer than an id built from adapters.
        EXPECT_EQ(first.size(), 30u);
        EXPECT_TRUE(IsLowerHex(first)) << first;
        EXPECT_EQ(platform::GetPrivateProfileString("SYSTEM", "UniqueID", "", file), first);
        // The second call must find the id saved by the first; a fresh one would differ.
        EXPECT_EQ(MakeMachineId(count, none, file), first);
    }
}

TEST(MachineId, StoredIdIsTrimmedAndBounded) {
    TempDir dir;
    Buffer none{};
    // The quotes and the blanks inside them both disappear from the answer, but the file keeps its
    // bytes.
    auto file = dir.Write("qsfm.ini", "[SYSTEM]\r\nUniqueID=\"  abc  \"\r\nExePath=x\r\n");
    EXPECT_EQ(MakeMachineId(0, none, file), "abc");
    EXPECT_EQ(ReadFileText(file), "[SYSTEM]\r\nUniqueID=\"  abc  \"\r\nExePath=x\r\n");  // not rewritten

    // A stored id of 40 characters is cut to 31, the length of an adapter id.
    dir.Write("qsfm.ini", "[SYSTEM]\r\nUniqueID=" + std::string(40, 'z') + "\r\n");
    EXPECT_EQ(MakeMachineId(0, none, file), std::string(31, 'z'));

    // Blanks alone count as no id: a new one replaces them.
    dir.Write("qsfm.ini", "[SYSTEM]\r\nUniqueID=\"   \"\r\n");
    std::string made = MakeMachineId(0, none, file);
    EXPECT_EQ(made.size(), 30u);
    EXPECT_EQ(platform::GetPrivateProfileString("SYSTEM", "UniqueID", "", file), made);
}

TEST(MachineId, UnwritableSettingsStillGiveAnId) {
    TempDir dir;
    // A regular file stands where the folder should be, so the settings file cannot be created
    // below it.
    dir.Write("file", "not a folder");
    Buffer none{};
    std::string id = MakeMachineId(0, none, dir / "file" / "qsfm.ini");
    EXPECT_EQ(id.size(), 30u);
}

TEST(MachineId, GetUniqueIDMatchesTheAdapters) {
    TempDir dir;
    // Points the settings folder at the temporary directory, so an id made on a machine without
    // adapters is not stored outside the test.
    ScopedEnv env("VARNEL_SYSTEM_DIR", dir.path().string());
    Buffer macs{};
    int count = GetMacAddresses(macs);
    ASSERT_GE(count, 0);
    std::string id = GetUniqueID();
    EXPECT_EQ(id.size(), count > 0 ? 31u : 30u);
    if (count > 0) {
        // 31 digits cover 15 bytes and the high half of the 16th: two whole addresses and part of
        // a third, or zeros where there is none.
        EXPECT_EQ(id, Hex(std::vector<std::uint8_t>(macs.begin(), macs.end())).substr(0, 31));
    }
    EXPECT_EQ(GetUniqueID(), id);
}

// ---- Real interfaces in a network namespace of the test's own ----------

int RunQuiet(const std::string& command) { return std::system(("timeout 10 " + command + " >/dev/null 2>&1").c_str()); }

// A named network namespace, removed with everything in it.
class NetNamespace {
public:
    // The body must use name_, because the parameter has already been moved from.
    explicit NetNamespace(std::string name) : name_(std::move(name)) { made_ = RunQuiet("ip netns add " + name_) == 0; }
    ~NetNamespace() {
        // If the add failed, for instance because the name was taken, the namespace is not ours to
        // delete.
        if (made_) RunQuiet("ip netns del " + name_);
    }
    // A copy would delete the same namespace a second time.
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    bool made() const { return made_; }
    // The -n option makes ip act inside the namespace while this process stays outside.
    bool Ip(const std::string& args) const { return RunQuiet("ip -n " + name_ + " " + args) == 0; }
    std::string file() const { return "/run/netns/" + name_; }

private:
    std::string name_;
    bool made_ = false;
};

struct Report {
    // Differs from both 0 (no adapters) and -1 (failed query), so a count that was never filled in
    // stands out.
    int count = -2;
    Buffer macs{};
    std::vector<int> indices;  // interface index of each name asked for
    std::string uniqueId;
};

// Reads exactly size bytes, looping because a pipe may deliver them in pieces. A size of zero
// succeeds at once, which covers an empty index list.
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        pollfd pfd{fd, POLLIN, 0};
        // The ten seconds apply to each wait, not to the whole transfer.
        if (poll(&pfd, 1, 10000) <= 0) return false;
        ssize_t n = read(fd, p, size);
        // Zero means that every write end is closed: the child ended before sending everything.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs the readers in a child that has entered the namespace, so the test
// process itself never leaves its own.
std::optional<Report> ReadInside(const NetNamespace& ns, const std::vector<std::string>& names) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(fds[0]);
        int nsfd = open(ns.file().c_str(), O_RDONLY | O_CLOEXEC);
        // The child leaves through _exit so that it runs no destructors or exit handlers copied
        // from the test process, such as the one that deletes the namespace.
        if (nsfd < 0 || setns(nsfd, CLONE_NEWNET) != 0) _exit(2);
        Buffer macs{};
        int count = GetMacAddresses(macs);
        std::string id = GetUniqueID();
        // The message is the count, the address buffer, one int per name, the id's length and then
        // its text. The parent must read in the same order and sizes.
        std::string out(reinterpret_cast<char*>(&count), sizeof count);
        out.append(reinterpret_cast<char*>(macs.data()), macs.size());
        for (const auto& name : names) {
            int index = static_cast<int>(if_nametoindex(name.c_str()));
            out.append(reinterpret_cast<char*>(&index), sizeof index);
        }
        std::uint32_t len = static_cast<std::uint32_t>(id.size());
        out.append(reinterpret_cast<char*>(&len), sizeof len);
        out += id;
        bool ok = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(ok ? 0 : 3);
    }
    // While the parent held its own write end open, a child that died early would never show up as
    // end of file.
    close(fds[1]);
    Report r;
    r.indices.resize(names.size());
    std::uint32_t len = 0;
    // The length is bounded before it is used to size the string.
    bool ok = ReadAll(fds[0], &r.count, sizeof r.count) && ReadAll(fds[0], r.macs.data(), r.macs.size()) &&
              ReadAll(fds[0], r.indices.data(), r.indices.size() * sizeof(int)) && ReadAll(fds[0], &len, sizeof len) &&
              len <= 64;
    if (ok) {
        r.uniqueId.resize(len);
        ok = ReadAll(fds[0], r.uniqueId.data(), len);
    }
    close(fds[0]);
    // A child that hangs would otherwise block waitpid for good.
    if (!ok) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return r;
}

// The namespace is made in SetUp only after the checks pass, hence the pointer; destroying the
// fixture removes it along with its interfaces.
class InNamespace : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to make a network namespace";
        if (std::system("command -v ip >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs the ip program (iproute2)";
        // The process id keeps test runs at the same time from using the same name.
        ns_ = std::make_unique<NetNamespace>("varnel-mac-" + std::to_string(getpid()));
        if (!ns_->made()) GTEST_SKIP() << "cannot make a network namespace here (no CAP_SYS_ADMIN?)";
    }

    // Makes count veth pairs "vmNa"/"vmNb" with the addresses 02:76:6d:00:N:0a
    // and 02:76:6d:00:N:0b; answers the names and addresses in that order.
    bool MakePairs(int count, std::vector<std::string>& names, std::vector<std::vector<std::uint8_t>>& macs) {
        for (int i = 0; i < count; ++i) {
            std::string a = "vm" + std::to_string(i) + "a", b = "vm" + std::to_string(i) + "b";
            char ma[24], mb[24];
            std::snprintf(ma, sizeof ma, "02:76:6d:00:%02x:0a", i & 0xFF);
            std::snprintf(mb, sizeof mb, "02:76:6d:00:%02x:0b", i & 0xFF);
            if (!ns_->Ip("link add " + a + " address " + ma + " type veth peer name " + b + " address " + mb))
                return false;
            // Names and addresses grow together, so position k in both lists means the same
            // interface; ByIndex depends on that.
            names.push_back(a);
            names.push_back(b);
            macs.push_back({0x02, 0x76, 0x6d, 0x00, static_cast<std::uint8_t>(i), 0x0a});
            macs.push_back({0x02, 0x76, 0x6d, 0x00, static_cast<std::uint8_t>(i), 0x0b});
        }
        return true;
    }

    // The addresses sorted by the interface indices the child saw.
    static std::vector<std::vector<std::uint8_t>> ByIndex(const std::vector<std::vector<std::uint8_t>>& macs,
                                                          const std::vector<int>& indices) {
        // Sorts positions rather than addresses, so indices can still be looked up. Indices {5, 4}
        // give the order {1, 0}, and the second address comes first.
        std::vector<std::size_t> order(macs.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](auto x, auto y) { return indices[x] < indices[y]; });
        std::vector<std::vector<std::uint8_t>> sorted;
        for (auto i : order) sorted.push_back(macs[i]);
        return sorted;
    }

    std::unique_ptr<NetNamespace> ns_;
    TempDir dir_;
};

TEST_F(InNamespace, GetUniqueIDSeesTheVethAddresses) {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> macs;
    ASSERT_TRUE(MakePairs(1, names, macs));
    // Must be set before the fork, as the child inherits its environment from here.
    ScopedEnv env("VARNEL_SYSTEM_DIR", dir_.path().string());
    auto report = ReadInside(*ns_, names);
    ASSERT_TRUE(report.has_value());

    // The namespace's loopback is left out; both veth ends are Ethernet.
    EXPECT_EQ(report->count, 2);
    auto sorted = ByIndex(macs, report->indices);
    std::vector<std::uint8_t> expected = sorted[0];
    expected.insert(expected.end(), sorted[1].begin(), sorted[1].end());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), report->macs.begin()));
    // Two addresses fill bytes 0 to 11; everything after them stays zero.
    EXPECT_TRUE(std::all_of(report->macs.begin() + 12, report->macs.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(report->uniqueId, Hex(expected) + "0000000");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "qsfm.ini"));
}

TEST_F(InNamespace, OnlyWholeAddressesThatFitAreCopied) {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> macs;
    ASSERT_TRUE(MakePairs(11, names, macs));  // 22 addresses, 21 fit in 128 bytes
    auto report = ReadInside(*ns_, names);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->count, 21);
    auto sorted = ByIndex(macs, report->indices);
    for (std::size_t i = 0; i < 21; ++i)
        EXPECT_TRUE(std::equal(sorted[i].begin(), sorted[i].end(), report->macs.begin() + 6 * i)) << i;
    // 21 addresses take 126 bytes. The last two cannot hold another whole one, so they must stay
    // zero.
    EXPECT_EQ(report->macs[126], 0);
    EXPECT_EQ(report->macs[127], 0);
}

TEST_F(InNamespace, NoEthernetFallsBackToTheStoredId) {
    // Only the loopback interface: the id comes from the settings file.
    dir_.Write("qsfm.ini", "[SYSTEM]\r\nUniqueID=0123456789abcdef\r\n");
    ScopedEnv env("VARNEL_SYSTEM_DIR", dir_.path().string());
    auto report = ReadInside(*ns_, {});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->count, 0);
    EXPECT_EQ(report->uniqueId, "0123456789abcdef");
}

}  // namespace
