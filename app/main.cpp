// brawlpitch: the game. With a window by default; --headless runs the same game with a null
// window, silent recording audio and fixed 1/60 s frames. `brawlpitch store ...` reads and
// writes the stored keys instead.
#include "app/game_app.h"
#include "app/options.h"
#include "app/store_command.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "store") == 0) return bp::runStoreCommand(argc, argv, std::cout, std::cerr);
    bp::AppOptions opts;
    std::string message;
    int code = 0;
    if (!bp::parseOptions(argc, argv, opts, message, code)) {
        (code == 0 ? std::cout : std::cerr) << message << "\n";
        return code;
    }
    return bp::runGame(opts);
}
