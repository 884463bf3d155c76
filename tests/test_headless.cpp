// The tenbrook-headless command: arguments, exit statuses, output line and files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_headless_support.h"

namespace {

using namespace headless_test;

uint32_t Le(const std::string& bytes, std::size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}
uint32_t Be32(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

using HeadlessCommand = HeadlessRun;

TEST_F(HeadlessCommand, BadArgumentsGiveTheUsageAndStatus2) {
    const std::string cart = Cart("playfield");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {cart, "--fast"},
        {cart, "--frames"},
        {cart, "--frames", "0"},
        {cart, "--frames", "-3"},
        {cart, "--frames", "12x"},
        {cart, "--frames", "4294967296"}, // one more than 32 bits hold
        {cart, "--frames", "000"},
        {cart, "--frames", "99999999999999999999"},
        {cart, "--png"},
        {cart, "--key", "0:down:left"},
        {cart, "--key", "1:press:left"},
        {cart, "--key", "1:down:enter"},
        {cart, "--key", "1:down"},
        {cart, "--key", ":down:left"},
        {cart, cart},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Result r = Run(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find("usage: tenbrook-headless CARTRIDGE"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

TEST_F(HeadlessCommand, HelpPrintsTheUsageWithTheStatusesOnStdoutAndExits0) {
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"-h"},
        {Cart("playfield"), "--help"},
        {"--help", "--frames", "0"}, // nothing after --help is read
    };
    std::string first;
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        const Result r = Run(args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Out.rfind("usage: tenbrook-headless CARTRIDGE", 0), 0u) << r.Out;
        for (const char* text : {"frames=N status=S lines=L fps=R", "0  it ran all 299 lines without a vertical sync",
                                 "4  it ended at a VSYNC write", "-1  the processor is jammed on a JAM opcode"})
            EXPECT_NE(r.Out.find(text), std::string::npos) << text;
        if (first.empty()) first = r.Out;
        EXPECT_EQ(r.Out, first);
    }
}

// The three statuses the usage explains, each from a cartridge that ends its frames that way.
TEST_F(HeadlessCommand, StatusAndLinesTellHowTheLastFrameEnded) {
    const struct {
        const char* cartridge;
        const char* line;
    } cases[] = {
        {"playfield", "frames=3 status=4 lines=262 "},
        {"long_novsync", "frames=3 status=0 lines=299 "},
        {"long_jam", "frames=3 status=-1 lines=0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cartridge);
        const Result r = Run({Cart(c.cartridge), "--frames", "3"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const auto lines = r.OutLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << lines.back();
    }
}

TEST_F(HeadlessCommand, MissingCartridgeFailsWithTheLoadersMessageAndStatus1) {
    const Result r = Run({(dir / "absent.bin").string()});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "File not found!\n");
    EXPECT_EQ(r.Out, "");
}

TEST_F(HeadlessCommand, LastLineReportsFramesStatusLinesAndSpeed) {
    const Result r = Run({Cart("playfield"), "--frames", "5"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = r.OutLines();
    ASSERT_FALSE(lines.empty());
    const std::string prefix = "frames=5 status=4 lines=262 fps=";
    ASSERT_EQ(lines.back().substr(0, prefix.size()), prefix);
    const std::string fps = lines.back().substr(prefix.size());
    const auto point = fps.find('.');
    ASSERT_NE(point, std::string::npos) << fps;
    EXPECT_GT(point, 0u) << fps;
    EXPECT_EQ(fps.size(), point + 2) << "one decimal: " << fps;
    EXPECT_EQ(fps.find_first_not_of("0123456789."), std::string::npos) << fps;
    EXPECT_EQ(r.Out.back(), '\n');
}

TEST_F(HeadlessCommand, RamIs256LowerCaseHexDigitsOfBytes80ToFF) {
    const Result r = Run({Cart("collide"), "--frames", "3", "--ram"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = r.OutLines();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 256u);
    EXPECT_EQ(lines[0].find_first_not_of("0123456789abcdef"), std::string::npos) << lines[0];
    // Collision test A sits at $80-$87, test C at $90-$97 (see collide.asm).
    EXPECT_EQ(lines[0].substr(0, 16), "0000000000008080");
    EXPECT_EQ(lines[0].substr(32, 16), "c0c0c0c0c0c080c0");
}

TEST_F(HeadlessCommand, PngIsA320By300RgbImage) {
    const fs::path png = dir / "picture.png";
    const Result r = Run({Cart("playfield"), "--frames", "2", "--png", png.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(Be32(bytes, 16), 320u);
    EXPECT_EQ(Be32(bytes, 20), 300u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 8);  // bits per channel
    EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 2);  // RGB
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

TEST_F(HeadlessCommand, WavHoldsEveryFramesSamplesAsStereo8Bit11025Hz) {
    for (int frames : {1, 7}) {
        SCOPED_TRACE(frames);
        const fs::path wav = dir / "sound.wav";
        const Result r = Run({Cart("sound"), "--frames", std::to_string(frames), "--wav", wav.string()});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::string b = ReadFile(wav);
        const uint32_t data = 540u * frames;
        ASSERT_EQ(b.size(), 44 + data);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(Le(b, 4, 4), 36 + data);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(b, 16, 4), 16u);    // fmt chunk size
        EXPECT_EQ(Le(b, 20, 2), 1u);     // PCM
        EXPECT_EQ(Le(b, 22, 2), 2u);     // channels
        EXPECT_EQ(Le(b, 24, 4), 11025u); // samples per second
        EXPECT_EQ(Le(b, 28, 4), 22050u); // bytes per second
        EXPECT_EQ(Le(b, 32, 2), 2u);     // block align
        EXPECT_EQ(Le(b, 34, 2), 8u);     // bits per sample
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(Le(b, 40, 4), data);
        if (frames == 1) continue; // the first frame ends before the tone is set
        // The sound cartridge starts with a square wave at volume 15 on channel 0 alone.
        bool leftSounds = false, rightSilent = true;
        for (std::size_t i = 44; i < b.size(); i += 2) {
            leftSounds |= static_cast<uint8_t>(b[i]) == 120;
            rightSilent &= b[i + 1] == 0;
        }
        EXPECT_TRUE(leftSounds);
        EXPECT_TRUE(rightSilent);
    }
}

// --sound stream: the player's stream, each frame the samples of its own duration, 16-bit; --sound loop is the frames' buffers as without it.
TEST_F(HeadlessCommand, TheStreamWavHoldsTheFramesDurationsAs16BitPcm) {
    const fs::path wav = dir / "stream.wav";
    const Result first = Run({Cart("kernel"), "--frames", "1"});
    const auto at = first.Out.find("lines=");
    ASSERT_NE(at, std::string::npos) << first.Out;
    const int64_t firstLines = std::stoi(first.Out.substr(at + 6)); // reset to the first VSYNC
    const Result r = Run({Cart("kernel"), "--frames", "600", "--sound", "stream", "--wav", wav.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    ASSERT_NE(r.Out.find("lines=262"), std::string::npos) << r.Out;
    const std::string b = ReadFile(wav);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(Le(b, 22, 2), 2u);     // channels
    EXPECT_EQ(Le(b, 24, 4), 11025u); // samples per second
    EXPECT_EQ(Le(b, 28, 4), 44100u); // bytes per second
    EXPECT_EQ(Le(b, 32, 2), 4u);     // block align
    EXPECT_EQ(Le(b, 34, 2), 16u);    // bits per sample
    EXPECT_EQ(Le(b, 40, 4), b.size() - 44);
    // 600 frames of 262 lines but the first, which ran from the reset to the first VSYNC.
    const int64_t lines = firstLines + 599 * 262;
    const int64_t expected = lines * 228 * 11025 / 3579545;
    const auto frames = static_cast<int64_t>((b.size() - 44) / 4);
    EXPECT_NEAR(frames, expected, 2) << "600 x 262 lines would be " << int64_t{600} * 262 * 228 * 11025 / 3579545;

    // --sound loop and no --sound write the same per-frame file.
    const fs::path loop = dir / "loop.wav", plain = dir / "plain.wav";
    ASSERT_EQ(Run({Cart("sound"), "--frames", "5", "--sound", "loop", "--wav", loop.string()}).Status, 0);
    ASSERT_EQ(Run({Cart("sound"), "--frames", "5", "--wav", plain.string()}).Status, 0);
    EXPECT_EQ(ReadFile(loop), ReadFile(plain));
    for (const char* bad : {"fast", ""}) {
        SCOPED_TRACE(bad);
        const Result refused = Run({Cart("sound"), "--sound", bad});
        EXPECT_EQ(refused.Status, 2);
        EXPECT_NE(refused.Err.find("usage: tenbrook-headless CARTRIDGE"), std::string::npos) << refused.Err;
    }
}

// The sound cartridge's first segment: a 981.25 Hz square on channel 0, a level change every
// 16 audio clocks = 5.618 samples. The stream's WAV is the player's level path: the mix in both
// speakers (with --stereo channel 0 on the left only), centred on 0 by the high-pass, below
// -1 dBFS. Across frame boundaries the half periods stay 5 or 6 samples and their mean that
// length: no sample lost or repeated where one frame's samples meet the next.
TEST_F(HeadlessCommand, TheStreamsSquareWaveKeepsItsHalfPeriodAcrossFramesCentredBelowFullScale) {
    for (const bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        const fs::path wav = dir / "square.wav";
        std::vector<std::string> args = {Cart("sound"), "--frames", "127", "--sound", "stream", "--wav", wav.string()};
        if (stereo) args.push_back("--stereo");
        const Result r = Run(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::string b = ReadFile(wav);
        std::vector<int16_t> left;
        bool rightAsExpected = true;
        int64_t sum = 0;
        int peak = 0;
        for (std::size_t i = 44; i + 3 < b.size(); i += 4) {
            const auto l = static_cast<int16_t>(Le(b, i, 2)), right = static_cast<int16_t>(Le(b, i + 2, 2));
            left.push_back(l);
            rightAsExpected &= stereo ? right == 0 : right == l;
            sum += l;
            peak = std::max(peak, std::abs(int{l}));
        }
        EXPECT_TRUE(rightAsExpected);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front(), 0); // starts at silence: no click
        EXPECT_LE(peak, 29204) << "-1 dBFS";
        // A level step of 120: the whole mix's half in the mono mix, the same per level in stereo.
        EXPECT_GT(peak, 14000);
        EXPECT_LT(std::abs(static_cast<double>(sum) / static_cast<double>(left.size())), 100.0) << "centred on 0";
        std::vector<std::size_t> changes;
        for (std::size_t i = 1; i < left.size(); ++i)
            if (std::abs(left[i] - left[i - 1]) > 5000) changes.push_back(i);
        ASSERT_GT(changes.size(), 3000u);
        for (std::size_t k = 2; k < changes.size(); ++k) { // the first change is the tone's start
            const std::size_t half = changes[k] - changes[k - 1];
            ASSERT_TRUE(half == 5 || half == 6) << "half period " << half << " at sample " << changes[k];
        }
        const double mean = static_cast<double>(changes.back() - changes[1]) / static_cast<double>(changes.size() - 2);
        EXPECT_NEAR(mean, 16.0 * 11025 / 31400, 16.0 * 11025 / 31400 * 0.001);
    }
}

TEST_F(HeadlessCommand, UnwritableOutputFileFailsWithStatus3AndNamesIt) {
    const std::string missingDir = (dir / "no-such-dir").string();
    for (const char* option : {"--png", "--wav"}) {
        SCOPED_TRACE(option);
        const std::string path = missingDir + "/out";
        const Result r = Run({Cart("playfield"), "--frames", "1", option, path});
        EXPECT_EQ(r.Status, 3);
        EXPECT_NE(r.Err.find(std::string(option) == "--png" ? "PNG" : "WAV"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(path), std::string::npos) << r.Err;
    }
}

// Any decimal count up to 2^32 - 1, leading zeros and all; a WAV path that cannot be written
// fails before the frames (these would take hours).
TEST_F(HeadlessCommand, FrameCountsUpTo32BitsAndAnUnwritableWavFailsBeforeTheFrames) {
    const Result padded = Run({Cart("playfield"), "--frames", "00000050"});
    EXPECT_EQ(padded.Status, 0) << padded.Err;
    EXPECT_EQ(padded.Out.rfind("frames=50 status=4 ", 0), 0u) << padded.Out;
    fs::create_directory(dir / "folder.wav");
    const Result full = Run({Cart("sound"), "--frames", "4294967295", "--wav", File("folder.wav")});
    EXPECT_EQ(full.Status, 3);
    EXPECT_NE(full.Err.find("WAV file '" + File("folder.wav") + "': it is a folder"), std::string::npos) << full.Err;
    EXPECT_TRUE(full.Out.empty()) << full.Out;
}

// A disk that fills up during a run: a tiny tmpfs in a mount namespace of the test's own
// (unshare -rm: no privilege needed where user namespaces are allowed). The run stops at the
// first write that fails, says so with status 3 and leaves no file behind, not even a
// temporary one; a run that fits writes its files under their names.
TEST_F(HeadlessCommand, AFullDiskFailsAtOnceAndLeavesNoPartialFile) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace for a tmpfs";
    // Runs the runner in a fresh 64 KB tmpfs at disk, after filling `filled` KB of it; the
    // runner's status and the files left on the disk are written after its output.
    const auto runOnDisk = [&](int filled, const std::vector<std::string>& args) {
        std::string command = "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 99; cd \"$0\"; ";
        if (filled > 0) command += "dd if=/dev/zero of=filler bs=1k count=" + std::to_string(filled) + " 2>/dev/null; ";
        command += "\"$@\"; echo status=$?; ls -A' '" + disk.string() + "' '" + Binary + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int raw = std::system(command.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
    };
    struct Case {
        const char* Name;
        int Filled;
        std::vector<std::string> Args;
        const char* Kind; // nullptr: it fits
    };
    const Case cases[] = {
        {"the sound outgrows the disk", 0, {Cart("sound"), "--frames", "100000", "--wav", "out.wav"}, "WAV"},
        {"no room for the header", 64, {Cart("sound"), "--frames", "100000", "--wav", "out.wav"}, "WAV"},
        {"no room for the picture", 63, {Cart("playfield"), "--frames", "2", "--png", "out.png"}, "PNG"},
        {"both fit", 0, {Cart("sound"), "--frames", "20", "--wav", "out.wav", "--png", "out.png"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Result r = runOnDisk(c.Filled, c.Args);
        ASSERT_EQ(r.Status, 0) << r.Err; // the shell's, the mount worked
        const std::string filler = c.Filled > 0 ? "filler\n" : "";
        if (c.Kind) {
            EXPECT_NE(r.Out.find("status=3\n" + filler), std::string::npos) << r.Out << r.Err;
            EXPECT_EQ(r.Out.find("out."), std::string::npos) << r.Out; // no file, no temporary
            EXPECT_NE(r.Err.find(std::string(c.Kind) + " file"), std::string::npos) << r.Err;
            EXPECT_EQ(r.Out.find("frames="), std::string::npos) << r.Out; // the run did not go on
        } else {
            EXPECT_NE(r.Out.find("status=0\nout.png\nout.wav\n"), std::string::npos) << r.Out << r.Err;
        }
    }
}

TEST_F(HeadlessCommand, KeysArePressedAndReleasedBeforeTheirFrames) {
    // The kernel's player 0 x (RAM $81, starting at 76) grows by one in every frame after the
    // first while Right is held; the first frame only reaches the first VSYNC.
    auto player0X = [&](const std::vector<std::string>& keys) {
        std::vector<std::string> args = {Cart("kernel"), "--frames", "30", "--ram"};
        for (const auto& k : keys) args.insert(args.end(), {"--key", k});
        const Result r = Run(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        const auto lines = r.OutLines();
        return lines.empty() ? -1 : std::stoi(lines[0].substr(2, 2), nullptr, 16);
    };
    EXPECT_EQ(player0X({}), 76);
    EXPECT_EQ(player0X({"1:down:right"}), 76 + 29);
    EXPECT_EQ(player0X({"5:down:right", "15:up:right"}), 76 + 10);
    EXPECT_EQ(player0X({"5:down:right", "5:up:right"}), 76); // same frame: in command-line order
}

} // namespace
