// The test's own X display (Xvfb) and what a test does on it: run a shell
// command there, find the client's windows, click, and take screenshots.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ClientRun.h"

namespace e2e {

// The X display the commands below talk to: the test's own.
inline std::string gDisplay;

// The output of a shell command run on the test's display.
inline std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* f = ::popen(("export DISPLAY=" + gDisplay + "; " + cmd).c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The first visible window of the client of that size (within 5 pixels),
// waiting up to `limit`.
inline std::optional<Rect> FindClientWindow(int w, int h, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::stringstream ids(Shell("xdotool search --onlyvisible --class tarq 2>/dev/null"));
        for (std::string id; std::getline(ids, id);) {
            Rect r;
            const std::string g = Shell("xdotool getwindowgeometry --shell " + id);
            if (std::sscanf(g.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &r.x, &r.y, &r.w, &r.h) != 4)
                continue;
            if (std::abs(r.w - w) <= 5 && std::abs(r.h - h) <= 5) return r;
        }
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

// Clicks the left button at a point of the screen.
inline void Click(int x, int y) {
    Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

struct Screen {
    int w = 0, h = 0;
};

inline Screen DisplaySize() {
    Screen s;
    (void)std::sscanf(Shell("xdotool getdisplaygeometry").c_str(), "%d %d", &s.w, &s.h);
    return s;
}

// Saves the display as a PNG.
inline bool Screenshot(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return Shell("import -window root '" + path + "' 2>/dev/null && echo saved").find("saved") != std::string::npos;
}

// How many pixels of the rectangle are dark (text, pictures) in a screenshot.
inline int Ink(const std::string& png, const Rect& r) {
    const std::string out = Shell(kPython + " -c \"from PIL import Image; im = Image.open('" + png +
                                  "').convert('L').crop((" + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                                  std::to_string(r.x + r.w) + "," + std::to_string(r.y + r.h) +
                                  ")); print(sum(1 for p in im.getdata() if p < 128))\"");
    return out.empty() ? -1 : std::stoi(out);
}

// How many pixels of the rectangle differ clearly (by more than 40 in a
// channel) between two screenshots.
inline int DifferingPixels(const std::string& a, const std::string& b, const Rect& r) {
    const std::string out = Shell(kPython + " -c \"from PIL import Image, ImageChops; box = (" + std::to_string(r.x) +
                                  "," + std::to_string(r.y) + "," + std::to_string(r.x + r.w) + "," +
                                  std::to_string(r.y + r.h) +
                                  "); a, b = (Image.open(f).convert('RGB').crop(box) for f in ('" + a + "', '" + b +
                                  "')); print(sum(1 for p in ImageChops.difference(a, b).getdata() if max(p) > 40))\"");
    return out.empty() ? -1 : std::stoi(out);
}

// The lines of text (or rows of pictures) in the rectangle of a
// screenshot, from the top: the middle of each run of pixel rows holding
// dark pixels, runs at least `gap` blank rows apart; a run of one or two
// rows (a grid line) is none.
inline std::vector<int> InkLines(const std::string& png, const Rect& r, int gap = 3) {
    const std::string out = Shell(kPython + " - '" + png + "' " + std::to_string(r.x) + " " + std::to_string(r.y) +
                                  " " + std::to_string(r.w) + " " + std::to_string(r.h) + " " + std::to_string(gap) +
                                  " <<'EOF'\n"
                                  "import sys\n"
                                  "from PIL import Image\n"
                                  "x, y, w, h, gap = map(int, sys.argv[2:])\n"
                                  "im = Image.open(sys.argv[1]).convert('L').crop((x, y, x + w, y + h))\n"
                                  "inked = [any(im.getpixel((i, j)) < 128 for i in range(w)) for j in range(h)]\n"
                                  "start, blank = None, 0\n"
                                  "for j, ink in enumerate(inked + [False] * gap):\n"
                                  "    if ink:\n"
                                  "        start = j if start is None else start\n"
                                  "        blank, last = 0, j\n"
                                  "    elif start is not None:\n"
                                  "        blank += 1\n"
                                  "        if blank >= gap:\n"
                                  "            if last - start >= 2:\n"
                                  "                print(y + (start + last) // 2)\n"
                                  "            start = None\n"
                                  "EOF");
    std::vector<int> lines;
    std::stringstream in(out);
    for (int v; in >> v;) lines.push_back(v);
    return lines;
}

inline bool HasXTools() { return !Shell("command -v xdotool").empty() && !Shell("command -v Xvfb").empty(); }

// Starts an X server of the test's own, so that no other test's window lies
// over the points it clicks or takes the keys it types; `display` and the
// commands above then name it. The server does not reset when its last
// client goes: the test's own short-lived clients (xdotool, import) come and
// go while the client starts, and a client that connects while the server
// resets is refused.
inline bool StartXvfb(ChildProcess& xvfb, std::string& display) {
    if (!xvfb.Start(
            {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}))
        return false;
    auto number = xvfb.ReadLine(std::chrono::seconds(10));
    if (!number || number->empty()) return false;
    display = ":" + *number;
    gDisplay = display;
    return true;
}

// The test's own X server, for a fixture to inherit before what runs on
// it, so that it stops after the client.
struct OwnXServer {
    ChildProcess xvfb;
    std::string display;
};

}  // namespace e2e
