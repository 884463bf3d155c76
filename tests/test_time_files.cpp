// The pieces of save states, rewind and recordings that need no window: SHA-256, state files and
// their refusals, the state folder and its whole-or-nothing writes, the recording text and the
// rewind ring.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/cartridge_run.h"
#include "tenbrook/console.h"
#include "tenbrook/console_state.h"
#include "frontend/options/player_options.h"
#include "frontend/files/recording.h"
#include "frontend/session/rewind_ring.h"
#include "frontend/files/sha256.h"
#include "frontend/files/state_file.h"
#include "frontend/files/state_folder.h"
#include "frontend/display/surface.h"

namespace {

namespace fs = std::filesystem;

// The span views the text without copying it, so the text has to outlive its use. A temporary
// string is fine as an argument, since it lives until the full call ends.
std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, StandardVectors) {
    struct Case {
        std::string Input;
        const char* Digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
         "mnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55, 56 and 64 bytes: the padding's edges (one block, two blocks, a whole block).
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexOf(Sha256Of(BytesOf(c.Input))), c.Digest) << c.Input.size() << " bytes";

    // Added in pieces that straddle the blocks, the same digest.
    const std::string input(1000, 'x');
    Sha256 pieces;
    // The steps are 1, 3, 7, 15, 31, 63 and so on, so the pieces start at 0, 1, 4, 11, 26, 57 and
    // 120. The piece from 57 to 120 crosses the block edge at 64, and substr cuts the last one to
    // the 498 bytes left.
    for (std::size_t at = 0, step = 1; at < input.size(); at += step, step = step * 2 + 1)
        pieces.Add(BytesOf(std::string_view(input).substr(at, step)));
    EXPECT_EQ(pieces.Finish(), Sha256Of(BytesOf(input)));
}

// Starts each test with a cleared console running the "kernel" cartridge. The console is global,
// so states saved and restored here act on the same machine that Run drives.
class StateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Console::Clear();
        Start("kernel");
    }
    void Start(const char* name) {
        ASSERT_TRUE(Run.StartCartridge(cartridge_run::CartridgePath(TENBROOK_CARTRIDGE_DIR, name)));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Run.RunFrameWithSound(surface);
    }
    cartridge_run::Runner Run;
    // One surface serves all the tests of the fixture, because no test here looks at its pixels.
    static inline HeadlessSurface surface;
};

// The id is kept between calls; an image loaded with a byte of its own gets its own.
TEST_F(StateFiles, TheLoadedCartridgeIdFollowsEachLoad) {
    const CartridgeId first = LoadedCartridge();
    EXPECT_EQ(first, IdOf(Console::CartridgeImage()));
    std::vector<uint8_t> image(Console::CartridgeImage().begin(), Console::CartridgeImage().end());
    // Flipping one bit keeps the size the same, so only the hash can tell the two ids apart.
    image[100] ^= 0x01;
    ASSERT_EQ(Console::LoadBytes(image).Outcome, LoadOutcome::Loaded);
    EXPECT_EQ(LoadedCartridge(), IdOf(image));
    EXPECT_NE(LoadedCartridge(), first);
}

TEST_F(StateFiles, RestoreGivesTheSameFrames) {
    const CartridgeId cartridge = LoadedCartridge();
    EXPECT_EQ(cartridge.Size, Console::CartridgeImage().size());
    Frames(50);
    const std::vector<uint8_t> file = MakeStateFile(cartridge);
    EXPECT_EQ(file.size(), StateFileFormat::Size);
    Frames(30);
    // This is the state after frame 80. Going back to frame 50 and running 30 frames again must
    // reach it byte for byte, so anything the state file failed to carry that affects the run
    // would show here.
    const std::vector<uint8_t> later = Console::SaveState();
    ASSERT_EQ(RestoreStateFile(file, cartridge), StateRefusal::None);
    Frames(30);
    EXPECT_EQ(Console::SaveState(), later);
}

TEST_F(StateFiles, RefusalsSayWhyAndLeaveTheMachine) {
    Frames(20);
    const CartridgeId cartridge = LoadedCartridge();
    const std::vector<uint8_t> good = MakeStateFile(cartridge);
    // Five more frames set the machine apart from the good file. Without them, a refused file that
    // was applied anyway could go unnoticed.
    Frames(5);
    const std::vector<uint8_t> machine = Console::SaveState();

    auto flipped = [&](std::size_t at) {
        std::vector<uint8_t> f = good;
        f[at] ^= 0x10;
        return f;
    };
    auto future = [&] {
        std::vector<uint8_t> f = good;
        // The checksum is not renewed and the length is wrong as well, yet OtherVersion is
        // expected. The version therefore has to be judged before either of them, or a newer file
        // would be reported as damaged.
        f[StateFileFormat::VersionOffset] = StateFileFormat::Version + 1;
        f.resize(f.size() + 100); // a later version may be longer
        return f;
    };
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(18);
    std::vector<uint8_t> noise(good.size());
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    CartridgeId other = cartridge;
    other.Hash[31] ^= 1;

    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
        CartridgeId Cartridge;
        StateRefusal Expected;
    };
    // The expected reasons also fix the order of the checks. A flipped byte in the stored
    // cartridge hash is BadChecksum, not OtherCartridge, so the checksum covers the header and is
    // tested before the cartridge is compared. A file one byte short is Truncated, while one byte
    // too many makes it NotAState.
    const Case cases[] = {
        {"another cartridge", good, other, StateRefusal::OtherCartridge},
        {"another cartridge's size", good, CartridgeId{cartridge.Size * 2, cartridge.Hash}, StateRefusal::OtherCartridge},
        {"truncated", {good.begin(), good.end() - 1}, cartridge, StateRefusal::Truncated},
        {"cut inside the header", {good.begin(), good.begin() + 5}, cartridge, StateRefusal::Truncated},
        {"empty", {}, cartridge, StateRefusal::Truncated},
        {"a flipped byte in the machine", flipped(StateFileFormat::StateOffset + 400), cartridge, StateRefusal::BadChecksum},
        {"a flipped byte in the cartridge's hash", flipped(StateFileFormat::CartridgeHashOffset), cartridge,
         StateRefusal::BadChecksum},
        {"a future version", future(), cartridge, StateRefusal::OtherVersion},
        {"random bytes", noise, cartridge, StateRefusal::NotAState},
        {"a bare console state", Console::SaveState(), cartridge, StateRefusal::NotAState},
        {"trailing bytes", [&] { auto f = good; f.push_back(0); return f; }(), cartridge, StateRefusal::NotAState},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RestoreStateFile(c.File, c.Cartridge), c.Expected) << c.Name;
        EXPECT_NE(StateRefusalMessage(c.Expected), nullptr);
        EXPECT_EQ(Console::SaveState(), machine) << c.Name << " changed the machine";
    }
    // The unaltered file is accepted at the end, so the refusals above came from the changes and
    // not from the file itself.
    EXPECT_EQ(RestoreStateFile(good, cartridge), StateRefusal::None);

    // A state of this version on another cartridge loaded.
    Start("playfield");
    EXPECT_EQ(RestoreStateFile(good, LoadedCartridge()), StateRefusal::OtherCartridge);
}

TEST(StateFolder, PlacesAndNames) {
    const Sha256Digest hash = Sha256Of(BytesOf("abc")); // ba7816bf...
    // The first argument wins only when it is an absolute path. Null, empty and relative values
    // fall back to .local/share under the home folder, and with no home either the result is an
    // empty path.
    EXPECT_EQ(DataHome("/data", "/home/p"), fs::path("/data"));
    EXPECT_EQ(DataHome("", "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(DataHome(nullptr, "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(DataHome("relative", "/home/p"), fs::path("/home/p/.local/share"));
    EXPECT_EQ(DataHome(nullptr, nullptr), fs::path());
    // The folder name joins the cartridge's file name with the first four bytes of its hash in
    // hex, so two different images both called game.bin get separate slots.
    EXPECT_EQ(SlotFile(StateFolder("/data", "game.bin", hash), 3),
              fs::path("/data/Tenbrook/states/game.bin-ba7816bf/slot-3.state"));
}

class StateFolderWrites : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder.
        // Whatever an earlier process with the same id left there is removed first.
        dir = fs::temp_directory_path() / ("tenbrook-states-" + std::to_string(getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        // A test may have taken away the write permission, and then the files inside could not be
        // deleted. Most tests have no such folder, so the error is ignored.
        fs::permissions(dir / "folder", fs::perms::owner_all, ignored);
        fs::remove_all(dir);
    }
    static std::vector<uint8_t> Read(const fs::path& path) {
        std::vector<uint8_t> bytes;
        std::string error;
        // ASSERT_TRUE needs a function returning void, so a failed read is only recorded here and
        // the caller still gets a vector to compare.
        EXPECT_TRUE(ReadFileWhole(path, bytes, error)) << error;
        return bytes;
    }
    fs::path dir;
};

TEST_F(StateFolderWrites, WholeFileReplacesAndMakesFolders) {
    const fs::path path = dir / "folder" / "deeper" / "slot-1.state";
    std::string error;
    ASSERT_TRUE(WriteFileWhole(path, BytesOf("first"), error)) << error;
    ASSERT_TRUE(WriteFileWhole(path, BytesOf("second"), error)) << error;
    const std::vector<uint8_t> expected(BytesOf("second").begin(), BytesOf("second").end());
    EXPECT_EQ(Read(path), expected);
    // The folder must hold exactly one entry, the slot itself, after two writes to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
        << "a temporary file stayed";
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadFileWhole(dir / "missing", bytes, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

// The slot's previous file stays when the new one cannot be written: a folder without write
// permission (a read-only file system for root, whom permissions do not stop), and a full disk,
// a tmpfs of four pages that holds the previous file but not the new one beside it.
TEST_F(StateFolderWrites, ABareNameIsWrittenInTheWorkingDirectory) {
    // A bare name has an empty parent path, so there is no folder to create and the file must land
    // in the current one.
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    std::string error;
    const bool written = WriteFileWhole("bare.state", BytesOf("bare"), error);
    // The working directory belongs to the whole process, so it is put back before the assertion.
    // A failing ASSERT_TRUE returns at once and would leave the process inside a folder that
    // TearDown deletes.
    fs::current_path(previous);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(Read(dir / "bare.state"), std::vector<uint8_t>(BytesOf("bare").begin(), BytesOf("bare").end()));
}

class StateFolderFailures : public StateFolderWrites {
protected:
    void TearDown() override {
        // The unmount has to come before the base class removes the tree, since a mount point
        // cannot be deleted and a read-only one cannot be emptied. MNT_DETACH lets it succeed even
        // while something still uses the file system.
        if (mounted) ::umount2((dir / "folder").c_str(), MNT_DETACH);
        StateFolderWrites::TearDown();
    }
    bool MountTinyFileSystem() {
        fs::create_directories(dir / "folder");
        // Mounting needs privileges that an ordinary user lacks. The result is kept for TearDown
        // and returned so that the caller can skip the test.
        mounted = ::mount("tenbrook-test", (dir / "folder").c_str(), "tmpfs", 0, "size=16k") == 0;
        return mounted;
    }
    // Tries a write that must fail, then checks that the message names the path, that the previous
    // bytes are still readable, and that the folder holds nothing but the previous file.
    void ExpectKept(const fs::path& path, std::string_view kept, std::span<const uint8_t> lost) {
        std::string error;
        EXPECT_FALSE(WriteFileWhole(path, lost, error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_EQ(Read(path), std::vector<uint8_t>(BytesOf(kept).begin(), BytesOf(kept).end()));
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
            << "a temporary file stayed";
    }
    bool mounted = false;
};

TEST_F(StateFolderFailures, UnwritableFolderKeepsThePreviousFile) {
    const fs::path path = dir / "folder" / "slot-2.state";
    const bool root = geteuid() == 0;
    if (root && !MountTinyFileSystem()) GTEST_SKIP() << "root, and no tmpfs can be mounted";
    std::string error;
    // The previous file has to be in place before the folder is closed to writing.
    ASSERT_TRUE(WriteFileWhole(path, BytesOf("kept"), error)) << error;
    // Both ways leave the folder readable. The owner keeps read and execute permission, which
    // ExpectKept needs to open the file and list the folder.
    if (root)
        ASSERT_EQ(::mount(nullptr, (dir / "folder").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    else
        fs::permissions(dir / "folder", fs::perms::owner_read | fs::perms::owner_exec);
    ExpectKept(path, "kept", BytesOf("lost"));
}

TEST_F(StateFolderFailures, FullDiskKeepsThePreviousFile) {
    if (!MountTinyFileSystem()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const fs::path path = dir / "folder" / "slot-1.state";
    // With pages of 4 KiB this takes two of the four, leaving at most 8 KiB. The test relies on
    // StateFileFormat::Size being larger than that.
    const std::string kept(8192, 'k');
    std::string error;
    ASSERT_TRUE(WriteFileWhole(path, BytesOf(kept), error)) << error;
    const std::vector<uint8_t> state(StateFileFormat::Size, 's');
    ExpectKept(path, kept, state);
}

TEST(Recordings, TextRoundTripAndChanges) {
    Recording recording;
    recording.Cartridge = Sha256Of(BytesOf("abc"));
    ConsoleInputs pushed;
    pushed.Swcha = 0x7F;
    // Frames 4, 5 and 6 are pushed. The text has a line only where the inputs change, so ten
    // frames become lines for 1, 4 and 7, and "end 10" carries the length. The first of the four
    // hex bytes is Swcha.
    for (int frame = 1; frame <= 10; ++frame) recording.Add(frame >= 4 && frame < 7 ? pushed : ConsoleInputs{});
    const std::string text = RecordingText(recording);
    EXPECT_EQ(text, "tenbrook-recording 1\n"
                    "sha256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
                    "1 ff 3f 80 80\n"
                    "4 7f 3f 80 80\n"
                    "7 ff 3f 80 80\n"
                    "end 10\n");
    Recording parsed;
    std::string error;
    ASSERT_TRUE(ParseRecording(text, parsed, error)) << error;
    EXPECT_EQ(parsed.Cartridge, recording.Cartridge);
    EXPECT_EQ(parsed.Changes, recording.Changes);
    EXPECT_EQ(parsed.Frames, 10u);
    RecordingPlayer player(parsed);
    // Frames 11 and 12 lie past the end of the recording. The player and InputsOf must still agree
    // there, and Swcha stays at 0xFF as in the last change.
    for (uint32_t frame = 1; frame <= 12; ++frame) {
        EXPECT_EQ(player.Next(frame), parsed.InputsOf(frame)) << frame;
        EXPECT_EQ(parsed.InputsOf(frame).Swcha, frame >= 4 && frame < 7 ? 0x7F : 0xFF) << frame;
    }
}

TEST(Recordings, MalformedTextIsRefused) {
    // These two lines are valid, so a case built on them can only be refused for what follows.
    const std::string head = "tenbrook-recording 1\nsha256 " + std::string(64, 'a') + "\n";
    const std::string cases[] = {
        "",
        "tenbrook-recording 2\nsha256 " + std::string(64, 'a') + "\n1 ff 3f 80 80\nend 1\n",
        "tenbrook-recording 1\nsha256 abc\n1 ff 3f 80 80\nend 1\n",
        head + "1 ff 3f 80 80\n",                // no end line
        head + "2 ff 3f 80 80\nend 2\n",         // does not start at frame 1
        head + "1 ff 3f 80 80\n1 fe 3f 80 80\nend 2\n", // a frame twice
        head + "1 ff 3f 80\nend 1\n",            // three bytes
        head + "1 ff 3f 80 80 00\nend 1\n",      // five bytes
        head + "1 fff 3f 80 80\nend 1\n",
        head + "1 zz 3f 80 80\nend 1\n",
        head + "-1 ff 3f 80 80\nend 1\n",
        head + "1 ff 3f 80 80\n5 fe 3f 80 80\nend 4\n", // ends before its last change
        // The frame after 4294967295 would wrap to 0: a later line must not count as increasing.
        head + "1 ff 3f 80 80\n4294967295 7f 3f 80 80\n5 bf 3f 80 80\nend 10\n",
        head + "1 ff 3f 80 80\n4294967295 7f 3f 80 80\n0 bf 3f 80 80\nend 10\n",
        head + "1 ff 3f 80 80\nend 1\n2 ff 3f 80 80\n", // lines after the end
    };
    for (const std::string& text : cases) {
        Recording recording;
        std::string error;
        EXPECT_FALSE(ParseRecording(text, recording, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    Recording recording;
    std::string error;
    // Line ends with a carriage return are accepted, and "end 3" may come later than the last
    // change.
    EXPECT_TRUE(ParseRecording(head + "1 ff 3f 80 80\r\nend 3\r\n", recording, error)) << error;
    // The last frame a run can have still has its line.
    EXPECT_TRUE(ParseRecording(head + "1 ff 3f 80 80\n4294967295 7f 3f 80 80\nend 4294967295\n", recording, error))
        << error;
    // 4294967295 is the largest 32-bit frame number, so the lookup must find this change without
    // counting one frame further.
    EXPECT_EQ(recording.InputsOf(4294967295u).Swcha, 0x7F);
}

// A recording file is read by the safe reader, then parsed; each failure names the file.
TEST_F(StateFolderWrites, RecordingFilesLoadOrSayWhichFileAndWhy) {
    fs::create_directories(dir);
    Recording recording;
    recording.Cartridge = Sha256Of(BytesOf("abc"));
    recording.Add(ConsoleInputs{});
    std::string error;
    ASSERT_TRUE(WriteFileWhole(dir / "good.rec", BytesOf(RecordingText(recording)), error)) << error;
    // The file stops after its first line, so the message has to complain about the second.
    ASSERT_TRUE(WriteFileWhole(dir / "bad.rec", BytesOf("tenbrook-recording 1\n"), error)) << error;
    fs::create_directory(dir / "folder.rec");

    Recording loaded;
    ASSERT_TRUE(LoadRecordingFile(dir / "good.rec", loaded, error)) << error;
    EXPECT_EQ(loaded.Changes, recording.Changes);
    EXPECT_EQ(loaded.Frames, 1u);
    const struct {
        const char* Name;
        const char* Why;
    } refused[] = {{"bad.rec", "refused: the recording's second line"}, {"folder.rec", "is a folder"},
                   {"missing.rec", "No such file"}};
    // The same Recording goes into each failing call. It must keep what good.rec gave it, so a
    // file has to be parsed completely before the caller's object is changed.
    for (const auto& c : refused) {
        EXPECT_FALSE(LoadRecordingFile(dir / c.Name, loaded, error)) << c.Name;
        EXPECT_NE(error.find((dir / c.Name).string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.Why), std::string::npos) << error;
    }
    EXPECT_EQ(loaded.Changes, recording.Changes) << "a refused file changed the recording";
}

TEST(RewindRingTest, AfterThreeHundredFramesBackOneHundredIsFrameTwoHundred) {
    Console::Clear();
    cartridge_run::Runner run;
    ASSERT_TRUE(run.StartCartridge(cartridge_run::CartridgePath(TENBROOK_CARTRIDGE_DIR, "game")));
    static HeadlessSurface surface;
    RewindRing ring(250); // smaller than the run: the oldest frames go
    std::vector<uint8_t> atFrame200;
    std::vector<uint8_t> pictureAt200;
    for (uint32_t frame = 1; frame <= 300; ++frame) {
        run.ApplyScriptedKeys(frame);
        // Samples of varying count, as a sound stream asks for them: they step the generators.
        const RewindFrame given{run.CurrentInputs(), 260 + static_cast<int>(frame % 11)};
        // Push comes before RunFrame, so an entry belongs to the state from which its frame
        // starts. The inputs and sample count are stored with it because both are needed to run
        // that frame again.
        ring.Push(given);
        Console::RunFrame(given.Inputs, surface.RowTable, given.Samples);
        if (frame == 200) {
            atFrame200 = Console::SaveState();
            pictureAt200.assign(&surface.Pixels[0][0], &surface.Pixels[0][0] + sizeof surface.Pixels);
        }
    }
    EXPECT_EQ(ring.Size(), 250u);
    // Each step takes the console back and hands out what the frame needs; the caller then runs
    // it, which also redraws the picture. The first step shows frame 299 and the hundredth frame
    // 200.
    for (int step = 0; step < 100; ++step) {
        RewindFrame given;
        ASSERT_TRUE(ring.StepBack(given));
        Console::RunFrame(given.Inputs, surface.RowTable, given.Samples);
    }
    EXPECT_EQ(Console::SaveState(), atFrame200);
    EXPECT_EQ(std::vector<uint8_t>(&surface.Pixels[0][0], &surface.Pixels[0][0] + sizeof surface.Pixels), pictureAt200);

    // Back to the oldest frame kept, then no further.
    RewindFrame given;
    while (ring.StepBack(given)) Console::RunFrame(given.Inputs, surface.RowTable, given.Samples);
    // The ring kept frames 51 to 300. One entry always remains, so the walk ends with frame 51 on
    // the screen.
    EXPECT_EQ(ring.Size(), 1u);
    const std::vector<uint8_t> oldest = Console::SaveState();
    // A refused step must leave the console as it was, since the caller runs no frame after it.
    EXPECT_FALSE(ring.StepBack(given));
    EXPECT_EQ(Console::SaveState(), oldest);
}

TEST(RewindRingTest, SixtySecondsFitTheMemoryLimit) {
    // The ring is asked before any Push. The limit is 41,943,040 bytes.
    EXPECT_LT(RewindRing(RewindRing::DefaultFrames).MemoryBytes(), 40u * 1024 * 1024);
}

TEST(PlayerCommandLine, RecordAndReplayTakeAFileAndACartridge) {
    struct Case {
        std::vector<const char*> Args;
        PlayerCommand Command;
        const char* Record = "";
        const char* Replay = "";
    };
    // The option may stand before or after the cartridge. Leaving out the cartridge or the file
    // name, giving an empty name, or asking to record and replay together all lead to Usage.
    const Case cases[] = {
        {{"tenbrook", "--record", "run.rec", "game.bin"}, PlayerCommand::Run, "run.rec"},
        {{"tenbrook", "game.bin", "--replay", "run.rec"}, PlayerCommand::Run, "", "run.rec"},
        {{"tenbrook", "--record", "run.rec"}, PlayerCommand::Usage},
        {{"tenbrook", "--replay"}, PlayerCommand::Usage},
        {{"tenbrook", "--record", "", "game.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--record", "a.rec", "--replay", "b.rec", "game.bin"}, PlayerCommand::Usage},
    };
    for (const Case& c : cases) {
        PlayerOptions options;
        std::string error;
        EXPECT_EQ(ParsePlayerOptions(static_cast<int>(c.Args.size()), c.Args.data(), options, error), c.Command)
            << c.Args[1];
        // An error text must be present exactly when the command line is refused.
        EXPECT_EQ(error.empty(), c.Command == PlayerCommand::Run) << error;
        // After a refusal the file fields are not compared, so callers should not count on their
        // contents.
        if (c.Command != PlayerCommand::Run) continue;
        EXPECT_EQ(options.RecordFile, c.Record);
        EXPECT_EQ(options.ReplayFile, c.Replay);
    }
    EXPECT_NE(std::string(PlayerUsage).find("--record FILE"), std::string::npos);
    EXPECT_NE(std::string(PlayerUsage).find("F7"), std::string::npos);
}

} // namespace
