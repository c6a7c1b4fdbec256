/*
 * Turns the command line into an AppOptions, or into a text and an exit code for the caller to end
 * with. CLI11 splits the arguments and fills the fields directly, while numbers arrive as text and
 * are converted by hand afterwards. Help, parse errors and --version are settled first; then come
 * the checks on single values and on combinations, and the first one that fails ends parsing
 * through refuse. The option objects kept from the setup tell an option that was given from one
 * left out, which a field's value alone cannot always show.
 */
#include "app/options.h"

#include "app/version.h"
#include "engine/store/settings_store.h"
#include "extras/cpu_level.h"
#include "match/match_runner.h"
#include "monetisation/ad_network.h"
#include "monetisation/ad_settings.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

namespace bp {

namespace {

const char* kControls =
    "Controls (keyboard):\n"
    "  left player, both figures                           Space (or A, S)\n"
    "  left player's striker / keeper (two-button mode)    S / A\n"
    "  right player, both figures                          Enter (or L, ;)\n"
    "  right player's striker / keeper (two-button mode)   L / ;\n"
    "  back: close a panel, pause, quit from the menu      Escape\n"
    "  full screen                                         F11\n"
    "Hold a kick button to jump and wind the kick up; let go to kick. Click or touch the on-screen\n"
    "buttons. Game controllers: the first plays the left side, the second the right (A/RB/RT\n"
    "striker, X/LB/LT keeper); Back is the back key.\n";

// The default folder is looked up at run time, so the help shows the path that applies to this
// user. parseOptions builds this text on each call, even when no help is asked for.
std::string helpFooter() {
    return std::string("\n") + kControls + "\nData folder (settings.db, brawlpitch.log) unless --data-dir: " +
           SettingsStore::defaultDataDir().string() +
           "\n\nStored keys: brawlpitch store dump | get KEY | set KEY VALUE [--data-dir DIR]\n";
}

// Returns false in every case, so a failed check in parseOptions can fill in the message and leave
// in one statement. Code 2 is the same one parse errors get.
bool refuse(std::string& message, int& exitCode, const std::string& why) {
    message = "brawlpitch: " + why;
    exitCode = 2;
    return false;
}

// A number of seconds from the command line: finite, in [low or above, kMaxRunSeconds].
bool parseSeconds(const std::string& text, bool zeroAllowed, double& out) {
    // Parsed into a local and copied to out only after all checks, so a refused text leaves the
    // caller's default (900 for maxSeconds, -1 for at) as it was.
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use: "90s" yields 90 with end before the
    // s, so it is refused. An empty text fails through ec. "inf" and "nan" do parse, which is why
    // isfinite is needed. "1e3" is accepted as 1000.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    // With zeroAllowed, 0 passes and -0.5 fails; without it 0 fails as well. --at uses the first
    // form, --max-seconds the second.
    if (zeroAllowed ? v < 0 : v <= 0) return false;
    if (v > kMaxRunSeconds) return false;
    out = v;
    return true;
}

}  // namespace

// The store command starts its log entry with this same text, so a change here shows up there too.
std::string versionLine() {
    return std::string("brawlpitch ") + gameVersion() + " (revision " + sourceRevision() + ")";
}

// CLI11 writes into o while it parses, so after a false return o may be partly filled and must not
// be used. On true, message and exitCode are left untouched.
bool parseOptions(int argc, char** argv, AppOptions& o, std::string& message, int& exitCode) {
    CLI::App app{"Brawl Pitch 2K: an arcade football game. With no options, a window with the main menu."};
    app.footer(helpFooter());
    // Numbers are taken as text so that the checks below decide what is valid and word the refusal
    // themselves, instead of the library's conversion error.
    std::string frames, seed, maxSeconds, at;
    bool version = false;
    app.add_flag("--headless", o.headless, "Run without a window or audio device, at fixed 1/60 s frames");
    // The returned pointer belongs to app and is valid only as long as app lives. Its count() is
    // above 0 when the option was given, even with an empty value.
    auto* framesOpt = app.add_option("--frames", frames, "Headless: run at most this many frames, then exit");
    auto* modeOpt = app.add_option("--mode", o.mode, "Start this match directly: cpu, single or two (else the main menu)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of every random draw (a whole number)");
    auto* dirOpt = app.add_option("--data-dir", o.dataDir, "Where the stored settings and the log live");
    auto* serverOpt = app.add_option("--server", o.server,
                                     "Game server base address, e.g. http://127.0.0.1:8080 (default: a server of "
                                     "the game's own on loopback, its store in the data folder)");
    app.add_flag("--until-end", o.untilEnd, "Headless: run until the (first) match ends");
    auto* maxOpt = app.add_option("--max-seconds", maxSeconds,
                                  "Headless: cap on simulated seconds (match time with --mode, else the run's "
                                  "clock); at most 86400, default 900");
    app.add_flag("--summary", o.summary, "Headless: print one JSON line about the match at the end");
    auto* inputsOpt = app.add_option("--inputs", o.inputs, "Headless: a script of timed kicks and UI actions (README)");
    auto* shotOpt = app.add_option("--screenshot", o.screenshot, "Write a PNG of the frame drawn at --at seconds, then exit");
    auto* atOpt = app.add_option("--at", at, "Simulated second of the screenshot (default 0)");
    app.add_flag("--dev", o.dev, "Developer keys on");
    app.add_flag("--verbose", o.verbose, "Echo the log to standard error");
    app.add_flag("--version", version, "Print the version and the source revision, then exit");
    auto* adsOpt = app.add_option("--ads", o.ads,
                                  "Headless: how every video ad ends: complete (watched to the end), skip, abandon "
                                  "(the window lost in the middle), fail (no video loads or plays) or none (no ads "
                                  "on this platform); default complete");
    // The default is only quoted in the help text; o.adGameId stays empty when the option is left
    // out. The same goes for --promoted-game below.
    auto* adIdOpt = app.add_option("--ad-game-id", o.adGameId,
                                   "The ad network's game identifier (default " + adSettings().androidGameId + ")");
    auto* promotedOpt = app.add_option("--promoted-game", o.promotedGame,
                                       "Store package of the game the cross-promotion advertises (default " +
                                           adSettings().promotedStoreId + ")");
    auto* replayOpt = app.add_option("--replay", o.replay,
                                     "Play a replay file again (from the data folder's replays, or --record): in a "
                                     "window, or with --headless --summary its one JSON line");
    auto* recordOpt = app.add_option("--record", o.record,
                                     "Write the match's replay to this file (default: the data folder's replays, "
                                     "the newest 20 kept)");
    auto* cpuOpt = app.add_option("--cpu", o.cpu,
                                  "The CPU's level: easy, normal (the default) or hard; with --mode cpu one per "
                                  "side, blue first (hard,normal). Ranked online matches and the tournament always "
                                  "play normal");
    try {
        // CallForHelp derives from ParseError, so its handler has to come first; the other way
        // round --help would be reported as an error with code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        exitCode = 0;
        return false;
    } catch (const CLI::ParseError& e) {
        std::string hint = "Run with --help to see the options.";
        // Looks from argv[2] on, because "store" counts as a command only as the first word. In
        // "brawlpitch --verbose store dump" it is found at index 2, and the hint explains the
        // order instead of pointing to --help.
        for (int i = 2; i < argc; ++i)
            if (std::string_view(argv[i]) == "store")
                hint = "The store command comes first: brawlpitch store dump|get KEY|set KEY VALUE [--data-dir DIR].";
        message = "brawlpitch: " + shortened(e.what(), 200) + "\n" + hint;
        exitCode = 2;
        return false;
    }
    // Checked before the values, so "--version --mode foo" still prints the version. An unknown
    // option next to --version has already failed in the parse above.
    if (version) {
        message = versionLine();
        exitCode = 0;
        return false;
    }

    // An empty mode means the main menu when --mode is left out, so an explicitly empty one can be
    // told apart only by count().
    if (modeOpt->count() && o.mode.empty())
        return refuse(message, exitCode, "--mode needs cpu, single or two (leave it out for the main menu).");
    if (!o.mode.empty() && o.mode != "cpu" && o.mode != "single" && o.mode != "two")
        return refuse(message, exitCode, "unknown mode " + shortQuote(o.mode) + "; the modes are cpu, single and two.");
    if (seedOpt->count()) {
        uint64_t v = 0;
        // Parsing to an unsigned type makes from_chars reject a minus sign, so -1 is refused
        // rather than wrapped round. 18446744073709551616, one above the maximum, is consumed to
        // its end and is caught by ec alone.
        auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), v);
        if (seed.empty() || ec != std::errc() || end != seed.data() + seed.size())
            return refuse(message, exitCode,
                          "--seed takes a whole number from 0 to 18446744073709551615, not " + shortQuote(seed) +
                              " (leave --seed out for a random seed).");
        // Set only here; without --seed the optional stays empty, which is how later code can tell
        // that no seed was chosen, since 0 is a valid seed.
        o.seed = v;
    }
    if (dirOpt->count() && o.dataDir.empty())
        return refuse(message, exitCode, "--data-dir needs a folder (leave it out for the default one).");
    if (framesOpt->count()) {
        long v = 0;
        auto [end, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), v);
        if (frames.empty() || ec != std::errc() || end != frames.data() + frames.size() || v < 0 || v > kMaxRunFrames)
            return refuse(message, exitCode,
                          "--frames takes a whole number of frames from 0 to " + std::to_string(kMaxRunFrames) +
                              " (one simulated day), not " + shortQuote(frames) + ".");
        o.frames = v;
    }
    // When the option is absent, count() is 0, parseSeconds is not called and the default stays.
    if (maxOpt->count() && !parseSeconds(maxSeconds, false, o.maxSeconds))
        return refuse(message, exitCode,
                      "--max-seconds takes a number of seconds above 0 and at most 86400 (one simulated day), not " +
                          shortQuote(maxSeconds) + ".");
    if (atOpt->count() && !parseSeconds(at, true, o.at))
        return refuse(message, exitCode,
                      "--at takes a number of seconds from 0 to 86400 (one simulated day), not " + shortQuote(at) + ".");
    if (inputsOpt->count() && o.inputs.empty())
        return refuse(message, exitCode, "--inputs needs the file of a script.");
    if (shotOpt->count() && o.screenshot.empty())
        return refuse(message, exitCode, "--screenshot needs the file to write.");
    if (serverOpt->count()) {
        // The requests are the address followed by their path, so a trailing slash would double it.
        while (!o.server.empty() && o.server.back() == '/') o.server.pop_back();
        const bool scheme = o.server.rfind("http://", 0) == 0 || o.server.rfind("https://", 0) == 0;
        const bool host = o.server.size() > (o.server.rfind("https://", 0) == 0 ? 8u : 7u);
        bool clean = true;
        // Only printable ASCII without the space passes. ? and # are kept out because a request
        // path appended after them would land in the query or the fragment. The unsigned type
        // makes the bytes of non-ASCII text 128 or more, so they fail the upper bound.
        for (unsigned char c : o.server) clean &= c > ' ' && c < 127 && c != '?' && c != '#';
        if (!scheme || !host || !clean)
            return refuse(message, exitCode,
                          "--server takes the server's address, like http://127.0.0.1:8080, not " +
                              shortQuote(o.server) + " (leave it out for the game's own server).");
    }

    if (replayOpt->count() && o.replay.empty()) return refuse(message, exitCode, "--replay needs the replay's file.");
    if (recordOpt->count() && o.record.empty()) return refuse(message, exitCode, "--record needs the file to write.");
    if (replayOpt->count()) {
        // The file decides the match; anything else that would decide it is a contradiction.
        for (const char* name : {"--mode", "--seed", "--inputs", "--cpu", "--record"})
            if (auto* opt = app.get_option_no_throw(name); opt && opt->count())
                return refuse(message, exitCode,
                              std::string(name) + " cannot be given with --replay: the replay file brings its own " +
                                  "mode, seed, settings and inputs.");
        // These limit how long a run lasts, which for a replay is fixed by its frames. --headless
        // and --summary are not in either list, as a replay can be run with them.
        for (const char* name : {"--frames", "--max-seconds", "--until-end"})
            if (auto* opt = app.get_option_no_throw(name); opt && opt->count())
                return refuse(message, exitCode,
                              std::string(name) + " cannot be given with --replay: a replay plays every frame it kept.");
    }
    if (recordOpt->count() && o.mode.empty())
        return refuse(message, exitCode,
                      "--record keeps a match started with --mode; a match started from the main menu goes into "
                      "the data folder's replays.");

    // The levels are parsed here only to check them; the result is dropped and o.cpu leaves this
    // function as text, so whoever uses it has to parse it again.
    if (cpuOpt->count()) {
        CpuLevelOverride levels;
        bool perSide = false;
        std::string why;
        if (!parseCpuLevelOption(o.cpu, levels, perSide, why))
            return refuse(message, exitCode, why + ", not " + shortQuote(o.cpu) + ".");
        if (o.mode == "two")
            return refuse(message, exitCode, "--cpu sets the CPU's level, and a two-player match has no CPU.");
        // "hard,normal" needs two CPU sides, so it passes with --mode cpu and is refused with
        // single or with no mode. A single level is accepted in all of these.
        if (perSide && o.mode != "cpu")
            return refuse(message, exitCode, "one level per side (" + shortQuote(o.cpu) +
                                                 ") is for CPU against CPU; add --mode cpu, or give one level.");
    }

    // Runs even without --ads, since o.ads starts as "complete". viewer itself is not used
    // further; only the verdict counts.
    AdViewer viewer;
    if (!parseAdViewer(o.ads, viewer))
        return refuse(message, exitCode,
                      "--ads takes complete, skip, abandon, fail or none, not " + shortQuote(o.ads) + ".");
    // Each option is paired with a pointer to its field, so one check serves both and get_name()
    // puts the right option in the message.
    for (auto [opt, value] : {std::pair{adIdOpt, &o.adGameId}, std::pair{promotedOpt, &o.promotedGame}})
        if (opt->count() && !validAdIdentifier(*value))
            return refuse(message, exitCode,
                          opt->get_name() + " takes 1 to 100 letters, digits, dots, underscores and hyphens, not " +
                              shortQuote(*value) + ".");
    // Needs count(), because the default "complete" looks the same as "--ads complete" typed by
    // the player.
    if (!o.headless && adsOpt->count())
        return refuse(message, exitCode,
                      "--ads works with --headless only; in a window you watch, skip or leave a video yourself.");

    // Options that would silently do nothing in this combination.
    if (!o.headless) {
        // --until-end and --summary are plain flags that start false, so their fields already say
        // whether they were given; the others need count().
        for (auto [given, name] : {std::pair{framesOpt->count() > 0, "--frames"},
                                   std::pair{maxOpt->count() > 0, "--max-seconds"},
                                   std::pair{o.untilEnd, "--until-end"}, std::pair{o.summary, "--summary"},
                                   std::pair{inputsOpt->count() > 0, "--inputs"}})
            if (given)
                return refuse(message, exitCode,
                              std::string(name) + " works with --headless only; a window runs until you close it.");
    }
    if (o.headless && shotOpt->count())
        return refuse(message, exitCode, "--screenshot draws a frame in a window, so it does nothing with --headless.");
    // Without this, a lone --at would be accepted and have no picture to time.
    if (atOpt->count() && !shotOpt->count())
        return refuse(message, exitCode, "--at is the time of a --screenshot; give the screenshot's file too.");
    // -1 marks "no --at". A screenshot without a time gets second 0, as the help promises; without
    // a screenshot the -1 stays.
    if (!o.screenshot.empty() && o.at < 0) o.at = 0;
    return true;
}

}  // namespace bp
