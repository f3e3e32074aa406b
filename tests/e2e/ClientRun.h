// Runs of the whole client: the test game server, the lobby stand-in and
// the real tarq that the lobby starts, all on loopback.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Gbk.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace e2e {

using namespace std::chrono_literals;

inline const std::string kPython = "/usr/bin/python3";
inline const std::string kTools = std::string(VARNEL_SOURCE_DIR) + "/tools";
inline const std::string kTarq = std::string(VARNEL_BINARY_DIR) + "/bin/tarq";

inline std::string RandomHex(int bytes) {
    std::random_device rd;
    std::string s;
    char b[3];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(b, sizeof b, "%02x", rd() & 0xFF);
        s += b;
    }
    return s;
}

struct Keys {
    std::string server = RandomHex(16), lobby = RandomHex(16), whitelist = RandomHex(16);
};

// The test game server on a free loopback port: its framework side, or the
// mahjong side (which has the framework's too).
struct Server {
    ChildProcess peer;
    int port = 0;
    bool Start(const Keys& k, std::vector<std::string> extra, const std::string& module = "varnel_testserver.framework",
               int lifetime = 40) {
        std::vector<std::string> argv = {
            kPython, "-m", module, "--key", k.server, "--lifetime", std::to_string(lifetime)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        if (!peer.Start(argv, {{"PYTHONPATH", kTools + "/testserver"}})) return false;
        auto line = peer.ReadLine(10s);
        if (!line || line->rfind("PORT ", 0) != 0) return false;
        port = std::stoi(line->substr(5));
        return true;
    }
};

struct Lobby {
    TempDir dir;
    ChildProcess peer;
    std::string errFile;
    std::uint32_t window = 0;
    // More of the client's environment, set before Start (plain values: no
    // quotes or backslashes).
    std::vector<std::pair<std::string, std::string>> clientEnv;
    // `display`: the X display to show the client on; offscreen when empty.
    bool Start(const Keys& k, int port, const std::string& extraJson = "", const std::string& display = "") {
        window = 100000 + static_cast<std::uint32_t>(::getpid() % 100000) * 7 +
                 static_cast<std::uint32_t>(std::random_device{}() % 7);
        auto runtime = dir / "run";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        // The program folder has the built pictures, as an installed one does.
        std::error_code ec;
        std::filesystem::create_directory_symlink(std::string(VARNEL_BINARY_DIR) + "/bin/skins", dir / "skins", ec);
        std::string json = "{\"server\": \"127.0.0.1\", \"port\": " + std::to_string(port) +
                           ", \"room\": 3, \"window\": " + std::to_string(window) +
                           ", \"user\": 1001, \"table\": 5, \"chair\": 2, \"game_id\": 7, \"home\": \"" +
                           (dir / "home").string() + "\", \"keys\": {\"Server\": \"" + k.server + "\", \"Lobby\": \"" +
                           k.lobby + "\", \"Whitelist\": \"" + k.whitelist + "\"}, \"client\": \"" + kTarq +
                           "\", \"lifetime\": 60, \"accept_timeout\": 20, \"env\": {\"VARNEL_PROGRAM_DIR\": \"" +
                           dir.path().string() + "\", " +
                           (display.empty() ? std::string("\"QT_QPA_PLATFORM\": \"offscreen\"")
                                            : "\"QT_QPA_PLATFORM\": \"xcb\", \"DISPLAY\": \"" + display + "\"");
        for (const auto& [name, value] : clientEnv) json += ", \"" + name + "\": \"" + value + "\"";
        json += "}" + extraJson + "}";
        auto table = dir.Write("table.json", json);
        errFile = (dir / "stderr.txt").string();
        return peer.Start({kPython, kTools + "/lobby", "--table", table.string()},
                          {{"XDG_RUNTIME_DIR", runtime.string()}}, errFile);
    }
};

// What the client wrote to standard error, as GBK like the test's literals.
inline std::string ErrText(const Lobby& lobby) { return platform::Utf8ToGbk(ReadFileText(lobby.errFile)); }

// The own player (1001) in chair 2; the robots of the test server in the
// other chairs, under the user ids the server gives them.
inline const std::string kRobotTable =
    ", \"players\": [{\"user\": 1001, \"name\": \"me\", \"table\": 5, \"chair\": 2}, "
    "{\"user\": 3000, \"name\": \"east\", \"table\": 5, \"chair\": 0}, "
    "{\"user\": 3001, \"name\": \"south\", \"table\": 5, \"chair\": 1}, "
    "{\"user\": 3003, \"name\": \"north\", \"table\": 5, \"chair\": 3}]";

// The real client at the mahjong test server's table with robots in the
// other chairs (kRobotTable): hands with a seed that start by themselves,
// the count-downs short, and every line the server prints kept.
struct RobotTableRun {
    Keys keys;
    Server server;
    Lobby lobby;
    std::vector<std::string> record;

    // `clock`: the count-downs the client is given (discard, claim window,
    // extra seconds); `claimSeconds`: when the server passes an unanswered
    // claim window by itself; `extra`: more server options. The client has
    // entered when this returns "", else it says what failed.
    std::string Start(int seed, const std::string& clock, const std::string& claimSeconds,
                      const std::vector<std::string>& extra, int lifetime, const std::string& display) {
        std::vector<std::string> args = {"--version",       "14.0",       "--play",  std::to_string(seed),
                                         "--auto-start",    "1.5",        "--clock", clock,
                                         "--claim-seconds", claimSeconds, "--pace",  "5,0.3"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!server.Start(keys, args, "varnel_testserver.mahjong", lifetime)) return "the test server did not start";
        if (!lobby.Start(keys, server.port, kRobotTable + ", \"lifetime\": " + std::to_string(lifetime), display))
            return "the lobby did not start";
        if (!WaitFor("REQUEST 200110", std::chrono::seconds(30))) return "the client did not enter\n" + ErrText(lobby);
        return "";
    }

    // Reads the server's record up to the first line with `needle`, keeping
    // every line read.
    std::optional<std::string> WaitFor(const std::string& needle, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            auto line = server.peer.ReadLine(std::max(left, std::chrono::milliseconds(1)));
            if (!line) return std::nullopt;
            record.push_back(*line);
            if (line->find(needle) != std::string::npos) return line;
        }
        return std::nullopt;
    }

    // Lines of the record so far that start with `prefix`.
    int Count(const std::string& prefix) const {
        return static_cast<int>(
            std::count_if(record.begin(), record.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    std::string Record() const {
        std::string all;
        for (const auto& l : record) all += l + "\n";
        return all;
    }

    // The client's own logs in its state folder.
    std::string ClientLog() const {
        std::string all;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(lobby.dir / "home" / "state", ec))
            if (f.path().filename().string().rfind("Game", 0) == 0) all += ReadFileText(f.path());
        return all;
    }
};

inline int ExitCode(const std::string& line) {
    auto at = line.find("\"code\": ");
    return at == std::string::npos ? -999 : std::stoi(line.substr(at + 8));
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string w; std::getline(in, w, ' ');) f.push_back(w);
    return f;
}

inline std::string HexLe32(int v) {
    char b[9];
    const auto u = static_cast<std::uint32_t>(v);
    std::snprintf(b, sizeof b, "%02x%02x%02x%02x", u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF, u >> 24);
    return b;
}

}  // namespace e2e
