#include "app/options.h"

#include <CLI/CLI.hpp>

namespace bp {

bool parseOptions(int argc, char** argv, AppOptions& o, std::string& message, int& exitCode) {
    CLI::App app{"Brawl Pitch 2K"};
    app.add_flag("--headless", o.headless, "Run without a window or audio device, at fixed 1/60 s frames");
    app.add_option("--frames", o.frames, "Headless: run this many frames, then exit")->check(CLI::NonNegativeNumber);
    app.add_option("--mode", o.mode, "Start this match directly: cpu, single or two");
    std::string seed;
    app.add_option("--seed", seed, "Seed of every random draw (a whole number)");
    app.add_option("--data-dir", o.dataDir, "Where the stored settings and the log live");
    app.add_option("--server", o.server, "Game server base address, e.g. http://127.0.0.1:8080");
    app.add_flag("--until-end", o.untilEnd, "Headless: run until the match ends");
    app.add_option("--max-seconds", o.maxSeconds, "Cap on simulated seconds")->check(CLI::PositiveNumber);
    app.add_flag("--summary", o.summary, "Print one JSON line about the match at the end");
    app.add_option("--inputs", o.inputs, "Script of timed kick presses and releases for the human sides");
    app.add_option("--screenshot", o.screenshot, "Write a PNG of the frame drawn at --at seconds, then exit");
    app.add_option("--at", o.at, "Simulated second of the screenshot")->check(CLI::NonNegativeNumber);
    app.add_flag("--dev", o.dev, "Developer keys on");
    app.add_flag("--verbose", o.verbose, "Echo the log to standard error");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        exitCode = 0;
        return false;
    } catch (const CLI::ParseError& e) {
        message = std::string("brawlpitch: ") + e.what() + "\nRun with --help to see the options.";
        exitCode = 2;
        return false;
    }
    if (!o.mode.empty() && o.mode != "cpu" && o.mode != "single" && o.mode != "two") {
        message = "brawlpitch: unknown mode '" + o.mode + "'; the modes are cpu, single and two.";
        exitCode = 2;
        return false;
    }
    if (!seed.empty()) {
        size_t used = 0;
        bool ok = seed.find_first_not_of("0123456789") == std::string::npos;
        try {
            if (ok) o.seed = std::stoull(seed, &used);
        } catch (...) {
            ok = false;
        }
        if (!ok || used != seed.size()) {
            message = "brawlpitch: --seed takes a whole number from 0 to 18446744073709551615, not '" + seed + "'.";
            exitCode = 2;
            return false;
        }
    }
    if (!o.screenshot.empty() && o.at < 0) o.at = 0;
    return true;
}

}  // namespace bp
