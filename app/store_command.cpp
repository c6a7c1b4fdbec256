/*
 * Reads or changes the stored settings from the command line, without starting a game. Arguments
 * are sorted into words and options and fully checked first; a read with no settings file is
 * answered right there, without creating anything. Otherwise the data folder is locked, then the
 * log and the store are opened, the action runs, and they are closed in reverse order. Results go
 * to out and complaints to err, so the output of dump or get can be piped.
 */
#include "app/store_command.h"

#include "app/data_lock.h"
#include "app/options.h"
#include "app/store_notice.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/match_runner.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bp {

namespace {

namespace fs = std::filesystem;

const char* kUsage = "usage: brawlpitch store dump | get KEY | set KEY VALUE [--data-dir DIR] [--verbose]";

// Returns null for a name outside the table. set refuses such a key, while get still looks for it
// in the store.
const keys::KeyInfo* keyInfo(std::string_view name) {
    for (const auto& k : keys::allKeys())
        if (k.name == name) return &k;
    return nullptr;
}

int usage(std::ostream& err, const std::string& why) {
    err << "brawlpitch: " << why << "\n" << kUsage << "\n";
    return 2;
}

std::string floatText(float f) {
    if (std::isnan(f)) return "nan";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// JSON has no NaN or infinity, so both become null. The last line assumes a string: a further type
// added to Value would make std::get throw here and in textOf.
nlohmann::json jsonOf(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return std::isfinite(*f) ? nlohmann::json(*f) : nlohmann::json(nullptr);
    return std::get<std::string>(v);
}

std::string textOf(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return floatText(*f);
    return std::get<std::string>(v);
}

// The options a game run takes and the store command does not.
bool isGameFlag(std::string_view a) {
    static const std::set<std::string_view> flags = {"--headless", "--frames", "--mode",  "--seed",
                                                     "--server",   "--inputs", "--screenshot", "--at",
                                                     "--dev",      "--max-seconds", "--version"};
    // Cuts at the equals sign, so "--seed=5" is recognised as --seed. Without one, find returns
    // npos and the whole text is compared.
    return flags.count(a.substr(0, a.find('='))) != 0;
}

}  // namespace

int runStoreCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words;
    std::string dataDir;
    bool dirGiven = false, verbose = false, optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Lets "set KEY -5" work without a preceding "--": a dash followed by a digit is a value,
        // not an option.
        const bool looksNumber = a.size() > 1 && a[0] == '-' && (std::isdigit(static_cast<unsigned char>(a[1])) != 0);
        // The empty text is a word too, so a text key can be set to "". Testing a.empty() first
        // also keeps a[0] from being judged on an empty argument.
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-" || looksNumber) {
            words.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            out << kUsage << "\n";
            return 0;
        } else if (a == "--data-dir" || a.rfind("--data-dir=", 0) == 0) {
            if (a == "--data-dir") {
                if (i + 1 >= argc) return usage(err, "--data-dir needs a folder.");
                // Takes the next argument whatever it looks like and steps over it, so it is not
                // read again as a word.
                dataDir = argv[++i];
            } else {
                dataDir = a.substr(std::string("--data-dir=").size());
            }
            if (dataDir.empty()) return usage(err, "--data-dir needs a folder.");
            dirGiven = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--until-end" || a == "--summary") {
            return usage(err, a + " describes a match, and the store command plays none.");
        } else if (isGameFlag(a)) {
            return usage(err, shortQuote(a) + " is an option of a game run; the store command takes only --data-dir.");
        } else {
            return usage(err, "unknown option " + shortQuote(a) + ".");
        }
    }
    if (words.empty()) return usage(err, "the store command needs dump, get or set.");
    const std::string action = words[0];
    // Counts the action itself: get needs 2 words, set 3. 0 stands for an unknown action.
    const size_t wanted = action == "dump" ? 1 : action == "get" ? 2 : action == "set" ? 3 : 0;
    if (!wanted) return usage(err, "unknown store command " + shortQuote(action) + "; use dump, get or set.");
    // In "store get a b" wanted is 2 and there are 3 words, so words[2], "b", is named as the
    // surplus one. It is read only when there are too many words.
    if (words.size() != wanted)
        return usage(err, "store " + action + (wanted == 1 ? " takes no more words" : wanted == 2 ? " takes one KEY" : " takes a KEY and a VALUE") +
                              (words.size() > wanted ? ", not " + shortQuote(words[wanted]) : "") + ".");

    // Everything that can be refused is refused before the store is opened, so nothing changes.
    const std::string key = wanted > 1 ? words[1] : "";
    const keys::KeyInfo* info = key.empty() ? nullptr : keyInfo(key);
    int32_t intValue = 0;
    // After this block a set has a non-null info and, for an integer key, a parsed intValue; the
    // writing step below relies on both.
    if (action == "set") {
        if (!info) {
            err << "brawlpitch: unknown key " << shortQuote(key) << "; the keys are those `brawlpitch store dump` "
                << "lists and the game's key table holds (nothing was changed).\n";
            return 2;
        }
        const std::string& v = words[2];
        if (info->type == keys::KeyType::Int) {
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), intValue);
            // All three parts of the number check matter: "12abc" stops early, and 2147483648 is
            // read to its end but reported as out of range through ec.
            if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
                err << "brawlpitch: " << key << " holds a whole number from -2147483648 to 2147483647, not "
                    << shortQuote(v) << " (nothing was changed).\n";
                return 2;
            }
        }
    }

    const fs::path dir = dirGiven ? fs::path(dataDir) : SettingsStore::defaultDataDir();
    const fs::path file = dir / "settings.db";
    std::error_code ec;
    if (action != "set" && !fs::exists(file, ec)) {
        // Nothing stored yet; reading must not create a store.
        if (action == "dump") {
            out << "{}\n";
            return 0;
        }
        if (!info) {
            err << "brawlpitch: unknown key " << shortQuote(key) << ": it is not in the game's key table and "
                << "nothing is stored under it.\n";
            return 2;
        }
        // The same answer as further down for a table key missing from an existing store; the two
        // must stay alike.
        out << (info->type == keys::KeyType::Int ? "0" : "") << "\n";
        return 0;
    }

    // Reads without a settings.db have already returned, so only set can bring a new folder into
    // being here.
    fs::create_directories(dir, ec);
    std::string holder, lockNote;
    // Taken before the log and the store are opened, so a folder in use by another process is left
    // alone. lock lives until the function returns, after both are closed.
    auto lock = DataDirLock::take(dir, holder, lockNote);
    if (!lock) {
        err << dataDirBusyMessage(dir, holder) << "\n";
        return 1;
    }
    log::open(dir / "brawlpitch.log", verbose);
    log::line(versionLine() + ": store " + action + ", data folder " + dir.string());
    // The note comes from taking the lock, when the log was not open yet, so it is written now.
    if (!lockNote.empty()) log::line(lockNote);
    std::string why;
    auto store = SettingsStore::open(file, &why);
    if (!store) {
        err << "brawlpitch: cannot open the stored settings: " << why << "\n";
        log::close();
        return 1;
    }
    // The returned line is meant for the game's screen and is dropped here; err has already been
    // told.
    tellOfSetAsideStore(*store, err);

    int code = 0;
    if (action == "dump") {
        std::map<std::string, nlohmann::json> sorted;
        store->forEachValue([&](std::string_view k, const SettingsStore::Value& v) { sorted[std::string(k)] = jsonOf(v); });
        nlohmann::json j = nlohmann::json::object();
        for (auto& [k, v] : sorted) j[k] = v;
        // With the replace handler a text that is not valid UTF-8 gets replacement characters; the
        // default handler would throw and the whole dump would be lost.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else if (action == "get") {
        // found points at the local copy, not at the reference handed to the callback, so it stays
        // valid after the walk.
        const SettingsStore::Value* found = nullptr;
        SettingsStore::Value value;
        store->forEachValue([&](std::string_view k, const SettingsStore::Value& v) {
            if (k == key) value = v, found = &value;
        });
        if (found) {
            out << textOf(*found) << "\n";
        } else if (info) {
            out << (info->type == keys::KeyType::Int ? "0" : "") << "\n";
        } else {
            err << "brawlpitch: unknown key " << shortQuote(key) << ": it is not in the game's key table and "
                << "nothing is stored under it.\n";
            // Sets the code instead of returning, so the store and the log are still closed below.
            code = 2;
        }
    } else {
        if (info->type == keys::KeyType::Int) store->setInt(key, intValue);
        else store->setString(key, words[2]);
        store->commitFrame();
        // Changes still pending after the commit mean the write failed, so success is reported
        // only once nothing is left to write.
        if (store->hasUnwrittenChanges()) {
            err << "brawlpitch: could not write " << key << " to " << file.string() << " (see brawlpitch.log).\n";
            code = 1;
        }
    }
    // The store goes before the log, so that whatever it may log while closing still finds the log
    // open.
    store.reset();
    log::close();
    return code;
}

}  // namespace bp
