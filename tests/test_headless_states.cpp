// tenbrook-headless with states and recordings: a state saved and loaded goes on as the straight
// run, a recording replays the run that made it, and refused states and recordings stop the run
// before any output file is made.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontend/files/state_file.h"
#include "test_headless_support.h"

namespace {

using namespace headless_test;

// Presses and releases that all end before frame 40, so that a state saved after 40 frames holds
// no key down: joysticks of both players, both fire buttons, and Game Reset.
const std::vector<std::string> KeyScript = {
    "--key", "3:down:f1",    "--key", "5:up:f1",     "--key", "8:down:right", "--key", "20:up:right",
    "--key", "12:down:space", "--key", "18:up:space", "--key", "14:down:a",    "--key", "30:up:a",
    "--key", "22:down:ctrl",  "--key", "24:up:ctrl",  "--key", "26:down:up",   "--key", "38:up:up",
};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The sound data of a WAV file: everything after its 44-byte header.
std::string WavData(const std::string& wav) { return wav.size() > 44 ? wav.substr(44) : std::string(); }

std::vector<std::string> OurCartridges() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Cartridges))
        if (entry.path().extension() == ".bin") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class HeadlessStates : public HeadlessRun {};

TEST_F(HeadlessStates, StateSavedAndLoadedGoesOnAsTheStraightRun) {
    constexpr int N = 40, M = 50;
    const std::vector<std::string> cartridges = OurCartridges();
    ASSERT_GE(cartridges.size(), 6u);
    for (const std::string& name : cartridges) {
        SCOPED_TRACE(name);
        const Result straight = Run(With({Cart(name), "--frames", std::to_string(N + M), "--ram", "--png",
                                          File("straight.png"), "--wav", File("straight.wav")},
                                         KeyScript));
        ASSERT_EQ(straight.Status, 0) << straight.Err;
        const Result saved =
            Run(With({Cart(name), "--frames", std::to_string(N), "--save-state", File("n.state")}, KeyScript));
        ASSERT_EQ(saved.Status, 0) << saved.Err;
        EXPECT_EQ(fs::file_size(File("n.state")), StateFileFormat::Size);
        const Result loaded = Run({Cart(name), "--load-state", File("n.state"), "--frames", std::to_string(M),
                                   "--ram", "--png", File("loaded.png"), "--wav", File("loaded.wav")});
        ASSERT_EQ(loaded.Status, 0) << loaded.Err;
        EXPECT_EQ(loaded.OutLines().front(), straight.OutLines().front()) << "RAM";
        EXPECT_EQ(ReadFile(File("loaded.png")), ReadFile(File("straight.png"))) << "picture";
        const std::string straightSound = WavData(ReadFile(File("straight.wav")));
        const std::string loadedSound = WavData(ReadFile(File("loaded.wav")));
        ASSERT_FALSE(loadedSound.empty());
        ASSERT_LT(loadedSound.size(), straightSound.size());
        EXPECT_TRUE(straightSound.ends_with(loadedSound)) << "sound";
    }
}

TEST_F(HeadlessStates, RecordingReplaysTheRunThatMadeIt) {
    for (const char* name : {"game", "kernel"}) {
        SCOPED_TRACE(name);
        const Result recorded = Run(With({Cart(name), "--frames", "120", "--ram", "--png", File("recorded.png"),
                                          "--record", File("run.rec")},
                                         KeyScript));
        ASSERT_EQ(recorded.Status, 0) << recorded.Err;
        const std::string text = ReadFile(File("run.rec"));
        EXPECT_TRUE(text.starts_with("tenbrook-recording 1\nsha256 ")) << text;
        EXPECT_TRUE(text.ends_with("\nend 120\n")) << text;
        EXPECT_NE(text.find("\n1 ff 3f 80 80\n"), std::string::npos) << text;
        const Result replayed =
            Run({Cart(name), "--frames", "120", "--ram", "--png", File("replayed.png"), "--replay", File("run.rec")});
        ASSERT_EQ(replayed.Status, 0) << replayed.Err;
        EXPECT_EQ(replayed.OutLines().front(), recorded.OutLines().front()) << "RAM";
        EXPECT_EQ(ReadFile(File("replayed.png")), ReadFile(File("recorded.png"))) << "picture";
        // Without its inputs the run goes elsewhere: the replay did apply them.
        const Result plain = Run({Cart(name), "--frames", "120", "--ram"});
        EXPECT_NE(plain.OutLines().front(), recorded.OutLines().front());
    }
}

TEST_F(HeadlessStates, RefusedStatesAndRecordingsGiveStatus1AndNoOutput) {
    ASSERT_EQ(Run({Cart("kernel"), "--frames", "30", "--save-state", File("good.state")}).Status, 0);
    ASSERT_EQ(Run({Cart("playfield"), "--frames", "30", "--save-state", File("other.state"), "--record",
                   File("other.rec")})
                  .Status,
              0);
    const std::string good = ReadFile(File("good.state"));
    std::string flipped = good;
    flipped[StateFileFormat::StateOffset + 1000] ^= 0x01;
    std::string future = good;
    future[StateFileFormat::VersionOffset] = static_cast<char>(StateFileFormat::Version + 1);
    std::mt19937 random(18);
    std::string noise(good.size(), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteFile(File("truncated.state"), good.substr(0, good.size() / 2));
    WriteFile(File("flipped.state"), flipped);
    WriteFile(File("future.state"), future);
    WriteFile(File("random.state"), noise);
    WriteFile(File("bad.rec"), "tenbrook-recording 1\nsha256 0\n");

    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"--load-state", File("other.state")}, StateRefusalMessage(StateRefusal::OtherCartridge)},
        {{"--load-state", File("truncated.state")}, StateRefusalMessage(StateRefusal::Truncated)},
        {{"--load-state", File("flipped.state")}, StateRefusalMessage(StateRefusal::BadChecksum)},
        {{"--load-state", File("future.state")}, StateRefusalMessage(StateRefusal::OtherVersion)},
        {{"--load-state", File("random.state")}, StateRefusalMessage(StateRefusal::NotAState)},
        {{"--load-state", File("missing.state")}, "missing.state"},
        {{"--replay", File("other.rec")}, "another cartridge"},
        {{"--replay", File("bad.rec")}, "sha256"},
        {{"--replay", File("good.state")}, "not a Tenbrook recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const Result r = Run(With({Cart("kernel"), "--png", File("out.png"), "--wav", File("out.wav"), "--save-state",
                                   File("out.state"), "--record", File("out.rec")},
                                  c.Args));
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        for (const char* output : {"out.png", "out.wav", "out.state", "out.rec"})
            EXPECT_FALSE(fs::exists(File(output))) << output;
    }
}

TEST_F(HeadlessStates, ArgumentErrorsAndUnwritableFiles) {
    WriteFile(File("run.rec"), "");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {Cart("kernel"), "--replay", File("run.rec"), "--key", "1:down:left"},
             {Cart("kernel"), "--key", "1:down:left", "--replay", File("run.rec")},
             {Cart("kernel"), "--save-state"},
             {Cart("kernel"), "--load-state", ""},
             {Cart("kernel"), "--record"},
         }) {
        SCOPED_TRACE(args.back());
        const Result r = Run(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find("usage: tenbrook-headless CARTRIDGE"), std::string::npos) << r.Err;
    }
    const Result help = Run({"--help"});
    for (const char* option : {"--save-state FILE", "--load-state FILE", "--record FILE", "--replay FILE"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;

    // A file in place of the folder: the state and the recording cannot be written.
    WriteFile(File("plain"), "");
    for (const char* option : {"--save-state", "--record"}) {
        const Result r = Run({Cart("kernel"), "--frames", "2", option, File("plain") + "/x"});
        EXPECT_EQ(r.Status, 3) << option;
        EXPECT_NE(r.Err.find(File("plain") + "/x"), std::string::npos) << r.Err;
    }
}

} // namespace
