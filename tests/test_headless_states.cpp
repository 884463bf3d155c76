// tenbrook-headless with states and recordings: a state saved and loaded goes on as the straight
// run, a recording replays the run that made it, and refused states and recordings stop the run
// before any output file is made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "frontend/files/state_file.h"
#include "frontend/files/safe_file.h"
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

// Takes args by value and appends to that copy, so a list such as fromState stays as it was and
// can serve several runs.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The sound data of a WAV file: everything after its 44-byte header.
std::string WavData(const std::string& wav) { return wav.size() > 44 ? wav.substr(44) : std::string(); }

// Gives bare stems, which Cart turns back into paths. A directory iterator promises no order, so
// the names are sorted to visit the cartridges in the same order each time.
std::vector<std::string> OurCartridges() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Cartridges))
        if (entry.path().extension() == ".bin") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Adds only a suite name. The base makes a scratch folder per process and test, so tests that both
// use a name such as n.state do not meet.
class HeadlessStates : public HeadlessRun {};

TEST_F(HeadlessStates, StateSavedAndLoadedGoesOnAsTheStraightRun) {
    // The straight run takes N + M = 90 frames. The last key event of KeyScript is at frame 38, so
    // the loaded run needs no keys to get the same input for frames 41 to 90.
    constexpr int N = 40, M = 50;
    const std::vector<std::string> cartridges = OurCartridges();
    // An empty or wrong cartridge folder would let the loop below pass without testing anything.
    ASSERT_GE(cartridges.size(), 6u);
    for (const std::string& name : cartridges) {
        SCOPED_TRACE(name);
        const Result straight = Run(With({Cart(name), "--frames", std::to_string(N + M), "--ram", "--png",
                                          File("straight.png"), "--wav", File("straight.wav")},
                                         KeyScript));
        ASSERT_EQ(straight.Status, 0) << straight.Err;
        // The same file names are used again for each cartridge. The status assertions end the
        // test at a failed run, before a file left by the previous cartridge could be compared.
        const Result saved =
            Run(With({Cart(name), "--frames", std::to_string(N), "--save-state", File("n.state")}, KeyScript));
        ASSERT_EQ(saved.Status, 0) << saved.Err;
        // The size is the same constant for each cartridge, whatever the cartridge holds.
        EXPECT_EQ(fs::file_size(File("n.state")), StateFileFormat::Size);
        const Result loaded = Run({Cart(name), "--load-state", File("n.state"), "--frames", std::to_string(M),
                                   "--ram", "--png", File("loaded.png"), "--wav", File("loaded.wav")});
        ASSERT_EQ(loaded.Status, 0) << loaded.Err;
        EXPECT_EQ(loaded.OutLines().front(), straight.OutLines().front()) << "RAM";
        EXPECT_EQ(ReadFile(File("loaded.png")), ReadFile(File("straight.png"))) << "picture";
        // The headers are cut off because they hold the length of the sound, which differs between
        // 90 and 50 frames.
        const std::string straightSound = WavData(ReadFile(File("straight.wav")));
        const std::string loadedSound = WavData(ReadFile(File("loaded.wav")));
        // An empty string is a suffix of any string, so without this check a loaded run that wrote
        // no sound would pass the comparison below. The next check makes sure that the straight
        // run has sound from before the state as well.
        ASSERT_FALSE(loadedSound.empty());
        ASSERT_LT(loadedSound.size(), straightSound.size());
        // The loaded run's sound covers the last 50 of the 90 frames, so it has to match the tail
        // of the straight run's sound byte for byte.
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
        // A recording is text: a format line, the cartridge's sha256, lines of inputs, and a last
        // line with the number of frames run.
        EXPECT_TRUE(text.starts_with("tenbrook-recording 1\nsha256 ")) << text;
        EXPECT_TRUE(text.ends_with("\nend 120\n")) << text;
        // The state of the inputs at frame 1, before the first key at frame 3: a frame number and
        // four bytes in hex, with nothing pressed.
        EXPECT_NE(text.find("\n1 ff 3f 80 80\n"), std::string::npos) << text;
        // No --key is given here, so the inputs can come from the recording alone.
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

// After a loaded state the run's frames count from 1 again: for its keys, for the recording it
// makes and for the replay of that recording from the same state.
TEST_F(HeadlessStates, FramesAfterALoadedStateCountFromOneForKeysRecordingAndReplay) {
    // The state is taken after frame 40, so frame 42 of the straight run is frame 2 of a run that
    // loads it. The two key lists below differ by exactly that 40: 42, 49, 44, 46 against 2, 9, 4,
    // 6.
    constexpr int N = 40, M = 50;
    const Result saved =
        Run(With({Cart("game"), "--frames", std::to_string(N), "--save-state", File("n.state")}, KeyScript));
    ASSERT_EQ(saved.Status, 0) << saved.Err;
    // The inner With adds the keys from before the state, the outer one those from after it.
    // Events are grouped by key and not sorted by frame: 49 stands before 44.
    const Result straight = Run(With(With({Cart("game"), "--frames", std::to_string(N + M), "--ram"}, KeyScript),
                                     {"--key", "42:down:left", "--key", "49:up:left", "--key", "44:down:space",
                                      "--key", "46:up:space"}));
    ASSERT_EQ(straight.Status, 0) << straight.Err;
    // Shared by the recorded run, its replay and the run without keys, so all three start from the
    // same n.state.
    const std::vector<std::string> fromState = {Cart("game"), "--load-state", File("n.state"), "--frames",
                                                std::to_string(M), "--ram"};
    const Result recorded = Run(With(fromState, {"--key", "2:down:left", "--key", "9:up:left", "--key", "4:down:space",
                                                 "--key", "6:up:space", "--record", File("after.rec")}));
    ASSERT_EQ(recorded.Status, 0) << recorded.Err;
    EXPECT_EQ(recorded.OutLines().front(), straight.OutLines().front()) << "RAM";
    const std::string text = ReadFile(File("after.rec"));
    // A line stands just for a frame where the inputs change, so frames 3, 5, 7 and 8 have none.
    // Left at frame 2 clears bit 0x40 of the first byte, ff to bf. Space at frame 4 takes the
    // third byte from 80 to 00, and frame 6 brings it back. Frame 9 lets go of left, bf to ff.
    EXPECT_NE(text.find("\n1 ff 3f 80 80\n2 bf 3f 80 80\n4 bf 3f 00 80\n6 bf 3f 80 80\n9 ff 3f 80 80\n"),
              std::string::npos)
        << text;
    // Counts the 50 frames run since the state was loaded, not the 90 since the console started.
    EXPECT_TRUE(text.ends_with("\nend 50\n")) << text;
    const Result replayed = Run(With(fromState, {"--replay", File("after.rec")}));
    ASSERT_EQ(replayed.Status, 0) << replayed.Err;
    EXPECT_EQ(replayed.OutLines().front(), recorded.OutLines().front()) << "RAM";
    // The keys did move the game: without them the state goes on elsewhere.
    EXPECT_NE(Run(fromState).OutLines().front(), recorded.OutLines().front());
}

TEST_F(HeadlessStates, RefusedStatesAndRecordingsGiveStatus1AndNoOutput) {
    // Made with the cartridge that the cases below run, so a damaged copy of it is refused for its
    // damage and not for its cartridge.
    ASSERT_EQ(Run({Cart("kernel"), "--frames", "30", "--save-state", File("good.state")}).Status, 0);
    // Both files are valid in themselves; what makes them unfit below is that they come from
    // another cartridge.
    ASSERT_EQ(Run({Cart("playfield"), "--frames", "30", "--save-state", File("other.state"), "--record",
                   File("other.rec")})
                  .Status,
              0);
    const std::string good = ReadFile(File("good.state"));
    std::string flipped = good;
    // Flips one bit inside the saved state and leaves the length and the header alone, so the
    // checksum is what gives it away.
    flipped[StateFileFormat::StateOffset + 1000] ^= 0x01;
    std::string future = good;
    // Only the version byte changes, to one above the version this build writes.
    future[StateFileFormat::VersionOffset] = static_cast<char>(StateFileFormat::Version + 1);
    // The fixed seed gives the same noise on every run, so a failure can be repeated. The noise is
    // as long as a good state, so its length cannot be the reason for refusing it.
    std::mt19937 random(18);
    std::string noise(good.size(), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteFile(File("truncated.state"), good.substr(0, good.size() / 2));
    WriteFile(File("flipped.state"), flipped);
    WriteFile(File("future.state"), future);
    WriteFile(File("random.state"), noise);
    // The first line is right, but a single digit is no sha256, which takes 64 hex digits.
    WriteFile(File("bad.rec"), "tenbrook-recording 1\nsha256 0\n");

    // Each row is one bad input and a piece of text that stderr must contain. missing.state is
    // never made, and its message has to name the file.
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
        // Asks for all four kinds of output at once, so that a file opened before the input was
        // checked would show up below.
        const Result r = Run(With({Cart("kernel"), "--png", File("out.png"), "--wav", File("out.wav"), "--save-state",
                                   File("out.state"), "--record", File("out.rec")},
                                  c.Args));
        // The tests here expect three failure statuses: 1 for an input that is refused, 2 for
        // wrong arguments and 3 for an output that cannot be written.
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        for (const char* output : {"out.png", "out.wav", "out.state", "out.rec"})
            EXPECT_FALSE(fs::exists(File(output))) << output;
    }
}

TEST_F(HeadlessStates, ArgumentErrorsAndUnwritableFiles) {
    WriteFile(File("run.rec"), "");
    // --replay and --key exclude each other, so both orders are tried. An option that ends the
    // line lacks its file name.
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
    // A path below a regular file fails for root too, whom a folder without write permission would
    // not stop.
    for (const char* option : {"--save-state", "--record"}) {
        const Result r = Run({Cart("kernel"), "--frames", "2", option, File("plain") + "/x"});
        EXPECT_EQ(r.Status, 3) << option;
        EXPECT_NE(r.Err.find(File("plain") + "/x"), std::string::npos) << r.Err;
    }
}

// What lstat says a path is: a refused output leaves it as it was.
mode_t TypeOf(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so fifo-link counts as a link and not as a fifo. A path that
    // does not exist gives 0, which lets no-folder/out be compared before and after like the
    // others.
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Every output option against every kind of path that is not a regular file, and every input
// option against every kind of path that is not one or is too large: the run ends at once with
// its status and the reason, and leaves the path as it was and no file beside it.
TEST_F(HeadlessStates, PathsThatAreNotRegularFilesAreRefused) {
    // Making a device node takes privileges, so failure here just leaves its rows out. The node is
    // the test's own, so a run that replaced it would not harm the real /dev/null.
    const bool devices = ::mknod(File("device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; // /dev/null's numbers
    // Opening a fifo with nobody at the other end can block. Run would then kill the program after
    // a minute, and its status would not be the expected one.
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    // Reading this to its end would never finish.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(File("fifo"), dir / "fifo-link");
    WriteFile(File("huge"), "");
    // 5 << 30 is 5 GiB, more than 32 bits hold, hence the wide type. Growing the file writes no
    // data, so on file systems with sparse files it takes hardly any space.
    fs::resize_file(File("huge"), std::uintmax_t{5} << 30);

    struct Output {
        const char* Path;
        std::string Reason;
    };
    std::vector<Output> outputs = {{"fifo", "it is not a regular file"},
                                   {"fifo-link", "it is not a regular file"},
                                   {"folder", "it is a folder"},
                                   {"no-folder/out", "its folder " + File("no-folder") + " does not exist"}};
    if (devices) outputs.push_back({"device", "it is not a regular file"});
    else std::printf("no character device of our own can be made here: its rows are skipped\n");
    for (const char* option : {"--save-state", "--record", "--png", "--wav"})
        for (const Output& o : outputs) {
            SCOPED_TRACE(std::string(option) + " " + o.Path);
            // Taken before the run, to show afterwards that no regular file was put in the path's
            // place.
            const mode_t type = TypeOf(File(o.Path));
            const Result r = Run({Cart("kernel"), "--frames", "2", option, File(o.Path)});
            EXPECT_EQ(r.Status, 3) << r.Err;
            EXPECT_NE(r.Err.find(File(o.Path) + "': " + o.Reason), std::string::npos) << r.Err;
            // One line means that the run stopped at the first reason and did not go on to a
            // second error.
            EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
            EXPECT_EQ(TypeOf(File(o.Path)), type) << "the path was replaced";
            EXPECT_FALSE(fs::exists(dir / "no-folder")) << "a missing folder was made";
        }

    struct Input {
        const char* Path;
        std::string Reason;
    };
    std::vector<Input> inputs = {{"fifo", "it is not a regular file"},
                                 {"fifo-link", "it is not a regular file"},
                                 {"zero", "it is not a regular file"},
                                 {"folder", "it is a folder"}};
    if (devices) inputs.push_back({"device", "it is not a regular file"});
    for (const char* option : {"--load-state", "--replay"}) {
        // The reason names the kind of file expected, so this row is made anew for each option and
        // taken off at the end of the pass. Left in, the state's wording would be checked against
        // --replay and fail.
        inputs.push_back({"huge", std::string("it is too large to be ") +
                                      (option == std::string("--replay") ? "a recording" : "a state")});
        for (const Input& i : inputs) {
            SCOPED_TRACE(std::string(option) + " " + i.Path);
            const Result r = Run({Cart("kernel"), "--frames", "2", "--png", File("out.png"), option, File(i.Path)});
            EXPECT_EQ(r.Status, 1) << r.Err;
            EXPECT_NE(r.Err.find("cannot read " + File(i.Path) + ": " + i.Reason), std::string::npos) << r.Err;
            EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
            EXPECT_FALSE(fs::exists(File("out.png")));
        }
        inputs.pop_back();
    }
}

// Every output file the runner writes, through a link or not, gets the mode a new file gets
// (0644 under the usual umask); a link at the path stays a link to the file written.
TEST_F(HeadlessStates, OutputsGetTheUmasksModeAndLinksStay) {
    // Starts with mode 0600, so the 0644 expected below cannot have been carried over from the old
    // file.
    WriteFile(File("real.state"), "old");
    ::chmod(File("real.state").c_str(), 0600);
    // The target is relative, so it is looked up from the link's own folder.
    fs::create_symlink("real.state", dir / "link.state");
    // Run is not used because the umask must be set in the shell that starts the program, and
    // because its out and err files would add to the count at the end. Under umask 022 a file
    // created with 0666 gets 0644.
    const std::string command = "umask 022; exec timeout -k 5 60 '" + Binary + "' '" + Cart("kernel") +
                                "' --frames 2 --save-state '" + File("link.state") + "' --record '" + File("out.rec") +
                                "' --png '" + File("out.png") + "' --wav '" + File("out.wav") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(TypeOf(File("link.state")), S_IFLNK);
    // The whole state has replaced the three bytes "old" in the file behind the link.
    EXPECT_EQ(ReadFile(File("real.state")).size(), StateFileLimit.MaxBytes);
    for (const char* name : {"real.state", "out.rec", "out.png", "out.wav"}) {
        struct stat info {};
        ASSERT_EQ(::stat(File(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 07777, 0644u) << name;
    }
    // The five are real.state, link.state, out.rec, out.png and out.wav.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5) << "a temporary file stayed";
}

} // namespace
