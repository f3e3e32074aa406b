// libFuzzer target for the framework's notification handler with the
// product's real window: the application, its main frame with the table,
// results, player and chat panes and the seat plates, on Qt's offscreen
// platform. The input is a sequence of steps, in any order:
//   - the window's own start-up, one stage a step: the frame made, its
//     panes set up, the game entered; every other step may come before any
//     of them;
//   - framework notifications (seats filled and emptied, onlookers, chat
//     and system lines, calls, scores, the table-ending notices, random
//     seats) and the mahjong ones that reach the panes (a player started, a
//     new hand, a hand result, look-on asks and answers, adverts, players
//     quitting, leave requests), each body from its record's layout with
//     fields the input picks;
//   - the lobby's messages (the table record, an onlooker, a leave order,
//     a player's details), enciphered as the lobby sends them;
//   - the event loop run for a while, the frame's timers, and a person
//     answering the newest message box.
// The enter-game request of a table record is taken as accepted (there is
// no server); a modal box is answered as soon as it opens.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/GameMessages.h"
#include "client/GameMsgDlg.h"
#include "client/UrlOpener.h"
#include "client/core/GameCodes.h"
#include "client/core/LobbyRecords.h"
#include "mahjong/tarq/ui/MainFrame.h"
#include "mahjong/tarq/ui/TarqApp.h"
#include "net/ZokCrypt.h"
#include "platform/ui/Messages.h"
#include "tests/fuzz/FuzzKey.h"
#include "tests/fuzz/FuzzSteps.h"
#include "tests/fuzz/MJBodyTemplates.h"
#include "tests/fuzz/NoSound.h"

namespace {

using namespace fuzzsteps;

// The frame, with the server's acceptance of the first enter-game request
// (the table is entered once; a later request goes unanswered).
class Frame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    bool entered = false;

protected:
    std::int64_t OnMessage(platform::ui::Message& m) override {
        if (m.message == WM_ENTERGAME) {
            if (!entered) platform::ui::SendMessage(GetWindow(), WM_GAMEENTERED);
            return 0;
        }
        if (m.message == WM_GAMEENTERED) entered = true;
        return CMainFrame::OnMessage(m);
    }
};

// The framework's codes and the mahjong ones that reach the panes.
constexpr std::uint32_t kCodes[] = {
    GN_SEAT_UPDATE,
    GN_SEAT_UPDATE,
    GN_LOOK_ON_ENDED,
    GN_SCORE_UPDATE,
    201210,
    211200,
    GN_PLAYER_CALLED,
    GN_LOBBY_POST,
    GN_LOOKER_LEFT,
    GN_SILVER_SHORT,
    GN_SCORE_SHORT,
    GN_SCORE_OVER_LIMIT,
    GN_TOTAL_ROUNDS_OVER_LIMIT,
    GN_TABLE_ROUNDS_OVER_LIMIT,
    GN_OUT_OF_HOURS,
    GN_SERVER_TEXT,
    GN_GAME_OVER_LINK,
    GN_RANDOM_SEAT,
    211000,
    MJN_PLAYER_STARTED,
    MJN_NEW_HAND,
    MJN_HAND_RESULT,
    MJN_WAIT_TABLE,
    MJN_ADVERT_TEXT,
    MJN_LOOKON_ASKED,
    MJN_LOOKON_ANSWER,
    MJN_EXIT_REQUEST,
    MJN_EXIT_ANSWER,
    MJN_DISCARD,
};

// Texts of the bodies: lines as players write them, markup, a link, GBK
// cut in the middle of a character.
const char* const kTexts[] = {
    "你好", "<c=255>红<>字", "本局结束|http://www.varnel.example/score", "a|b|c", "\xc4", "东家", "<z=3>", ""};

void PutText(StepReader& in, std::vector<std::uint8_t>& body, std::size_t at, std::size_t width) {
    const std::uint8_t how = in.Byte();
    std::string text = how < 200 ? kTexts[how % std::size(kTexts)] : [&] {
        const auto raw = in.Bytes(in.Byte() % (width + 8));
        return std::string(raw.begin(), raw.end());
    }();
    if (body.size() < at + width) body.resize(at + width);
    for (std::size_t i = 0; i < width; ++i) body[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

// A seat's entry as the server sends it (136 bytes): user, table, chair,
// avatar, name.
void PutEntry(StepReader& in, std::vector<std::uint8_t>& body, std::size_t at) {
    if (body.size() < at + PLAYERENTRY::kSize) body.resize(at + PLAYERENTRY::kSize);
    PutInt(body, at, PickField(in, Field::User, {}));
    PutInt(body, at + 12, Pick(in, 5, 2));
    PutInt(body, at + 16, PickField(in, Field::Chair, {}));
    PutInt(body, at + 24, Pick(in, 10, 4));
    PutInt(body, at + 84, Pick(in, 0, 1000));
    PutInt(body, at + 88, Pick(in, 0, 4));
    PutInt(body, at + 92, Pick(in, 0, 1000));
    PutText(in, body, at + 36, 32);
}

std::vector<std::uint8_t> MakeFrameworkBody(StepReader& in, std::uint32_t code) {
    std::vector<std::uint8_t> body;
    switch (code) {
        case GN_SEAT_UPDATE: PutEntry(in, body, 0); break;
        case GN_LOOK_ON_ENDED:
            body = MakeBody(in, 32, std::array{FieldAt{0, Field::User}, FieldAt{4, Field::Chair}}, {});
            PutInt(body, 28, Pick(in, 5, 2));
            break;
        case GN_SCORE_UPDATE: {
            const int n = Pick(in, 0, 6);
            body.assign(4 + 52 * static_cast<std::size_t>(n > 0 && n <= 5 ? n : 1), 0);
            PutInt(body, 0, n);
            for (std::size_t at = 4; at + 52 <= body.size(); at += 52) {
                PutInt(body, at + 16, PickField(in, Field::User, {}));
                for (std::size_t f : {24, 28}) PutInt(body, at + f, in.Byte() < 240 ? Pick(in, -500, 1000) : in.Int());
                PutInt(body, at + 32, Pick(in, 0, 4));
                PutText(in, body, at + 36, 16);
            }
            break;
        }
        case 201210:
            body = MakeBody(in, 48, std::array{FieldAt{0, Field::User}}, {});
            PutText(in, body, 48, 64);
            break;
        case 211200:
            body = MakeBody(in, 36, std::array{FieldAt{0, Field::User}}, {});
            PutInt(body, 8, in.Byte() & 1 ? 2 : 8);
            PutText(in, body, 36, 128);
            break;
        case GN_PLAYER_CALLED:
            body = MakeBody(in, 20, std::array{FieldAt{0, Field::User}, FieldAt{16, Field::User}}, {});
            break;
        case GN_LOBBY_POST:
        case GN_LOOKER_LEFT:
        case GN_SILVER_SHORT:
        case GN_SCORE_SHORT:
        case GN_SCORE_OVER_LIMIT: body = MakeBody(in, 4, std::array{FieldAt{0, Field::User}}, {}); break;
        case GN_TOTAL_ROUNDS_OVER_LIMIT:
            body = MakeBody(in, 16, std::array{FieldAt{0, Field::User}, FieldAt{12, Field::Small}}, {});
            break;
        case GN_TABLE_ROUNDS_OVER_LIMIT: body = MakeBody(in, 12, std::array{FieldAt{8, Field::Small}}, {}); break;
        case GN_OUT_OF_HOURS: {
            body = MakeBody(in, 92, std::array{FieldAt{8, Field::Small}}, {});
            for (std::size_t i = 0; i < 8; ++i) {
                PutInt(body, 28 + 4 * i, Pick(in, 0, 2400));
                PutInt(body, 60 + 4 * i, Pick(in, 0, 2400));
            }
            break;
        }
        case GN_SERVER_TEXT:
            body = MakeBody(in, 8, {}, {});
            PutText(in, body, 8, 128);
            break;
        case GN_GAME_OVER_LINK:
            body = MakeBody(in, 32, {}, {});
            PutText(in, body, 32, 128);
            break;
        case GN_RANDOM_SEAT: {
            // The table's players, then the new hand's table record.
            const int n = Pick(in, 0, 5);
            body = MakeBody(in, 64, std::array{FieldAt{4, Field::Small}}, {});
            PutInt(body, 4, 5);
            PutInt(body, 8, n);
            for (int i = 0; i < n && i < 4; ++i) {
                PutInt(body, 12 + 4 * static_cast<std::size_t>(i), PickField(in, Field::User, {}));
                PutEntry(in, body, 64 + PLAYERENTRY::kSize * static_cast<std::size_t>(i));
            }
            if (in.Byte() & 1) {
                const auto record = MakeTableRecord(in, {});
                body.insert(body.end(), record.begin(), record.end());
            }
            break;
        }
        case MJN_EXIT_REQUEST:
            body = MakeBody(in, 16, std::array{FieldAt{0, Field::User}}, {});
            PutText(in, body, 16, 64);
            break;
        case MJN_EXIT_ANSWER: {
            static constexpr FieldAt kFields[] = {{0, Field::User}, {16, Field::User}, {20, Field::Small}};
            body = MakeBody(in, 24, kFields, {});
            break;
        }
        default: body = MakeTableBody(in, code, {}); break;
    }
    return body;
}

// A player's record as the lobby holds it (320 bytes).
void PutPlayer(StepReader& in, std::vector<std::uint8_t>& out, int chair) {
    std::vector<std::uint8_t> p(PLAYERINFO::kSize, 0);
    PutInt(p, 0, chair == kOwnChair ? 1001 : PickField(in, Field::User, {}));
    PutText(in, p, 20, 32);
    PutInt(p, 72, Pick(in, 10, 4));
    PutInt(p, 80, Pick(in, 0, 1000));
    PutInt(p, 140, 5);
    PutInt(p, 144, chair);
    PutInt(p, 148, chair > 3);
    out.insert(out.end(), p.begin(), p.end());
}

// The lobby's payload of code 1 (site, table, n players and m onlookers),
// 4 (an onlooker), 6 (a leave order) or 7 (a player's details).
std::vector<std::uint8_t> MakeLobbyPayload(StepReader& in, std::uint32_t code) {
    std::vector<std::uint8_t> out;
    switch (code) {
        case 1: {
            const int n = Pick(in, 0, 5), m = Pick(in, 0, 3);
            out.assign(HALLSITEINFO::kSize + HALLTABLEINFO::kSize, 0);
            PutInt(out, HALLSITEINFO::kSize, 5);
            PutInt(out, HALLSITEINFO::kSize + 8, n);
            PutInt(out, HALLSITEINFO::kSize + 12, m);
            for (int i = 0; i < n && i < 8; ++i) PutPlayer(in, out, i);
            for (int i = 0; i < m && i < 8; ++i) PutPlayer(in, out, 4 + i);
            break;
        }
        case 4:
        case 7: PutPlayer(in, out, code == 4 ? 4 : in.Byte() % 4); break;
        case 6:
            out = MakeBody(in, 16, std::array{FieldAt{4, Field::User}, FieldAt{12, Field::Chair}}, {});
            PutInt(out, 0, 4242);
            PutInt(out, 8, 5);
            break;
    }
    const std::uint8_t changes = in.Byte();
    for (int i = 0; i < (changes & 3) && !out.empty(); ++i)
        PutInt(out, (in.Word() % out.size()) & ~std::size_t{3}, in.Int());
    if ((changes & 0xF0) == 0xF0) out.resize(in.Word() % (out.size() + 16));
    return out;
}

CopyDataPayload Encipher(std::uint32_t code, std::span<const std::uint8_t> plain) {
    CZokCrypt crypt;
    std::size_t length = 0;
    CopyDataPayload cd;
    cd.dwData = code;
    crypt.Transform(kFuzzKey, 128, plain.data(), plain.size(), nullptr, length, ZOK_CIPHER_AES | ZOK_FLAG_ENCODE);
    cd.data.assign(length, 0);
    crypt.Transform(kFuzzKey, 128, plain.data(), plain.size(), cd.data.data(), length,
                    ZOK_CIPHER_AES | ZOK_FLAG_ENCODE);
    return cd;
}

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class Window {
public:
    explicit Window(std::uint8_t how) {
        const bool lookOn = how % 8 == 7;
        (void)app.ParseCommandLine(lookOn ? "7|127.0.0.1|3|4242|0|3003|5|2|1" : "7|127.0.0.1|3|4242|0|1001|5|2|0");
        std::array<std::uint8_t, 16> key;
        std::copy(std::begin(kFuzzKey), std::end(kFuzzKey), key.begin());
        app.SetLobbyKey(key);
        // Seats the lobby's table record brought, or only the own one.
        for (int chair = 0; chair < 4; ++chair) {
            if (chair != kOwnChair && how & 8) continue;
            PLAYERINFO& p = app.Seat(chair);
            p.SetInt(0, chair == kOwnChair ? 1001 : 2000 + chair);
            p.SetText(20, 32, kTexts[5]);
            p.SetInt(72, 10 + chair);
            p.SetInt(140, 5);
            p.SetInt(144, chair);
        }
        app.LoadSeatAvatars();
    }
    ~Window() {
        if (frame) frame->close();
        app.GetNotifyHandler()->SetFrame(nullptr);
        app.GetTarqNotify().SetPanes(nullptr);
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Step(StepReader& in) {
        switch (in.Byte() % 12) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: {
                const std::uint32_t code = kCodes[in.Byte() % std::size(kCodes)];
                const std::vector<std::uint8_t> body = MakeFrameworkBody(in, code);
                app.GetNotifyHandler()->OnNotify(code, body);
                break;
            }
            case 5: {
                static constexpr std::uint32_t kLobbyCodes[] = {1, 1, 4, 6, 7};
                const std::uint32_t code = kLobbyCodes[in.Byte() % std::size(kLobbyCodes)];
                const std::vector<std::uint8_t> plain = MakeLobbyPayload(in, code);
                if (frame) (void)frame->OnCopyData(Encipher(code, plain));
                break;
            }
            case 6: NextStage(); break;
            case 7:
            case 8: Pump(1 + in.Byte() % 4); break;
            case 9:
                if (frame) platform::ui::SendMessage(frame->GetWindow(), platform::ui::WM_TIMER, 1 + in.Byte() % 5);
                break;
            case 10: AnswerNewestBox(in.Byte() & 1); break;
            case 11:
                // The game's playing flag, as a hand's start and end set it.
                app.GetTarqGame().m_bPlaying = in.Byte() & 1;
                break;
        }
    }

private:
    void NextStage() {
        switch (m_stage++) {
            case 0:
                frame = std::make_unique<Frame>(&app);
                if (!frame->OnCreate()) std::abort();
                app.SetMainWindow(frame->GetWindow());
                app.SetMainWidget(frame.get());
                app.GetNotifyHandler()->SetFrame(frame.get());
                frame->resize(1200, 800);
                frame->show();
                break;
            case 1: frame->InitialUpdatePanes(); break;
            case 2:
                if (!frame->entered) platform::ui::SendMessage(frame->GetWindow(), WM_GAMEENTERED);
                break;
            default: break;
        }
    }
    // The newest open message box, answered with its first or second button.
    void AnswerNewestBox(bool second) {
        CGameMsgDlg* newest = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<CGameMsgDlg*>(w); box && box->isVisible()) newest = box;
        if (!newest) return;
        const auto buttons = newest->findChildren<QPushButton*>();
        if (buttons.size() > (second ? 1 : 0) && buttons[second ? 1 : 0]->isVisible()) buttons[second ? 1 : 0]->click();
        Pump(1);
    }

    CTarqApp app;
    std::unique_ptr<Frame> frame;
    int m_stage = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::getenv("VARNEL_PROGRAM_DIR")) {
        std::fprintf(stderr, "VARNEL_PROGRAM_DIR must name a program folder with the generated pictures\n");
        std::abort();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform folder, where the portraits are looked up, is the
    // program folder's (its Share/Image/portrait holds them).
    const std::filesystem::path state = std::getenv("VARNEL_STATE_DIR") ? std::getenv("VARNEL_STATE_DIR") : "/tmp";
    const std::filesystem::path system = state / "system";
    std::filesystem::create_directories(system);
    const std::string program = std::getenv("VARNEL_PROGRAM_DIR");
    if (FILE* f = std::fopen((system / "qsfm.ini").c_str(), "w")) {
        std::fprintf(f, "[SYSTEM]\r\nExePath=%s/lobby\r\n", program.c_str());
        std::fclose(f);
    }
    setenv("VARNEL_SYSTEM_DIR", system.c_str(), 1);
    // No session bus: D-Bus would fork a helper of its own from a process
    // that already runs threads.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (state / "no-session-bus").string()).c_str(), 1);
    SetUrlLauncher([](const std::string&) {});
    static int argc = 1;
    static char name[] = "fuzz_paneseq";
    static char* argv[] = {name, nullptr};
    static QApplication* qt = new QApplication(argc, argv);
    // A modal box is answered as soon as it runs its own loop.
    static QTimer* answer = new QTimer;
    QObject::connect(answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* dialog = dynamic_cast<QDialog*>(modal)) dialog->reject();
    });
    answer->start(0);
    (void)qt;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StepReader in(data, size);
    {
        Window window(in.Byte());
        for (int steps = 0; steps < 200 && !in.AtEnd(); ++steps) window.Step(in);
    }
    // Boxes the sequence left open go with it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CGameMsgDlg*>(w)) w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
