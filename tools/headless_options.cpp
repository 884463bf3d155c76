/*
 * Turns the runner's command line into HeadlessOptions and builds the text --help prints.
 * ParseHeadlessOptions walks the arguments once, left to right, and gives frame numbers and key
 * events to two small parsers. Rules about options that exclude each other wait until the walk is
 * over, so the order of the arguments does not matter to them. The usage text and the key parser
 * read the same ConsoleInputTable, so the names shown are the names accepted. The first problem
 * found ends the parse with a message in error, and the options may then be partly filled.
 */
#include "tools/headless_options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "frontend/input/console_inputs.h"
#include "frontend/netplay/udp_transport.h"
#include "frontend/options/text_builder.h"
#include "tenbrook/timing.h"

namespace {

// Numbers that also rule the emulation are added from Timing, and the key names from the inputs'
// table, so the help follows a change to either. The rest is plain text whose column layout is
// kept by hand.
constexpr void WriteHeadlessUsage(TextBuilder& text) {
    text.Add("usage: tenbrook-headless CARTRIDGE [--frames N] [--png FILE] [--wav FILE] [--sound stream|loop]\n"
             "                         [--stereo] [--ram] [--key F:down:K] [--key F:up:K] ...\n"
             "                         [--save-state FILE] [--load-state FILE] [--record FILE] [--replay FILE]\n"
             "                         [--host [ADDRESS:]PORT | --join HOST[:PORT]] [--input-delay N]\n"
             "                         [--pace console] [--net-faults delay=MS,jitter=MS,loss=PERCENT,seed=S]\n"
             "       tenbrook-headless --help\n"
             "  --frames N    frames to run back to back (default 60, at most 4294967295)\n"
             "  --png FILE    surface after the last frame as a 320 x 300 RGB PNG\n"
             "  --wav FILE    the sound of every frame run (PCM, 2 channels, ");
    text.AddNumber(Timing::SampleRate);
    text.Add(" Hz), as --sound says\n"
             "  --sound loop  --wav writes each frame's ");
    text.AddNumber(Timing::SamplesPerFrame);
    text.Add("-sample buffer, 8-bit unsigned levels 0..120\n"
             "                (the default)\n"
             "  --sound stream\n"
             "                --wav writes the player's stream: each frame the samples of its own\n"
             "                duration at the console's pace (a frame of no line: one ");
    text.AddNumber(Timing::OrdinaryFrameLines);
    text.Add("-line\n"
             "                period), 16-bit signed, as the player plays it: both channels mixed\n"
             "                into both speakers, below -1 dBFS at the loudest, through a 20 Hz\n"
             "                high-pass, so that it swings around 0 and a silence settles at 0\n"
             "  --stereo      with --sound stream: channel 0 on the left, channel 1 on the right\n"
             "  --ram         print RAM 0x80-0xFF after the last frame as 256 lower-case hex digits\n"
             "  --key F:down:K, --key F:up:K\n"
             "                press or release key K before frame F (1-based); K is one of\n");
    text.Add("                ");
    // Empty before the first name and a space from then on, so the list has no space at either
    // end.
    std::string_view separator;
    for (const ConsoleInputRow& row : ConsoleInputTable) {
        text.Add(separator);
        text.Add(row.Headless);
        separator = " ";
    }
    text.Add("\n");
    text.Add("  --save-state FILE  the machine's state after the last frame\n"
             "  --load-state FILE  a state loaded after the cartridge, before the first frame (frames\n"
             "                     count from there)\n"
             "  --record FILE      the inputs of every frame run, as a recording\n"
             "  --replay FILE      a recording's inputs for the frames run, in place of --key; a state\n"
             "                     beside it (FILE.state) is loaded first\n"
             "  --host [ADDRESS:]PORT\n"
             "                one side of a netplay game: waits for the other player on UDP PORT (0: one\n"
             "                the system picks, told on standard error) and plays the left joystick and\n"
             "                the switches; runs until frame N is confirmed on both sides\n"
             "  --join HOST[:PORT]\n"
             "                the other side: plays the right joystick with the keys of the left one\n"
             "                (port 23600 unless given)\n"
             "  --input-delay N    netplay input delay in frames, 0 to 4 (default 1; the host's counts)\n"
             "  --pace console     netplay frames at the console's rate (else as fast as the peer allows)\n"
             "  --net-faults delay=MS,jitter=MS,loss=PERCENT,seed=S\n"
             "                delays and drops the netplay packets this side sends\n"
             "  -h, --help    print this text and exit\n"
             "The last output line is: frames=N status=S lines=L fps=R\n"
             "  (netplay adds: rollbacks=R max_rollback=M waits=W, frames run again, the deepest\n"
             "  rollback and frames that waited for the other player)\n"
             "  N  frames run\n"
             "  S  how the last frame ended:\n"
             "       0  it ran all ");
    text.AddNumber(Timing::MostFrameLines);
    text.Add(" lines without a vertical sync\n"
             "       4  it ended at a VSYNC write (bit 1 set), the normal end of a game's frame\n"
             "      -1  the processor is jammed on a JAM opcode; every later frame stops there\n"
             "  L  lines the last frame drew before it ended\n"
             "  R  frames emulated per second of run time\n"
             "Exit status: 0 done or help shown, 1 cartridge, state or recording refused or not read,\n"
             "             or the netplay game refused, lost or never joined (within 10 s),\n"
             "             2 bad arguments, 3 PNG, WAV, state or recording file not written.\n");
}

} // namespace

// Stands outside the unnamed namespaces because other files use it. A const pointer at namespace
// scope would be local to this file, but the header's extern declaration, seen first, gives it
// external linkage.
const char* const HeadlessUsage = BuiltText<WriteHeadlessUsage>.data();

namespace {

// A decimal count from 1 to MaxFrames, digits only, leading zeros allowed.
bool ParseFrameNumber(std::string_view text, uint32_t& value) {
    // Each failure leaves value as it was. The digit check below also refuses signs, spaces and an
    // empty field such as the one in ":down:K".
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // For a text of zeros alone the search returns npos, and removing more characters than there
    // are is undefined, so the count is capped at the size: "000" becomes empty and is refused,
    // "0060" becomes "60".
    const std::size_t zeros = std::min(text.find_first_not_of('0'), text.size());
    text.remove_prefix(zeros);
    // Ten digits reach at most 9999999999, which 64 bits hold. The range is therefore checked
    // before narrowing: 4294967296 is refused and does not wrap to 0.
    uint64_t count = 0;
    if (text.empty() || text.size() > 10) return false; // all zeros, or beyond 32 bits
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc() || end != text.data() + text.size() || count < 1 || count > MaxFrames) return false;
    value = static_cast<uint32_t>(count);
    return true;
}

// Splits FRAME:ACTION:KEY at the first two colons. The fields of key are filled as they are read,
// so after a false return it may hold a frame or a direction and must be dropped.
bool ParseKey(std::string_view text, KeyEvent& key) {
    const auto first = text.find(':');
    if (first == std::string_view::npos) return false;
    const auto second = text.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    if (!ParseFrameNumber(text.substr(0, first), key.Frame)) return false;
    // In "30:down:K" the colons are at 2 and 7, so the action starts at 3 and has 7 - 2 - 1 = 4
    // characters.
    const std::string_view action = text.substr(first + 1, second - first - 1);
    if (action == "down")
        key.Down = true;
    else if (action == "up")
        key.Down = false;
    else
        return false;
    const std::string_view name = text.substr(second + 1);
    // The match is exact, upper and lower case included. An unknown name runs off the end of the
    // table and fails the whole event.
    for (const ConsoleInputRow& row : ConsoleInputTable) {
        if (name == row.Headless) {
            key.VirtualKey = row.DefaultKey; // the runner keeps the default keys
            return true;
        }
    }
    return false;
}

} // namespace

// Writes only what the arguments name, so options should come in with its defaults. A repeated
// option replaces the earlier value, except --key, which adds an event each time.
bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& options, std::string& error) {
    bool haveCartridge = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Options that only store a file name share one branch below through this pointer; it is
        // null for every other argument.
        std::string* const file = arg == "--save-state" ? &options.SaveStateFile
                                  : arg == "--load-state" ? &options.LoadStateFile
                                  : arg == "--record"     ? &options.RecordFile
                                  : arg == "--replay"     ? &options.ReplayFile
                                                          : nullptr;
        // This one check covers the argv[++i] in every branch below. An option that takes a value
        // but is missing from this list would read argv[argc], a null pointer, when it comes last.
        const bool takesValue = arg == "--frames" || arg == "--png" || arg == "--wav" || arg == "--key" ||
                                arg == "--sound" || arg == "--host" || arg == "--join" || arg == "--input-delay" ||
                                arg == "--pace" || arg == "--net-faults" || file != nullptr;
        if (takesValue && i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        // Returns before the checks after the loop, so help needs no cartridge. A value is
        // consumed together with its option, so in "--png --help" the second word is a file name
        // and no help is shown.
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
            return true;
        }
        if (arg == "--frames") {
            const std::string_view value = argv[++i];
            if (!ParseFrameNumber(value, options.Frames)) {
                error = "--frames needs a whole number from 1 to " + std::to_string(MaxFrames) + ", not '" + std::string(value) + "'";
                return false;
            }
        } else if (arg == "--png") {
            options.PngFile = argv[++i];
            // An empty name means "no picture" in the options, so accepting one would silently
            // drop the output asked for. The other file options refuse it for the same reason.
            if (options.PngFile.empty()) {
                error = "--png needs a file name";
                return false;
            }
        } else if (arg == "--wav") {
            options.WavFile = argv[++i];
            if (options.WavFile.empty()) {
                error = "--wav needs a file name";
                return false;
            }
        } else if (file) {
            *file = argv[++i];
            if (file->empty()) {
                error = std::string(arg) + " needs a file name";
                return false;
            }
        } else if (arg == "--sound") {
            const std::string_view value = argv[++i];
            if (value != "stream" && value != "loop") {
                error = "--sound needs stream or loop, not '" + std::string(value) + "'";
                return false;
            }
            options.SoundStream = value == "stream";
            // SoundStream is false both by default and after --sound loop; this flag tells the two
            // apart for the netplay check at the end.
            options.SoundGiven = true;
        } else if (arg == "--host" || arg == "--join") {
            const std::string value = argv[++i];
            // Digits alone are a port for --host, but for --join they go to SplitHostPort like any
            // other text.
            const bool bare = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
            std::string host;
            if (arg == "--host" && bare) {
                // Read into 32 bits so that 65536 is seen and refused, not wrapped to 0, which is
                // a valid request here for a port the system picks.
                uint32_t port = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
                if (ec != std::errc() || end != value.data() + value.size() || port > 65535) {
                    error = "--host needs a port from 0 to 65535, not '" + value + "'";
                    return false;
                }
                options.NetPort = static_cast<uint16_t>(port);
            } else if (!SplitHostPort(value, DefaultNetplayPort, host, options.NetPort, error)) {
                // Puts the option's name in front of the message SplitHostPort left in error.
                error = std::string(arg) + ": " + error;
                return false;
            }
            if (arg == "--host") {
                options.NetHost = true;
                // A bare port names no address, so NetBind becomes empty, which means listening on
                // every address.
                options.NetBind = bare ? std::string() : host;
            } else {
                options.NetJoin = host;
            }
        } else if (arg == "--input-delay") {
            const std::string_view value = argv[++i];
            // Exactly one character is allowed, which refuses "04" and "-1" and makes the
            // subtraction below enough: '3' - '0' is 3.
            if (value.size() != 1 || value[0] < '0' || value[0] > '4') {
                error = "--input-delay needs a number of frames from 0 to 4, not '" + std::string(value) + "'";
                return false;
            }
            options.InputDelay = static_cast<uint8_t>(value[0] - '0');
        } else if (arg == "--pace") {
            const std::string_view value = argv[++i];
            if (value != "console") {
                error = "--pace needs console, not '" + std::string(value) + "'";
                return false;
            }
            options.PaceConsole = true;
        } else if (arg == "--net-faults") {
            if (!ParseLinkFaults(argv[++i], options.NetFaults, error)) return false;
        } else if (arg == "--stereo") {
            options.Stereo = true;
        } else if (arg == "--ram") {
            options.PrintRam = true;
        } else if (arg == "--key") {
            const std::string_view value = argv[++i];
            // A fresh event for each --key, added only once it has parsed in full. Events keep the
            // command line's order and are not sorted by frame.
            KeyEvent key{};
            if (!ParseKey(value, key)) {
                error = "--key needs FRAME:down:KEY or FRAME:up:KEY, not '" + std::string(value) + "'";
                return false;
            }
            options.Keys.push_back(key);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Only arguments longer than one character count as options, so a lone "-" goes on to
            // be taken as the cartridge's name.
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        } else if (haveCartridge) {
            error = "only one cartridge, not also '" + std::string(arg) + "'";
            return false;
        } else {
            options.Cartridge = arg;
            haveCartridge = true;
        }
    }
    // From here on the checks see the whole command line, whichever option came first.
    if (!haveCartridge) {
        error = "no cartridge given";
        return false;
    }
    if (!options.ReplayFile.empty() && !options.Keys.empty()) {
        error = "--replay takes the inputs from the recording: no --key with it";
        return false;
    }
    if (options.NetHost && !options.NetJoin.empty()) {
        error = "--host and --join are the two sides of a game: one of them";
        return false;
    }
    if (options.Netplay() && !options.ReplayFile.empty()) {
        error = "a netplay game takes its inputs from the players: no --replay with it";
        return false;
    }
    if (options.Netplay() && options.SoundGiven && !options.SoundStream) {
        error = "a netplay game's frames make the sound stream's samples: no --sound loop with it";
        return false;
    }
    // Must follow the check above: set any earlier, it would hide an explicit --sound loop.
    // Without --sound, a netplay game gets the stream here.
    if (options.Netplay()) options.SoundStream = true;
    // Only the joiner is refused; a host may load a state to start the game from.
    if (!options.NetJoin.empty() && !options.LoadStateFile.empty()) {
        error = "the joiner's game starts from the host's state: no --load-state with --join";
        return false;
    }
    return true;
}
