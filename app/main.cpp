// brawlpitch: the game. With a window by default; --headless runs the same game with a null
// window, silent recording audio and fixed 1/60 s frames.
#include "app/game_app.h"
#include "app/options.h"

#include <iostream>

int main(int argc, char** argv) {
    bp::AppOptions opts;
    std::string message;
    int code = 0;
    if (!bp::parseOptions(argc, argv, opts, message, code)) {
        (code == 0 ? std::cout : std::cerr) << message << "\n";
        return code;
    }
    return bp::runGame(opts);
}
