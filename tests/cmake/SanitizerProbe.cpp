// A program built and started as tarq is: on the sanitizer defaults that
// every program of the build links, the web engine prepared before the Qt
// application, the application on the platform QT_QPA_PLATFORM names, and a
// web view that loads a page. So the system libraries' own reports come as
// they come in tarq: the GL driver's, fontconfig's, the browser's and, on
// X, the keyboard library's. Then it commits, in its own code, the fault
// that its argument names:
//   none       nothing
//   leak       64 bytes that it drops
//   overflow   a read one byte past the end of a block
//   strndup    a string of its own without a terminator through strndup, the
//              call that the X keyboard library makes in its own code
//   undefined  a signed overflow
// It exits 0 when the sanitizers let it, 2 on an unknown fault, 3 when the
// page did not load within a minute.
#include <QApplication>
#include <QTimer>
#include <QWebEngineView>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "client/web/WebEngineSetup.h"

namespace {

char* volatile gDropped = nullptr;

// On a thread of its own, whose stack is gone by the end: no stale copy of
// the pointer there keeps the block reachable.
__attribute__((noipa)) void PlantLeak() {
    gDropped = new char[64];
    std::memset(gDropped, 1, 64);
    gDropped = nullptr;
}

__attribute__((noipa)) int PlantOverflow(std::size_t size) {
    char* block = new char[size]();
    const int past = static_cast<volatile char*>(block)[size];
    delete[] block;
    return past;
}

__attribute__((noipa)) std::size_t PlantStrndup() {
    char* block = static_cast<char*>(std::malloc(4));
    std::memcpy(block, "abcd", 4);
    char* copy = strndup(block, 4);
    const std::size_t n = std::strlen(copy);
    std::free(copy);
    std::free(block);
    return n;
}

__attribute__((noipa)) int PlantUndefined(int v) { return v + 1; }

}  // namespace

int main(int argc, char** argv) {
    const std::string_view fault = argc > 1 ? argv[1] : "none";
    PrepareWebEngine();
    QApplication qt(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &qt, [] { QApplication::exit(0); });
    QTimer::singleShot(60000, &qt, [] { QApplication::exit(3); });
    view.resize(200, 100);
    view.show();
    view.setHtml("<p>probe</p>");
    if (const int code = qt.exec(); code != 0) return code;

    if (fault == "none") return 0;
    if (fault == "leak") {
        std::thread(PlantLeak).join();
        return 0;
    }
    if (fault == "overflow") return PlantOverflow(8) == 0 ? 0 : 1;
    if (fault == "strndup") return PlantStrndup() == 4 ? 0 : 1;
    if (fault == "undefined") {
        volatile int most = INT_MAX;
        return PlantUndefined(most) == 0 ? 0 : 1;
    }
    return 2;
}
