// The HTML panes on the real Qt WebEngine, against a loopback web server.
// Needs an X server (the test command runs under xvfb-run); without one the
// tests are skipped. Each test runs in a process of its own, as CTest runs
// them: the browser takes its language and its locale packs once, when it
// starts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/core/AllowedList.h"
#include "client/web/AdvertHtmlCtrl.h"
#include "client/web/WebEngineSetup.h"
#include "platform/Gbk.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QtText.h"
#include "platform/ui/QtTranslations.h"
#include "tests/client/ShownBox.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempDir.h"

namespace {

// The browser is a large program of its own: should it ever hang, the test
// says where and ends rather than waiting for the test runner's time-out.
std::atomic<const char*> g_phase{"start"};

// The browser's helper processes and the page server are children of the
// test: ended with it, so that none outlives it holding its output open.
void KillChildren() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid())
            ::kill(std::atoi(line.c_str()), SIGKILL);
    }
}

void StartWatchdog() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(150));
        std::fprintf(stderr, "the browser test hung at: %s\n", g_phase.load());
        KillChildren();
        std::_Exit(3);
    }).detach();
}

const platform::Key128 kKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// The advert control with a fixed signature in place of the lobby's.
class TestAdvertCtrl : public CAdvertHtmlCtrl {
public:
    using CAdvertHtmlCtrl::CAdvertHtmlCtrl;
    std::string AppendSignedQuery(const std::string& url) override { return AppendUrlQuery(url, "uid=7&sign=abc"); }
};

class HtmlPaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // A desktop in English: the panes speak Chinese all the same.
        setenv("LANG", "en_US.UTF-8", 1);
        setenv("LC_ALL", "en_US.UTF-8", 1);
        unsetenv("LC_MESSAGES");
        unsetenv("LANGUAGE");
        StartWatchdog();
        PrepareWebEngine();
        static int argc = 1;
        static char name[] = "test_client_web";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }

    void SetUp() override {
        if (!app_ || !CFixHtmlView::CanCreateWebView()) GTEST_SKIP() << "no X server";
        g_phase = "starting the web server";
        ASSERT_TRUE(server_.Start({"/usr/bin/python3", VARNEL_SOURCE_DIR "/tests/client/web/pages_server.py"}));
        auto line = server_.ReadLine(std::chrono::seconds(10));
        ASSERT_TRUE(line && line->rfind("port ", 0) == 0);
        port_ = std::stoi(line->substr(5));
        std::string records;
        for (const char* name : {"127.0.0.1"}) {
            auto r = EncodeAllowedRecord(name, kKey);
            records.append(r.begin(), r.end());
        }
        whitelist_ = dir_.Write("domain.dat", records);
        g_phase = "making the web view";
        ctrl_ = std::make_unique<TestAdvertCtrl>(nullptr, kKey);
        ctrl_->SetAllowedListFile(whitelist_);
        ctrl_->EnableAllowedList(true);
        ctrl_->resize(400, 300);
        ctrl_->show();
        g_phase = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void TearDown() override {
        g_phase = "closing the web view";
        ctrl_.reset();
        server_.Stop();
        g_phase = "between tests";
    }

    std::string Url(const std::string& path, int port = 0) const {
        return "http://127.0.0.1:" + std::to_string(port ? port : port_) + path;
    }

    // Runs the event loop, reading the server's log, until `done` holds or
    // the time is up.
    bool Pump(const std::function<bool()>& done, int ms) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            while (auto line = server_.ReadLine(std::chrono::milliseconds(10))) log_.push_back(*line);
            if (done && done()) return true;
        }
        return done && done();
    }

    bool Requested(const std::string& text) const {
        for (const auto& l : log_) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // The text of the page the browser shows, once it holds `marker` (GBK),
    // or what it held last when the time is up.
    std::string ShownText(const std::string& marker, int ms) {
        struct Reply {
            bool read = false;
            std::string text;
        };
        std::string last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline && last.find(marker) == std::string::npos) {
            // The answer may come after this wait: it keeps its own place.
            auto reply = std::make_shared<Reply>();
            ctrl_->WebView()->page()->toPlainText([reply](const QString& t) {
                reply->text = platform::ui::ToGbk(t);
                reply->read = true;
            });
            if (Pump([&] { return reply->read; }, 2000)) last = reply->text;
            Pump(nullptr, 100);
        }
        return last;
    }

    // Navigates the pane to a loopback port where nothing listens: the text
    // of the page the browser shows for it.
    std::string UnreachablePageText() {
        LoopbackPort closed(LoopbackPort::kBoundOnly);
        ctrl_->NavigatePost(Url("/", closed.port()));
        EXPECT_TRUE(Pump([&] { return ctrl_->IsFailed(); }, 30000)) << "the pane marks its page failed";
        return ShownText("ERR_CONNECTION_REFUSED", 30000);
    }

    static inline QApplication* app_ = nullptr;
    TempDir dir_;
    std::filesystem::path whitelist_;
    ChildProcess server_;
    int port_ = 0;
    std::vector<std::string> log_;
    std::unique_ptr<TestAdvertCtrl> ctrl_;
};

}  // namespace

TEST_F(HtmlPaneTest, AllowedPageLoadsAndUnlistedFramesAreCancelled) {
    ctrl_->NavigatePost(Url("/ok.html"));
    ASSERT_TRUE(Pump([&] { return ctrl_->IsLoaded(); }, 30000));
    EXPECT_FALSE(ctrl_->IsFailed());
    EXPECT_TRUE(Requested("GET /ok.html"));

    // A child frame of an unlisted host ("localhost") is never fetched; its
    // listed sibling is.
    ctrl_->NavigatePost(Url("/frames.html"));
    ASSERT_TRUE(Pump([&] { return Requested("GET /child.html"); }, 30000));
    Pump(nullptr, 1000);
    EXPECT_FALSE(Requested("/blocked.html"));
}

TEST_F(HtmlPaneTest, UnlistedPageIsCancelled) {
    ctrl_->NavigatePost("http://localhost:" + std::to_string(port_) + "/ok.html");
    Pump(nullptr, 1500);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(ctrl_->IsLoaded());
}

TEST_F(HtmlPaneTest, OldSchemeLinkReloadsThePaneSigned) {
    ctrl_->NavigatePost(Url("/link.html"));
    ASSERT_TRUE(Pump([&] { return ctrl_->IsLoaded(); }, 30000));
    ctrl_->ClickElementByText("go");
    ASSERT_TRUE(Pump([&] { return Requested("GET /signed.html"); }, 30000));
    EXPECT_TRUE(Requested("GET /signed.html?a=1&uid=7&sign=abc"));
}

TEST_F(HtmlPaneTest, MissingPageAndRefusedPortSetFailed) {
    ctrl_->NavigatePost(Url("/missing.html"));
    ASSERT_TRUE(Pump([&] { return ctrl_->IsFailed(); }, 30000));
    EXPECT_TRUE(Requested("GET /missing.html"));

    TestAdvertCtrl refused(nullptr, kKey);
    refused.SetAllowedListFile(whitelist_);
    refused.EnableAllowedList(true);
    refused.show();
    LoopbackPort closed(LoopbackPort::kBoundOnly);
    refused.NavigatePost(Url("/", closed.port()));
    EXPECT_TRUE(Pump([&] { return refused.IsFailed(); }, 30000));
    EXPECT_FALSE(refused.IsLoaded());
}

// The client waits for its server in short blocking waits that hold back
// timers; the browser's wake-up events must still get through, or a page
// asked for during such a wait never starts to load.
TEST_F(HtmlPaneTest, PageAskedForDuringABlockingWaitStillLoads) {
    ctrl_->NavigatePost(Url("/ok.html"));
    platform::ui::BlockingWait([] { return false; }, 300);
    ASSERT_TRUE(Pump([&] { return ctrl_->IsLoaded(); }, 30000));
    EXPECT_TRUE(Requested("GET /ok.html"));
}

// A held pane makes no browser and fetches nothing; released, it loads the
// last page asked of it meanwhile.
TEST_F(HtmlPaneTest, AHeldPaneLoadsItsLastPageOnceReleased) {
    ctrl_->HoldWebView();
    ctrl_->NavigatePost(Url("/missing.html"));
    ctrl_->NavigatePost(Url("/ok.html"));
    Pump(nullptr, 1000);
    EXPECT_EQ(ctrl_->WebView(), nullptr);
    EXPECT_TRUE(log_.empty());
    ctrl_->ReleaseWebView();
    ASSERT_TRUE(Pump([&] { return ctrl_->IsLoaded(); }, 30000));
    EXPECT_TRUE(Requested("GET /ok.html"));
    EXPECT_FALSE(Requested("/missing.html"));
}

// With the program's translations, the boxes the browser shows for a page
// speak Chinese too: a page's alert box reads 确定, not OK. The box is kept
// as build/artefacts/qt-words/advert-page-alert.png.
TEST_F(HtmlPaneTest, APagesAlertBoxReadsInChinese) {
    platform::ui::QtTranslations translations(*app_);
    ASSERT_EQ(translations.Loaded(), 2) << "Qt's zh_CN catalogs (qt6-translations-l10n) are not installed";
    QStringList words;
    bool shot = false;
    ShownBoxWatch watch([&](QMessageBox& box) {
        for (const QAbstractButton* b : box.buttons()) words << b->text();
        shot = SaveScreenArea(box.frameGeometry(), VARNEL_BINARY_DIR "/artefacts/qt-words/advert-page-alert.png");
        box.accept();
    }, std::chrono::seconds(30));
    ctrl_->NavigatePost(Url("/alert.html"));
    EXPECT_TRUE(Pump([&] { return watch.Done(); }, 30000));
    EXPECT_TRUE(watch.Handed()) << "no alert box";
    EXPECT_EQ(words, QStringList{QString::fromUtf8(u8"确定")});
    EXPECT_TRUE(shot);
}

// The browser's own page for a site it cannot reach reads in Chinese on an
// English desktop, with the program's language installed as at start-up.
// The pane is kept as build/artefacts/qt-words/advert-page-unreachable.png.
TEST_F(HtmlPaneTest, TheBrowsersPageForAnUnreachableSiteReadsInChinese) {
    platform::ui::QtTranslations language(*app_);
    const std::string text = UnreachablePageText();
    EXPECT_NE(text.find("无法访问此网站"), std::string::npos) << platform::GbkToUtf8(text);
    EXPECT_EQ(text.find("This site can"), std::string::npos) << platform::GbkToUtf8(text);
    Pump(nullptr, 500);
    EXPECT_TRUE(
        SaveScreenArea(ctrl_->frameGeometry(), VARNEL_BINARY_DIR "/artefacts/qt-words/advert-page-unreachable.png"));
}

// Where the browser's Chinese locale pack is not installed, its own pages
// fall back to its English words; the pane works as before.
TEST_F(HtmlPaneTest, WithoutTheChineseLocalePackTheBrowsersPageReadsInEnglish) {
    const std::filesystem::path english = QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() +
                                          "/qtwebengine_locales/en-US.pak";
    if (!std::filesystem::exists(english)) GTEST_SKIP() << "no English locale pack at " << english;
    // The browser reads its packs from a folder that has only the English one.
    const std::filesystem::path packs = dir_.path() / "locales";
    std::filesystem::create_directories(packs);
    std::filesystem::copy_file(english, packs / "en-US.pak");
    setenv("QTWEBENGINE_LOCALES_PATH", packs.c_str(), 1);
    platform::ui::QtTranslations language(*app_);
    const std::string text = UnreachablePageText();
    EXPECT_NE(text.find("This site can"), std::string::npos) << platform::GbkToUtf8(text);

    // A page that loads still shows.
    ctrl_->NavigatePost(Url("/ok.html"));
    EXPECT_NE(ShownText("advert", 30000).find("advert"), std::string::npos);
}

// The panes ask sites for Chinese pages whatever the desktop's locale.
TEST_F(HtmlPaneTest, PagesAreAskedForInChinese) {
    ctrl_->NavigatePost(Url("/ok.html"));
    ASSERT_TRUE(Pump([&] { return Requested("LANGUAGE /ok.html "); }, 30000));
    EXPECT_TRUE(Requested("LANGUAGE /ok.html zh-CN")) << ::testing::PrintToString(log_);
}
