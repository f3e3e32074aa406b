// The resource manager: key orders, replacement, collisions, lookup by
// name against real mixed-case files, loading by kind, global palettes,
// memory blocks, ids, and the fatal path (a message box, then exit code 1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "engine/EngineUtil.h"
#include "engine/ResourceManager.h"
#include "platform/MessageBox.h"
#include "tests/engine/pictures/TestFiles.h"

namespace {

using enginetest::TempDir;

// Both encoders run once per suite into a shared directory, while each test gets a fresh manager
// whose environment points there. AddResource is given paths relative to that directory, and calls
// that need a full path get it from Abs.
class ResourceManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_made = enginetest::RunPython("tests/engine/pictures/make_pictures.py", "'" + s_dir->path().string() + "'") &&
                 enginetest::RunPython("tests/engine/pictures/make_pps.py", "'" + s_dir->path().string() + "'");
        // Mixed case on disk, as the game's files come.
        std::filesystem::create_directories(s_dir->path() / "Pic");
        std::filesystem::copy_file(s_dir->path() / "c3D.pps", s_dir->path() / "Pic" / "TILE.PPS");
        enginetest::WriteBytes(s_dir->path() / "raw.txt", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'});
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_made);
        setenv("VARNEL_PROGRAM_DIR", s_dir->path().c_str(), 1);
        setenv("VARNEL_STATE_DIR", s_dir->path().c_str(), 1);
        rm = std::make_unique<ResourceManager>();
    }
    // The manager goes first, while the environment it was made under still holds. The state
    // directory is then pointed back at the common log directory and not unset, because the
    // suite's own directory is deleted at the end.
    void TearDown() override {
        rm.reset();
        unsetenv("VARNEL_PROGRAM_DIR");
        setenv("VARNEL_STATE_DIR", enginetest::LogDir().c_str(), 1);
    }
    std::string Abs(const std::string& name) const { return (s_dir->path() / name).string(); }

    static TempDir* s_dir;
    static bool s_made;
    std::unique_ptr<ResourceManager> rm;
};
TempDir* ResourceManagerTest::s_dir = nullptr;
bool ResourceManagerTest::s_made = false;

// With no name given, the entry is named after the file part of the path, in the case the caller
// wrote, with the type's extension in place of the file's own. Lookup is case-sensitive and
// answers 0 when nothing matches; only the search on disk ignores case.
TEST_F(ResourceManagerTest, NameKeepsItsCaseWhileTheRelativePathIsFoundOnDisk) {
    std::uint32_t key = rm->AddResource("Pic\\Tile.pps", nullptr, ".imge", false, true);
    EXPECT_EQ(key, RSHash("Tile.imge"));
    EXPECT_EQ(rm->FindKeyByName("Tile.imge"), key);
    EXPECT_EQ(rm->FindKeyByName("tile.imge"), 0u);
    EXPECT_EQ(rm->FindPictureKey("Tile"), key);
    RESPICTURE* pic = rm->GetPictureByName("Tile");
    ASSERT_NE(pic, nullptr) << "pic\\tile.pps resolves to Pic/TILE.PPS";
    EXPECT_EQ(pic->nResId, key);
    EXPECT_EQ(pic->nWidth, 70);
}

// Holders keep plain RESPICTURE pointers, so a record must outlive a change of its content. The
// name alone decides the key, so a second file under "East" lands in the same entry; it is not
// preloaded, and held stays empty until GetPicture loads it.
TEST_F(ResourceManagerTest, ReplacementKeepsTheKeyAndThePictureRecord) {
    std::uint32_t first = rm->AddResource("png_rgba.png", "East", ".imge", true, true);
    RESPICTURE* held = rm->GetPicture(first);  // as an entity would hold it
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->nFlags & PIC_ALPHA);
    std::uint32_t second = rm->AddResource("bmp_8.bmp", "East", ".imge", false, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(rm->GetEntryCount(), 1u);
    EXPECT_EQ(held->pPixels, nullptr) << "the old picture is emptied, not freed under its holder";
    RESPICTURE* now = rm->GetPicture(second);
    EXPECT_EQ(now, held) << "the new picture fills the same record";
    EXPECT_TRUE(IsIndexed(*now));
    rm->RemoveEntry(second);
    EXPECT_FALSE(rm->HasKey(second));
    // Reading through held after the removal is valid only because the record is emptied and not
    // deleted with its entry.
    EXPECT_EQ(held->nWidth, 0);
}

// A name is tried under RSHash first and, if another name holds that key, under JSHash. Lookup has
// to follow the same order and tell an entry of its own from a stranger's, or b would find a's
// picture.
TEST_F(ResourceManagerTest, CollidingNamesTakeTheNextKeyOrder) {
    // A birthday search for two names with the same RSHash.
    std::unordered_map<std::uint32_t, std::string> seen;
    std::string a, b;
    // With 400000 names and 32-bit keys, about 400000² / 2 / 2³² = 18 colliding pairs are to be
    // expected if the hash spreads evenly. The names are fixed, so each run finds the same pair.
    for (int i = 0; i < 400000 && a.empty(); ++i) {
        std::string n = "t" + std::to_string(i) + ".imge";
        // emplace leaves an existing entry alone, so on a collision the iterator still gives the
        // earlier name.
        auto [it, fresh] = seen.emplace(RSHash(n), n);
        if (!fresh) {
            a = it->second;
            b = n;
        }
    }
    ASSERT_FALSE(a.empty());
    std::uint32_t ka = rm->AddResourceByName(a, Abs("png_rgb.png"), 0, RES_IMGE, RSHash(".png"), 0, 0);
    std::uint32_t kb = rm->AddResourceByName(b, Abs("bmp_24.bmp"), 0, RES_IMGE, RSHash(".bmp"), 0, 0);
    EXPECT_EQ(ka, RSHash(a));
    EXPECT_EQ(kb, JSHash(b));
    EXPECT_EQ(rm->FindKeyByName(a), ka);
    EXPECT_EQ(rm->FindKeyByName(b), kb);
    // Registering the second name again replaces it, found in its own order.
    std::uint32_t again = rm->AddResourceByName(b, Abs("bmp_8.bmp"), 0, RES_IMGE, RSHash(".bmp"), 0, 0);
    EXPECT_EQ(again, kb);
    EXPECT_EQ(rm->GetEntryCount(), 2u);
    EXPECT_EQ(rm->GetEntryByName(b)->path, Abs("bmp_8.bmp"));
}

TEST_F(ResourceManagerTest, GlobalPalettesAndRawResources) {
    // Palettes must be registered before the pictures that name them are loaded, because the
    // lookup happens during loading.
    rm->AddResource("big.quad", nullptr, ".quad", true, true);
    rm->AddResource("short.quad", nullptr, ".quad", true, true);
    EXPECT_EQ(rm->GetPaletteCount(), 2u);
    const RESPALETTE* table = rm->FindPalette("table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->nCount, 256u);

    std::uint32_t g = rm->AddResource("global.pps", nullptr, ".imge", true, true);
    RESPICTURE* pic = rm->GetPicture(g);
    ASSERT_NE(pic, nullptr);
    // The picture points into the table and does not own these colours. PIC_GLOBALPAL marks that,
    // and the pointer is good only as long as the table is.
    EXPECT_EQ(pic->pPalette, table->GetEntries()) << "shared with the table";
    EXPECT_TRUE(pic->nFlags & PIC_GLOBALPAL);

    // A palette shorter than the picture needs, and a picture with its own.
    for (const char* name : {"needs100.pps", "c3C.pps"}) {
        std::uint32_t size = 0;
        auto bytes = rm->ReadData(Abs(name), 0, 0, size);
        ASSERT_NE(bytes, nullptr);
        RESPICTURE p;
        int ok = rm->LoadPpsPicture(std::move(bytes), size, p);
        // A global palette with too few colours makes the load fail with 0, while a picture that
        // carries its own palette does not depend on the table.
        EXPECT_EQ(ok, std::string(name) == "c3C.pps" ? 1 : 0) << name;
        FreePicture(p);
    }
    // This empties the tables, so table and pic must not be used from here on. The manager itself
    // stays usable and takes new entries below.
    rm->Release();
    EXPECT_EQ(rm->GetPaletteCount(), 0u);
    {
        // With the palette table emptied, the picture's palette is absent.
        std::uint32_t size = 0;
        auto bytes = rm->ReadData(Abs("global.pps"), 0, 0, size);
        ASSERT_NE(bytes, nullptr);
        RESPICTURE p;
        EXPECT_EQ(rm->LoadPpsPicture(std::move(bytes), size, p), 0);
        EXPECT_EQ(p.pPixels, nullptr);
        EXPECT_EQ(p.pPalette, nullptr);
    }

    // An unreadable raw resource is an empty entry, not a fatal error.
    std::uint32_t raw = rm->AddResource("missing.txt", nullptr, ".text", false, true);
    RESENTRY* e = rm->GetEntry(raw);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Object(), nullptr);
    std::uint32_t txt = rm->AddResource("RAW.TXT", nullptr, ".text", false, true);
    ASSERT_NE(rm->GetLoadedObject(txt), nullptr);
    // The size is filled in by loading, so it is checked after GetLoadedObject.
    EXPECT_EQ(rm->GetEntry(txt)->nSize, 10u) << "a size of 0 becomes the file's length";
    std::uint32_t part = rm->AddResourceByName("part", Abs("raw.txt"), 0, RES_UNKOWN, 0, 3, 4);
    auto* bytes = static_cast<const char*>(rm->GetLoadedObject(part));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes), std::string("defg")) << "four bytes from offset 3, NUL after";
    // The offset 8 lies inside the ten-byte file, but 8 + 4 = 12 goes beyond its end. The result
    // is nothing at all, not the two bytes that are there.
    std::uint32_t past = rm->AddResourceByName("past", Abs("raw.txt"), 0, RES_UNKOWN, 0, 8, 4);
    EXPECT_EQ(rm->GetLoadedObject(past), nullptr) << "an offset past the file reads nothing";
}

// Blocks are counted by size and known by address, so freeing one returns its size and an unknown
// address returns 0. The block b is left on purpose for the last Release to free.
TEST_F(ResourceManagerTest, MemoryBlocksAndIds) {
    void* a = rm->NewMemRes(100);
    void* b = rm->NewMemRes(28);
    EXPECT_EQ(rm->GetMemResTotal(), 128u);
    EXPECT_EQ(rm->FreeMemRes(a), 100u);
    int foreign = 0;
    EXPECT_EQ(rm->FreeMemRes(&foreign), 0u) << "not ours: left alone";
    EXPECT_EQ(rm->GetMemResTotal(), 28u);
    (void)b;

    EXPECT_EQ(rm->NewId(), 19840323);
    EXPECT_EQ(rm->NewId(), 19840324);
    // Two ids were taken above, so these eight fill the first ten places and the next call has to
    // grow the array.
    for (int i = 0; i < 8; ++i) rm->NewId();
    EXPECT_EQ(rm->GetIdCapacity(), 10u);
    EXPECT_EQ(rm->NewId(), 19840323 + 10);
    EXPECT_EQ(rm->GetIdCapacity(), 20u) << "the eleventh id grows the array";
    // After two AddRef calls the first Release only lowers the count and the ids go on. The second
    // one clears everything: ids start again from the first value and the memory total is 0.
    rm->AddRef();
    rm->AddRef();
    rm->Release();
    EXPECT_EQ(rm->NewId(), 19840323 + 11) << "a count of two only drops";
    rm->Release();
    EXPECT_EQ(rm->NewId(), 19840323);
    EXPECT_EQ(rm->GetMemResTotal(), 0u);
}

using ResourceManagerDeathTest = ResourceManagerTest;

TEST_F(ResourceManagerDeathTest, MissingPreloadStopsTicksShowsTheBoxAndFails) {
    // In this style the child process runs the test again from the start, fixture included,
    // instead of going on from a fork. The box handler and the fatal hook are set inside the
    // statement, so they exist only in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHandler(
                [](std::string_view text, std::string_view, platform::MessageBoxType, platform::MessageBoxIcon) {
                    // The pattern is matched against the child's stderr, so both callbacks write
                    // there. A string_view need not end in NUL, hence the explicit length.
                    std::fprintf(stderr, "BOX[%.*s]\n", int(text.size()), text.data());
                    return platform::MessageBoxResult::Ok;
                });
            rm->SetFatalHook([] { std::fprintf(stderr, "TICKS STOPPED\n"); });
            rm->AddResource("nowhere.png", nullptr, ".imge", true, true);
        },
        ::testing::ExitedWithCode(1), "TICKS STOPPED\nBOX\\[.*nowhere.png.*\\]");
    // A picture that does not decode ends the same way.
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHandler(
                [](std::string_view text, std::string_view, platform::MessageBoxType, platform::MessageBoxIcon) {
                    std::fprintf(stderr, "BOX[%.*s]\n", int(text.size()), text.data());
                    return platform::MessageBoxResult::Ok;
                });
            std::uint32_t k = rm->AddResource("raw.txt", "Bad", ".imge", false, true);
            rm->GetPicture(k);
        },
        ::testing::ExitedWithCode(1), "BOX\\[.*raw.txt.*\\]");
}

// The fourth name would need key 10, 20 or 30, and each is held by an entry whose three keys
// differ from (10, 20, 30), so it can neither take a free place nor replace an entry of its own.
// The line "three held" proves that the first three calls passed and the fourth one ended the
// process.
TEST_F(ResourceManagerDeathTest, AllThreeKeyOrdersTakenIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHandler(
                [](std::string_view text, std::string_view, platform::MessageBoxType, platform::MessageBoxIcon) {
                    // Narrow literals are GBK here, as the box's text is.
                    std::string want = std::string("资源:") + "资源名哈希冲突:c.pps resID=10 key1=20 key2=30" +
                                       "未能正确的载入,请重新下载游戏!";
                    // The text is compared here and only a plain word is printed, so the pattern
                    // does not depend on how the message is encoded.
                    std::fprintf(stderr, "BOX %s\n", text == want ? "exact" : "other");
                    return platform::MessageBoxResult::Ok;
                });
            // Primary keys 10, 20 and 30 held by other names, so that the
            // name (10, 20, 30) finds every order taken and none its own.
            rm->AddResourceByKeys(10, 20, 1, Abs("raw.txt"), 0, RES_UNKOWN, 0, 0, 0);
            rm->AddResourceByKeys(20, 30, 2, Abs("raw.txt"), 0, RES_UNKOWN, 0, 0, 0);
            rm->AddResourceByKeys(30, 10, 3, Abs("raw.txt"), 0, RES_UNKOWN, 0, 0, 0);
            std::fprintf(stderr, "three held\n");
            rm->AddResourceByKeys(10, 20, 30, "c.pps", 0, RES_UNKOWN, 0, 0, 0);
        },
        ::testing::ExitedWithCode(1), "three held\nBOX exact");
}

}  // namespace
