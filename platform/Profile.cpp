#include "platform/Profile.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Gbk.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) { return TrimBlanks(s, kBlanks); }

std::string_view TrimRight(std::string_view s) {
    std::size_t e = s.find_last_not_of(kBlanks);
    return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// One line of the file: its text without the line end, and the line end.
struct Line {
    std::string_view text;
    std::string_view end;
};

// Lines end in CR LF, LF or a lone CR, as the reader and the writer both
// take them, so a key written to a file of CR line ends can be found again.
std::vector<Line> SplitLines(std::string_view data) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t stop = data.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) stop = data.size();
        std::size_t next = stop;
        if (next < data.size()) next += data.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({data.substr(pos, stop - pos), data.substr(stop, next - stop)});
        pos = next;
    }
    return lines;
}

// A section header's name, or null when the line is none.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line[0] != '[') return std::nullopt;
    line.remove_prefix(1);
    std::size_t close = line.find(']');
    return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// A "key=value" line, or null for comments and lines without '='.
std::optional<KeyValue> ParseKeyLine(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t[0] == ';') return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyValue{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The file's bytes: empty when it does not exist, null when it exists but
// cannot be read (a folder, no permission, absurdly large), so a write never
// replaces a file it could not read.
std::optional<std::string> ReadAll(const fs::path& file) {
    constexpr off_t kMaxIniSize = 16 * 1024 * 1024;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    struct stat st {};
    std::optional<std::string> data;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxIniSize) {
        data.emplace();
        char buf[8192];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) data->append(buf, static_cast<std::size_t>(n));
        if (n < 0) data.reset();
    }
    ::close(fd);
    return data;
}

// Where a section's lines are: the header's index and one past its last line.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t end = 0;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = SectionName(lines[i].text);
        if (!name || !GbkEqualsNoCase(*name, section)) continue;
        std::size_t j = i + 1;
        while (j < lines.size() && !SectionName(lines[j].text)) ++j;
        return SectionSpan{i, j};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, const SectionSpan& s, std::string_view key) {
    for (std::size_t i = s.header + 1; i < s.end; ++i) {
        auto kv = ParseKeyLine(lines[i].text);
        if (kv && GbkEqualsNoCase(kv->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> LookUp(std::string_view section, std::string_view key, const fs::path& file) {
    std::string data = ReadAll(file).value_or(std::string());
    std::vector<Line> lines = SplitLines(data);
    auto span = FindSection(lines, Trim(section));
    if (!span) return std::nullopt;
    auto at = FindKey(lines, *span, Trim(key));
    if (!at) return std::nullopt;
    return std::string(Unquote(ParseKeyLine(lines[*at].text)->value));
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Writes the whole file through a temporary file in the same folder and a
// rename, so a failure half-way leaves the old file intact.
bool ReplaceFile(const fs::path& file, std::string_view data) {
    std::error_code ec;
    fs::path dir = file.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    fs::path tmp = file;
    tmp += ".tmp" + std::to_string(getpid());
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bool ok = done == data.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const fs::path& file) {
    if (auto v = LookUp(section, key, file)) return *v;
    return std::string(TrimRight(def));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const fs::path& file) {
    auto v = LookUp(section, key, file);
    if (!v || v->empty()) return def;
    const char* p = v->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Digits past the range of an int wrap, as the Windows reader's do.
    unsigned long value = 0;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    auto u = static_cast<unsigned int>(value);
    return static_cast<int>(negative ? 0u - u : u);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                               const fs::path& file) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key[0] == '[' ||
        key[0] == ';' || (value && HasLineBreak(*value)))
        return false;

    std::optional<std::string> existing = ReadAll(file);
    if (!existing) return false;
    const std::string& data = *existing;
    std::vector<Line> lines = SplitLines(data);
    // New lines take the file's own line end; a new file gets CR LF.
    std::string_view eol = "\r\n";
    for (const Line& l : lines)
        if (!l.end.empty()) {
            eol = l.end;
            break;
        }

    std::string out;
    auto emit = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) (out += lines[i].text) += lines[i].end;
    };
    auto span = FindSection(lines, section);
    if (!span) {
        if (!value) return true;  // nothing to remove
        emit(0, lines.size());
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
        (((out += '[') += section) += ']') += eol;
        ((out += key) += '=') += *value;
        out += eol;
        return ReplaceFile(file, out);
    }
    auto at = FindKey(lines, *span, key);
    if (at) {
        emit(0, *at);
        if (value) {
            std::string_view stored = ParseKeyLine(lines[*at].text)->key;
            ((out += stored) += '=') += *value;
            out += lines[*at].end;
        }
        emit(*at + 1, lines.size());
        return ReplaceFile(file, out);
    }
    if (!value) return true;
    // After the section's last non-blank line.
    std::size_t insert = span->end;
    while (insert > span->header + 1 && Trim(lines[insert - 1].text).empty()) --insert;
    emit(0, insert);
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    ((out += key) += '=') += *value;
    out += eol;
    emit(insert, lines.size());
    return ReplaceFile(file, out);
}

}  // namespace platform
