/*
 * Pins down the exact results of the engine's helpers for hashing, logging, file loading, GBK
 * text, paths, array growth and pooled memory. The log tests share a fixture that points the state
 * folder at a temporary directory and freezes the clock, so the log's name and time stamps are
 * known in advance and its bytes can be compared whole. The remaining tests need no fixture, and
 * the error box test replaces the platform's message box with a handler that records what would be
 * shown. The clock and that handler are process-wide, so each is reset after use.
 */
#include "engine/EngineUtil.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/support/TempDir.h"

namespace {

TEST(StringHash, KnownValuesAndByteRules) {
    struct Case {
        const char* text;
        std::uint32_t bkdr, js, rs;
    };
    // BKDRHash multiplies by 31 for each byte: "abc" gives 97*961 + 98*31 + 99 = 96354. Empty text
    // returns the start value, which is nonzero for JSHash alone.
    const Case cases[] = {
        {"abc", 96354u, 446371745u, 822160044u},
        {"", 0u, 1315423911u, 0u},
        {"托管.imge", 3594907082u, 2099215842u, 1624201020u},  // GBK bytes CD D0 B9 DC
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BKDRHash(c.text), c.bkdr) << c.text;
        EXPECT_EQ(JSHash(c.text), c.js) << c.text;
        EXPECT_EQ(RSHash(c.text), c.rs) << c.text;
    }
    EXPECT_EQ(RES_IMGE, 1397249876u);
    EXPECT_EQ(RES_SCRIPT, RSHash(".script"));
    EXPECT_EQ(RES_PPS, RSHash(".pps"));
    static_assert(RES_IMGE != RES_SOUND && RES_QUAD != RES_UNKOWN);
}

class EngineLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.SetNow({2024, 3, 7, 9, 5, 1, 0});
        platform::SetClock(&clock_);
    }
    // The platform holds a pointer to clock_, so it is cleared before the fixture and its clock
    // are destroyed.
    void TearDown() override { platform::SetClock(nullptr); }
    std::string LogText() const { return ReadFileText(dir_ / "Game20240307.log"); }

    // Declared before state_, whose initializer reads its path; members are built in declaration
    // order.
    TempDir dir_;
    ScopedEnv state_{"VARNEL_STATE_DIR", dir_.path().string()};
    platform::ManualClock clock_;
};

TEST_F(EngineLogTest, WritesTheLineByteForByte) {
    WriteGameLog("%s", "文件a.png 打开失败!");
    WriteGameLog("n=%d", 42);
    EXPECT_EQ(LogText(),
              "2024/03/07     09:05:01      文件a.png 打开失败!\r\n"
              "2024/03/07     09:05:01      n=42\r\n");
}

TEST_F(EngineLogTest, CutsAnOverlongTextOnACharacterBoundary) {
    // 1022 ASCII bytes and then a two-byte character that would end past 1023.
    std::string text(1022, 'x');
    text += "托";
    WriteGameLog("%s", text.c_str());
    std::string log = LogText();
    const std::size_t stamp = std::strlen("2024/03/07     09:05:01      ");
    // The text would need 1024 bytes, so the two-byte character is dropped whole: 1022 bytes
    // remain, plus the CR LF.
    ASSERT_EQ(log.size(), stamp + 1022 + 2);
    EXPECT_EQ(log.substr(stamp, 1022), std::string(1022, 'x'));
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(EngineLogTest, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread repeats its own letter, 'a' to 'h', so a foreign letter inside a line
            // reveals interleaved writes.
            std::string payload(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) WriteGameLog("%d:%s", t, payload.c_str());
        });
    for (auto& th : threads) th.join();
    std::istringstream in(LogText());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.back(), '\r');
        // The stamp is 29 bytes long and has colons of its own. The thread digit sits at index 29,
        // so a search from 30 finds the colon behind it.
        std::size_t colon = line.find(':', 30);
        ASSERT_NE(colon, std::string::npos);
        char c = line[colon + 1];
        EXPECT_EQ(line.substr(colon + 1, 300), std::string(300, c)) << "line " << count << " is mixed";
        // One more byte than the payload's end, for the '\r' that getline leaves in place.
        EXPECT_EQ(line.size(), colon + 1 + 300 + 1);
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(EngineLogTest, LoadWholeFileReadsInsideTheFoldersOnly) {
    ScopedEnv program("VARNEL_PROGRAM_DIR", dir_.path().string());
    // The length is given because the content holds a NUL, which would otherwise end the string
    // after "ab".
    dir_.Write("Pic/Data.bin", std::string("ab\0c", 4));
    std::size_t count = 99;
    // Stored as "Pic/Data.bin": the lookup must ignore case and accept backslashes as separators.
    auto data = LoadWholeFile("pic\\DATA.bin", count);
    ASSERT_TRUE(data);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(data.get(), 5), std::string("ab\0c\0", 5)) << "with a terminating NUL";

    count = 7;
    EXPECT_FALSE(LoadWholeFile("pic\\none.bin", count));
    EXPECT_FALSE(LoadWholeFile("..\\..\\etc\\passwd", count));
    EXPECT_FALSE(LoadWholeFile("", count));
    EXPECT_EQ(count, 7u) << "a failure leaves the count alone";
    std::string log = LogText();
    EXPECT_NE(log.find("文件pic\\none.bin 打开失败!\r\n"), std::string::npos) << log;
    // Three loads failed, but just the missing file and the path leading out of the folders leave
    // a line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << "an empty path logs nothing";
}

TEST(EngineUtil, StrLowerGBKSkipsSecondBytes) {
    // 0xB0 0x41 is one double-byte character whose second byte is 'A'.
    char text[] = "AbC\xB0\x41Z";
    // Lowering the 0x41 byte to 0x61 would turn the double-byte character into a different one.
    StrLowerGBK(text);
    EXPECT_STREQ(text, "abc\xB0\x41z");
    std::string s = "Tile\xB0\x41.PNG";
    StrLowerGBK(s);
    EXPECT_EQ(s, "tile\xB0\x41.png");
    char cut[] = "A\xB0";  // a lead byte at the very end
    StrLowerGBK(cut);
    EXPECT_STREQ(cut, "a\xB0");
}

TEST(EngineUtil, SplitsCommaLists) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // An empty piece counts at the front or in the middle, but a trailing comma adds none: "1,2,"
    // gives two pieces.
    const Case cases[] = {
        {"1,2,3", {"1", "2", "3"}}, {"1,,3", {"1", "", "3"}}, {"1,2,", {"1", "2"}}, {",1", {"", "1"}}, {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list;
        EXPECT_EQ(SplitByComma(c.text, list), c.pieces.size()) << c.text;
        EXPECT_EQ(list, c.pieces) << c.text;
    }
    std::vector<std::string> list{"kept"};
    // The return value is the size of the whole list, one kept entry plus two new ones, not the
    // number of pieces added.
    EXPECT_EQ(SplitByComma("a,b", list), 3u) << "the list is not cleared first";
}

TEST(EngineUtil, PathPieces) {
    EXPECT_EQ(GetFileExt("C:\\Game\\Pic\\Tile.PNG"), ".png");
    EXPECT_EQ(GetFileExt("pic/readme"), "");
    EXPECT_EQ(GetFileExt("pic.d\\readme"), "") << "a dot in the folder is no extension";
    EXPECT_EQ(GetPathTitle("C:\\Game\\Pic\\Tile.PNG"), "Tile");
    EXPECT_EQ(GetPathTitle("a/b/c.tar.gz"), "c.tar");
    EXPECT_EQ(StripQuotes("\"宋体\""), "宋体");
    EXPECT_EQ(StripQuotes("宋体"), "宋体");
    EXPECT_EQ(StripQuotes("a\"b"), "a\"b");
    EXPECT_EQ(StrToInt("  42x"), 42);
    // A number too large for an int is clamped rather than wrapped.
    EXPECT_EQ(StrToInt("99999999999"), INT_MAX);
}

TEST(EngineUtil, ReallocArrayGrowsZeroFilled) {
    std::size_t capacity = 10;
    // Comes from calloc because the array is resized and finally released with std::free.
    auto* old = static_cast<std::int32_t*>(std::calloc(10, 4));
    for (int i = 0; i < 10; ++i) old[i] = i + 1;
    // The capacity is passed by reference and updated: an increment of 0 takes it from 10 to 20,
    // and 5 later takes it from 20 to 25.
    auto* grown = static_cast<std::int32_t*>(ReallocArray(old, 4, capacity, 0));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(capacity, 20u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(grown[i], i + 1);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(grown[i], 0);
    grown = static_cast<std::int32_t*>(ReallocArray(grown, 4, capacity, 5));
    EXPECT_EQ(capacity, 25u);
    std::size_t huge = SIZE_MAX / 2;
    // SIZE_MAX / 2 elements of 4 bytes already exceed size_t. The failed call leaves the old array
    // with the caller, who still frees it below.
    EXPECT_EQ(ReallocArray(grown, 4, huge, 0), nullptr) << "an overflowing size fails";
    std::free(grown);
}

TEST(EngineUtil, MemPoolChainsZeroedBlocks) {
    CMemPool pool(20, 4);
    // Room for four cells of 20 bytes, each with its own header.
    EXPECT_EQ(pool.GetDefaultBlockSize(), (20 + sizeof(CMemPool::CellHeader)) * 4);
    CMemPool::BlockHeader* first = pool.GetFirstBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size, pool.GetDefaultBlockSize());
    EXPECT_EQ(static_cast<void*>(first->firstFree), static_cast<void*>(first + 1));
    // A new block starts as one free cell right behind the block header, spanning the block's size
    // less one cell header.
    EXPECT_EQ(first->firstFree->size, first->size - sizeof(CMemPool::CellHeader));
    EXPECT_EQ(first->firstFree->nextFree, nullptr);
    CMemPool::BlockHeader* extra = pool.NewBlock(100);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(first->next, extra) << "the pool owns every block it made";
    EXPECT_EQ(pool.NewBlock(2), nullptr) << "too small for a cell";
    pool.FreeAll();
    EXPECT_EQ(pool.GetFirstBlock(), nullptr);
}

TEST(EngineUtil, ErrorBoxNamesWhatFailed) {
    std::string shown, caption;
    platform::SetMessageBoxHandler(
        [&](std::string_view text, std::string_view cap, platform::MessageBoxType, platform::MessageBoxIcon icon) {
            shown = text;
            caption = cap;
            EXPECT_EQ(icon, platform::MessageBoxIcon::Error);
            return platform::MessageBoxResult::Ok;
        });
    // The box takes its reason from errno, so nothing that might change it may come between this
    // line and the call.
    errno = ENOENT;
    ShowLastErrorBox("字体创建");
    // The handler captures this test's local strings by reference and must not outlive them.
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(shown, "字体创建 由于以下错误而失败: No such file or directory");
    EXPECT_EQ(caption, "错误");
}

}  // namespace
