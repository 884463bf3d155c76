/*
 * Turns the command line into a PlayerOptions and a PlayerCommand, and supplies the help text.
 * ParsePlayerOptions walks the arguments once from left to right, an option with a value consuming
 * the argument after it, and checks combinations once all are known. The help text is put together
 * during compilation from fixed text and the PlayerKeys table. Ports go through ParsePort after
 * --host and through SplitHostPort after --join.
 */
#include "frontend/options/player_options.h"

#include <charconv>
#include <string_view>

#include "frontend/input/player_keys.h"
#include "frontend/netplay/udp_transport.h"
#include "frontend/options/text_builder.h"

namespace {

// The column where a key line's description starts.
constexpr std::size_t KeyHelpColumn = 26;
// Two columns of indent plus the name must stay below 26, so a name may have up to 23 characters.
// A longer one would still get PadTo's single space, but its description would start out of line
// with the others.
static_assert([] {
    for (const PlayerKey& key : PlayerKeys)
        if (2 + std::string_view(key.Keys).size() >= KeyHelpColumn) return false;
    return true;
}(), "every player key's name leaves a space before its description");

// BuildText runs this twice, first to count the characters and then to copy them into an array of
// that size, so both runs must add exactly the same text. Everything called here has to be usable
// in a constant expression.
constexpr void WritePlayerUsage(TextBuilder& text) {
    text.Add("usage: tenbrook [OPTIONS] [CARTRIDGE]\n"
             "Plays Atari 2600 (VCS) cartridge images. With CARTRIDGE (a .bin file of 2, 4, 8, 12 or\n"
             "16 KB) the game starts at once, as through File > Load.\n"
             "\n"
             "Options:\n"
             "  --pace console  frames follow the console's own time: 59.9 per second for a 262-line\n"
             "                  frame (the default)\n"
             "  --pace 11ms     the original pacing: a frame that ends at vertical sync waits for the\n"
             "                  next tick of an 11 ms timer (about 91 frames per second)\n"
             "  --sound stream  the sound as one stream at the console's pace, about 40 ms behind the\n"
             "                  picture (the default)\n"
             "  --sound loop    the original sound: a looping buffer that each frame overwrites\n"
             "  --stereo        with --sound stream: channel 0 on the left speaker, channel 1 on the\n"
             "                  right (both are mixed into both otherwise, as on the console's one)\n"
             "  --games DIR     read the catalogue's cartridge files from DIR instead of the folder\n"
             "                  the player was started in\n"
             "  --report-fps    while a game runs, write fps=N (frames in the last second) to standard\n"
             "                  error once a second, and with --sound stream also\n"
             "                  sound queued_ms=N underruns=K skips=S (the queue, the underruns of\n"
             "                  the run, the short stretches dropped or repeated to hold the delay)\n"
             "  --record FILE   record the inputs of CARTRIDGE's run, from its start to its end, into\n"
             "                  FILE (text: see the README); with --host or --join both players'\n"
             "                  inputs, and FILE.state beside it for a game begun under way\n"
             "  --replay FILE   play CARTRIDGE with the inputs of the recording FILE; the console's\n"
             "                  keys and pads do nothing, the player's own keys work\n"
             "  --host [PORT]   host a netplay game of CARTRIDGE on UDP port PORT (default: the port\n"
             "                  last used, at first 23600); the other player joins it\n"
             "  --join HOST[:PORT]\n"
             "                  join the netplay game HOST runs (a name or an address; [V6]:PORT for\n"
             "                  IPv6; port 23600 unless given) with the same CARTRIDGE\n"
             "  --input-delay N netplay input delay in frames, 0 to 4 (default 1; the host's counts)\n"
             "  --help          show this text and exit\n"
             "  --version       show the version and exit\n"
             "  --              end of options: the next argument is the cartridge\n"
             "\n"
             "Keys, in the game's window (letters with or without Shift):\n"
             "  Arrow keys, Space       left joystick (player 0) and its fire button; Left/Right also\n"
             "                          turn paddle 0\n"
             "  W, A, S, D, Ctrl        right joystick (player 1) and its fire button\n"
             "  F1 / F2                 console Reset / Select, held while the key is down\n"
             "  F3                      colour / black-and-white switch\n"
             "  F4 / F5                 difficulty switch of player 0 / player 1\n");
    // Rows come from the table, so a key added there appears in the help without a change here.
    for (const PlayerKey& key : PlayerKeys) {
        text.Add("  ");
        text.Add(key.Keys);
        // PadTo measures from the last newline: a name of 5 characters ends at column 7 and gets
        // 19 spaces.
        text.PadTo(KeyHelpColumn);
        text.Add(key.Help);
        text.Add("\n");
    }
    text.Add("Mouse: the top tenth of the game's window holds a Reset and a Select button at its left.\n"
             "A cartridge file dropped on either window starts as through File > Load; File > Recent\n"
             "lists the last eight games started.\n"
             "\n"
             "Gamepads: the first pad connected plays the left joystick (player 0), the second the\n"
             "right one (player 1). D-pad or left stick move, A or B fire, Start holds Reset, Back\n"
             "holds Select. Pads can be plugged in and out during a game; keys and pads work together.\n"
             "Options > Keyboard: select an input and press its new key (a key already used changes\n"
             "places; Escape always ends a game and closes that window). Options > Players swaps the\n"
             "players' keys and pads. Both choices are kept in $XDG_CONFIG_HOME/Tenbrook/Tenbrook.conf.\n"
             "\n"
             "Exit status: 0 normally, 1 without a display to open a window on, 2 for bad arguments.\n");
}

// A port number of 1 to 65535 in decimal digits only.
bool ParsePort(std::string_view text, uint16_t& port) {
    // from_chars takes no sign or leading space for an unsigned, and reports a number too large
    // for it as a failure. The end check refuses trailing characters, and port is written only
    // after all checks pass.
    unsigned value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// An empty text is not a number, so an empty argument after --host is not taken for a port.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

// BuiltText has static storage and ends with a NUL, so the pointer serves as a C string for the
// program's whole life.
const char* const PlayerUsage = BuiltText<WritePlayerUsage>.data();

// Options are written as they are met, so after a result other than Run they may be partly filled.
// When an option with a value is repeated, the last value stands.
PlayerCommand ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
    // Set by "--"; from then on an argument such as "-game.bin" is a cartridge.
    bool optionsEnded = false;
    // Kept apart from options.Cartridge because an empty argument also takes the cartridge's
    // place; a second one is refused even then.
    bool haveCartridge = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is too short to be an option and counts as the cartridge.
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (haveCartridge) {
                error = "only one cartridge, not also '" + std::string(arg) + "'";
                return PlayerCommand::Usage;
            }
            options.Cartridge = arg;
            haveCartridge = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once, leaving later arguments unread: "--help --bogus" shows the help,
            // while "--bogus --help" is an error.
            return PlayerCommand::Help;
        } else if (arg == "--version") {
            return PlayerCommand::Version;
        } else if (arg == "--stereo") {
            options.Stereo = true;
        } else if (arg == "--report-fps") {
            options.ReportFps = true;
        } else if (arg == "--games") {
            // An empty folder is refused because an empty GamesDirectory means the option was not
            // given. The value is not checked for a leading dash, so a following option would be
            // taken as the folder.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                error = "--games needs a folder";
                return PlayerCommand::Usage;
            }
            // The increment consumes the value, so the loop does not see it as a cartridge.
            options.GamesDirectory = argv[++i];
        } else if (arg == "--sound") {
            if (i + 1 >= argc) {
                error = "--sound needs a value: stream or loop";
                return PlayerCommand::Usage;
            }
            const std::string_view value = argv[++i];
            if (value == "stream") {
                options.Sound = SoundMode::Stream;
            } else if (value == "loop") {
                options.Sound = SoundMode::Loop;
            } else {
                error = "--sound needs stream or loop, not '" + std::string(value) + "'";
                return PlayerCommand::Usage;
            }
        } else if (arg == "--record" || arg == "--replay") {
            // An empty name has to be refused here: the checks after the loop read an empty
            // RecordFile or ReplayFile as not asked for.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                error = std::string(arg) + " needs a file";
                return PlayerCommand::Usage;
            }
            (arg == "--record" ? options.RecordFile : options.ReplayFile) = argv[++i];
        } else if (arg == "--host") {
            // Without a port NetPort is left alone; its initial 0 stands for the port kept in the
            // settings.
            options.Net = PlayerOptions::Netplay::Host;
            // The port is optional: a next argument of digits only is the port, anything else the
            // cartridge or another option.
            if (i + 1 < argc && AllDigits(argv[i + 1])) {
                // The text is known to be digits, so what fails here is the range, as with 0 or
                // 70000. The index has already moved, so argv[i] in the message is the port.
                if (!ParsePort(argv[++i], options.NetPort)) {
                    error = "--host needs a port from 1 to 65535, not '" + std::string(argv[i]) + "'";
                    return PlayerCommand::Usage;
                }
            }
        } else if (arg == "--join") {
            if (i + 1 >= argc) {
                error = "--join needs the host: HOST[:PORT]";
                return PlayerCommand::Usage;
            }
            options.Net = PlayerOptions::Netplay::Join;
            const std::string value = argv[++i];
            // SplitHostPort allows port 0, which NetPort uses for not given, so it is refused
            // here. Its own message is replaced by one naming the option and the range from 1.
            if (!SplitHostPort(value, DefaultNetplayPort, options.NetHost, options.NetPort, error) ||
                options.NetPort == 0) {
                error = "--join needs HOST[:PORT] with a port from 1 to 65535, not '" + value + "'";
                return PlayerCommand::Usage;
            }
        } else if (arg == "--input-delay") {
            // A missing value becomes an empty one, so the length test below catches both; the
            // message quotes the value only if there was an argument.
            const std::string_view value = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            // One character from 0 to 4 is accepted, so "04" and "10" are both refused.
            if (value.size() != 1 || value[0] < '0' || value[0] > '4') {
                error = "--input-delay needs a number of frames from 0 to 4" +
                        (i + 1 < argc ? ", not '" + std::string(value) + "'" : std::string());
                return PlayerCommand::Usage;
            }
            // Digit characters are consecutive, so '3' - '0' gives 3. InputDelay starts at -1,
            // which keeps an explicit 0 distinct from no option.
            options.InputDelay = value[0] - '0';
            ++i;
        } else if (arg == "--pace") {
            if (i + 1 >= argc) {
                error = "--pace needs a value: console or 11ms";
                return PlayerCommand::Usage;
            }
            // The value is matched exactly, including case; Pace keeps its default when the option
            // is absent.
            const std::string_view value = argv[++i];
            if (value == "console") {
                options.Pace = PacingMode::Console;
            } else if (value == "11ms") {
                options.Pace = PacingMode::Timer11ms;
            } else {
                error = "--pace needs console or 11ms, not '" + std::string(value) + "'";
                return PlayerCommand::Usage;
            }
        } else {
            // Reached by arguments of two or more characters that start with a dash and match no
            // name above. Forms such as "--pace=console" end here too, since a value has to be its
            // own argument.
            error = "unknown option '" + std::string(arg) + "'";
            return PlayerCommand::Usage;
        }
    }
    // Combinations are checked after the loop so that the order of arguments does not matter: the
    // cartridge may come before or after --record.
    if (!options.RecordFile.empty() && !options.ReplayFile.empty()) {
        error = "--record and --replay do not go together";
        return PlayerCommand::Usage;
    }
    if ((!options.RecordFile.empty() || !options.ReplayFile.empty()) && options.Cartridge.empty()) {
        error = "--record and --replay need a cartridge";
        return PlayerCommand::Usage;
    }
    // Recording is allowed in a netplay game, so just the cartridge and --replay are checked here.
    if (options.Net != PlayerOptions::Netplay::None) {
        if (options.Cartridge.empty()) {
            error = options.Net == PlayerOptions::Netplay::Host ? "--host needs a cartridge" : "--join needs a cartridge";
            return PlayerCommand::Usage;
        }
        if (!options.ReplayFile.empty()) {
            error = "--replay is for a game played here alone, not with --host or --join";
            return PlayerCommand::Usage;
        }
    }
    return PlayerCommand::Run;
}
