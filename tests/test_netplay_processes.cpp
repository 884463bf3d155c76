// Two tenbrook-headless processes playing one netplay game over UDP on 127.0.0.1, each side with
// its own key script, with and without the faults of a bad connection: both sides end with the
// same RAM, picture, sound and recording, and a local replay of the recording gives them again. A
// joiner with another cartridge is refused on both sides; a side whose peer vanishes ends.
#include "tests/test_headless_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace headless_test;
using Clock = std::chrono::steady_clock;

// A runner started in the background, its output in files of the test's folder.
class Child {
public:
    Child(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) : Err(err) {
        std::vector<std::string> all = {Binary};
        all.insert(all.end(), args.begin(), args.end());
        Pid = fork();
        if (Pid == 0) {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0) _exit(126);
            dup2(outFd, 1);
            dup2(errFd, 2);
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(Binary.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (Pid > 0 && !Reaped) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    // Waits (at most a minute and a half: the child's own timeout) for the line on standard error.
    std::string WaitForError(const std::string& text) const {
        for (int i = 0; i < 9'000; ++i) {
            const std::string err = ReadFile(Err);
            if (const std::size_t at = err.find(text); at != std::string::npos) return err.substr(at + text.size());
            int status = 0;
            if (waitpid(Pid, &status, WNOHANG) == Pid) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    // The exit status; a child still running after a minute and a half is killed (-1).
    int Wait() {
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 9'000 && !(ended = waitpid(Pid, &status, WNOHANG) == Pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &status, 0);
            status = -1;
        }
        Reaped = true;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill() const { kill(Pid, SIGKILL); }

private:
    pid_t Pid = -1;
    bool Reaped = false;
    fs::path Err;
};

struct Match {
    const char* Name;
    const char* Cartridge;
    const char* Faults; // nullptr: none
};

void PrintTo(const Match& match, std::ostream* out) { *out << match.Name; }

class NetplayProcesses : public HeadlessRun, public ::testing::WithParamInterface<Match> {
protected:
    // A key script: the keys pressed and let go in turns, a different pattern for each side.
    static std::vector<std::string> Keys(const std::vector<std::string>& names, uint32_t period, uint32_t frames) {
        std::vector<std::string> args;
        uint32_t frame = 3;
        for (std::size_t turn = 0; frame + period < frames; ++turn, frame += period) {
            const std::string& key = names[turn % names.size()];
            args.insert(args.end(), {"--key", std::to_string(frame) + ":down:" + key, "--key",
                                     std::to_string(frame + period / 2 + turn % 3) + ":up:" + key});
        }
        return args;
    }

    struct Side {
        int Status;
        std::string Out, Err;
    };

    // Host and joiner, the host on a port the system picks.
    std::pair<Side, Side> Play(const std::string& hostCart, const std::string& joinerCart, std::vector<std::string> hostArgs,
                               std::vector<std::string> joinerArgs, const std::string& loopback = "127.0.0.1") {
        hostArgs.insert(hostArgs.begin(), {hostCart, "--host", loopback + ":0"});
        Child host(hostArgs, dir / "host.out", dir / "host.err");
        const std::string port = host.WaitForError("on port ");
        EXPECT_FALSE(port.empty()) << ReadFile(dir / "host.err");
        joinerArgs.insert(joinerArgs.begin(), {joinerCart, "--join", loopback + ":" + port.substr(0, port.find('\n'))});
        Child joiner(joinerArgs, dir / "joiner.out", dir / "joiner.err");
        const int joinerStatus = joiner.Wait();
        const int hostStatus = host.Wait();
        return {{hostStatus, ReadFile(dir / "host.out"), ReadFile(dir / "host.err")},
                {joinerStatus, ReadFile(dir / "joiner.out"), ReadFile(dir / "joiner.err")}};
    }
};

TEST_P(NetplayProcesses, BothSidesAndTheReplayAgree) {
    const Match& match = GetParam();
    const std::string frames = "3000";
    auto sideArgs = [&](const std::string& name, std::vector<std::string> keys) {
        std::vector<std::string> args = {"--frames", frames, "--ram", "--png", File(name + ".png"), "--record",
                                         File(name + ".rec"), "--wav", File(name + ".wav"), "--sound", "stream"};
        if (match.Faults) args.insert(args.end(), {"--net-faults", std::string(match.Faults) + ",seed=" + std::to_string(name.size())});
        args.insert(args.end(), keys.begin(), keys.end());
        return args;
    };
    // The host starts a game (Reset) and plays the left joystick; the joiner's arrows and Space
    // move the right one.
    std::vector<std::string> hostKeys = {"--key", "5:down:f1", "--key", "9:up:f1"};
    for (const std::string& k : Keys({"right", "space", "left", "up", "down"}, 37, 3000)) hostKeys.push_back(k);
    const auto [host, joiner] =
        Play(Cart(match.Cartridge), Cart(match.Cartridge), sideArgs("host", hostKeys),
             sideArgs("joiner", Keys({"left", "space", "right", "down"}, 53, 3000)));
    ASSERT_EQ(host.Status, 0) << host.Err;
    ASSERT_EQ(joiner.Status, 0) << joiner.Err;
    const Result replay = Run({Cart(match.Cartridge), "--frames", frames, "--ram", "--png", File("replay.png"), "--wav",
                               File("replay.wav"), "--sound", "stream", "--replay", File("joiner.rec")});
    ASSERT_EQ(replay.Status, 0) << replay.Err;
    const auto hostLines = Result{0, host.Out, ""}.OutLines();
    const auto joinerLines = Result{0, joiner.Out, ""}.OutLines();
    ASSERT_EQ(hostLines.size(), 2u);
    ASSERT_EQ(joinerLines.size(), 2u);
    EXPECT_EQ(hostLines[0], joinerLines[0]);           // the RAM
    EXPECT_EQ(hostLines[0], replay.OutLines().at(0));
    EXPECT_NE(hostLines[1].find("rollbacks="), std::string::npos);
    EXPECT_EQ(ReadFile(File("host.png")), ReadFile(File("joiner.png")));
    EXPECT_EQ(ReadFile(File("host.png")), ReadFile(File("replay.png")));
    EXPECT_EQ(ReadFile(File("host.rec")), ReadFile(File("joiner.rec")));
    // The confirmed frames' sound, rollbacks or not, is the replay's.
    EXPECT_EQ(ReadFile(File("host.wav")), ReadFile(File("joiner.wav")));
    EXPECT_EQ(ReadFile(File("host.wav")), ReadFile(File("replay.wav")));
    // Both players' inputs are in it: the joiner's left arrow is the right joystick's left.
    EXPECT_NE(ReadFile(File("host.rec")).find(" fb 3f 80 80"), std::string::npos) << ReadFile(File("host.rec"));
    EXPECT_FALSE(fs::exists(File("host.rec.state"))); // the game began from the reset console
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, NetplayProcesses,
    ::testing::Values(Match{"GameCalm", "game", nullptr}, Match{"KernelCalm", "kernel", nullptr},
                      Match{"GameDelay40", "game", "delay=40,jitter=10"}, Match{"KernelDelay40", "kernel", "delay=40,jitter=10"},
                      Match{"GameLoss5", "game", "loss=5"}, Match{"KernelLoss5", "kernel", "loss=5"},
                      Match{"GameDelay80Loss10", "game", "delay=80,jitter=20,loss=10"},
                      Match{"KernelDelay80Loss10", "kernel", "delay=80,jitter=20,loss=10"}),
    [](const ::testing::TestParamInfo<Match>& info) { return std::string(info.param.Name); });

using NetplayProcessEnds = NetplayProcesses;

TEST_F(NetplayProcessEnds, AJoinerWithAnotherCartridgeIsRefusedOnBothSides) {
    // The host's refusal goes out through a slow link, after the host's game has ended.
    const auto [host, joiner] =
        Play(Cart("game"), Cart("kernel"), {"--frames", "100", "--net-faults", "delay=40,jitter=10"}, {"--frames", "100"});
    EXPECT_EQ(host.Status, 1);
    EXPECT_EQ(joiner.Status, 1);
    EXPECT_NE(joiner.Err.find("The host runs another cartridge (game.bin)"), std::string::npos) << joiner.Err;
    EXPECT_NE(host.Err.find("A player with another cartridge was refused."), std::string::npos) << host.Err;
}

TEST_F(NetplayProcessEnds, IPv6OnItsLoopbackAddress) {
    const auto [host, joiner] = Play(Cart("kernel"), Cart("kernel"), {"--frames", "300", "--ram"},
                                     {"--frames", "300", "--ram", "--key", "20:down:left"}, "[::1]");
    if (host.Status == 1 && host.Err.find("cannot listen") != std::string::npos) GTEST_SKIP() << "no IPv6 here: " << host.Err;
    ASSERT_EQ(host.Status, 0) << host.Err;
    ASSERT_EQ(joiner.Status, 0) << joiner.Err;
    EXPECT_EQ(host.Out.substr(0, 257), joiner.Out.substr(0, 257)); // the RAM
    EXPECT_NE(joiner.Err.find("the netplay game starts with [::1]:"), std::string::npos) << joiner.Err;
}

TEST_F(NetplayProcessEnds, AVanishingPeerEndsTheOtherSide) {
    Child host({Cart("kernel"), "--host", "127.0.0.1:0", "--frames", "1000000", "--pace", "console"}, dir / "host.out",
               dir / "host.err");
    const std::string port = host.WaitForError("on port ");
    ASSERT_FALSE(port.empty());
    Child joiner({Cart("kernel"), "--join", "127.0.0.1:" + port.substr(0, port.find('\n')), "--frames", "1000000", "--pace",
                  "console"},
                 dir / "joiner.out", dir / "joiner.err");
    ASSERT_NE(joiner.WaitForError("the netplay game starts"), "") << ReadFile(dir / "joiner.err");
    ASSERT_NE(host.WaitForError("the netplay game starts"), "") << ReadFile(dir / "host.err");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    joiner.Kill();
    const auto killed = Clock::now();
    EXPECT_EQ(joiner.Wait(), -1);
    EXPECT_EQ(host.Wait(), 1);
    // The lost rule's three seconds, not the connect time's ten: the time can only be longer on a
    // busy machine, never shorter.
    EXPECT_GE(Clock::now() - killed, std::chrono::milliseconds(2'900));
    EXPECT_NE(ReadFile(dir / "host.err").find("lost: no packet for 3 seconds"), std::string::npos) << ReadFile(dir / "host.err");
}

TEST_F(NetplayProcessEnds, NoJoinerEndsTheHostAfterTenSeconds) {
    const Result host = Run({Cart("kernel"), "--host", "127.0.0.1:0", "--frames", "10"});
    EXPECT_EQ(host.Status, 1);
    EXPECT_NE(host.Err.find("No other player came within 10 seconds."), std::string::npos) << host.Err;
}

using NetplayOptions = HeadlessRun;

TEST_F(NetplayOptions, BadNetplayArgumentsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--host", "70000"}, {"--host", "127.0.0.1:x"}, {"--join", ":23600"}, {"--join", "[::1"},
        {"--host", "1", "--input-delay", "5"}, {"--host", "1", "--pace", "fast"},
        {"--host", "1", "--net-faults", "loss=101"}, {"--host", "1", "--net-faults", "delay=4,wobble=2"},
        {"--host", "1", "--join", "a:1"}, {"--join", "a:1", "--load-state", "f"}, {"--host", "1", "--replay", "f"},
        {"--join", "a:1", "--sound", "loop"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> all = {Cart("kernel")};
        all.insert(all.end(), args.begin(), args.end());
        const Result result = Run(all);
        EXPECT_EQ(result.Status, 2) << args[0] << " " << args[1] << ": " << result.Err;
        EXPECT_NE(result.Err.find("usage:"), std::string::npos);
    }
}

} // namespace
