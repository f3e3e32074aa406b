// A program started by a test (the lobby stand-in, the test game server,
// a proxy): its standard input and output are pipes, its standard
// error goes to a file; it is stopped (TERM, then KILL) when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One object owns one child and its two pipe ends, with -1 marking whatever is not held. Copying
// is off because two owners would close the same descriptors and signal the same process.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // True means the fork worked, not that the program runs: a failed chdir ends the child with
    // 126 and a failed exec with 127. argv[0] must be a path, since execv does not search PATH. A
    // relative errFile is resolved before the change to cwd, a relative argv[0] after it.
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
               const std::string& errFile = "/dev/null", const std::string& cwd = {}) {
        int in[2], out[2];
        // Close-on-exec keeps these ends out of other children, where a stray copy would hold back
        // end of file. The copies dup2 makes on 0 and 1 do not inherit it.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (err >= 0) ::dup2(err, 2);
            for (auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        return true;
    }

    void Write(const std::string& line) {
        std::string l = line + "\n";
        // The ! uses the result, because GCC still warns about an ignored one behind a plain cast
        // to void.
        if (in_ >= 0) (void)!::write(in_, l.data(), l.size());
    }

    // Buffered text is served first, without its newline: "a\nb" yields "a" and keeps "b" for
    // later calls. Nothing is returned on timeout or end of output.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[65536];
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) {
                ::close(out_);
                // The next pass finds no full line and returns empty-handed.
                out_ = -1;
                continue;
            }
            buffer_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // The first line within the time that contains `needle`.
    std::optional<std::string> WaitFor(const std::string& needle, std::chrono::milliseconds limit) {
        // One deadline covers all lines, so a chatty program cannot stretch the wait. Lines that
        // do not match are consumed.
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            auto line = ReadLine(left);
            if (!line) return std::nullopt;
            if (line->find(needle) != std::string::npos) return line;
        }
    }

    // The program still runs; once it has ended it is reaped here.
    bool Running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
        // Forgetting the reaped id keeps Stop from signalling a process that reuses it.
        pid_ = -1;
        return false;
    }

    void Stop() {
        // Closing its input first lets a program that reads to end of file finish by itself.
        if (in_ >= 0) ::close(in_);
        in_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // 100 checks 20 ms apart give it about two seconds before the kill.
            for (int i = 0; i < 100; ++i) {
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    // Bytes read beyond the last returned line; Stop leaves them readable.
    std::string buffer_;
};
