#include "engine/window/window_app.h"

#include "engine/audio/mixer.h"
#include "engine/audio_sdl/sdl_audio_device.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/gfx/texture_library.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_atlas.h"
#include "engine/window/screenshot.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <sched.h>
#include <string>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

namespace bp {

std::string noDisplayMessage(const std::string& why) {
    return "brawlpitch: no window can be opened (" + why +
           "). Is there a display? Run with --headless to play without a window.";
}

namespace {

int fail(const std::string& message) {
    std::cerr << message << "\n";
    log::line(message);
    return 1;
}

// Everything the window owns, torn down in reverse order whatever way the run ends.
struct WindowRun {
    Engine& engine;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Mixer> ownMixer;
    std::unique_ptr<SdlAudioDevice> audioDevice;
    AudioBackend* previousAudio = nullptr;
    bool audioSwapped = false;
    bool videoUp = false, padsUp = false;

    explicit WindowRun(Engine& e) : engine(e) {}
    ~WindowRun() {
        engine.pollInput = nullptr;
        engine.render = nullptr;
        Input::reset();
        audioDevice.reset();  // stops pulling from the mixer before it can go
        if (audioSwapped) engine.audio = previousAudio;
        ownMixer.reset();
        if (context) SDL_GL_MakeCurrent(window, context);
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void openAudio() {
        Mixer* mixer = dynamic_cast<Mixer*>(engine.audio);
        if (!mixer) {
            ownMixer = std::make_unique<Mixer>();
            mixer = ownMixer.get();
        }
        std::string why;
        audioDevice = SdlAudioDevice::open(*mixer, &why);
        if (!audioDevice) {
            // Keep whatever backend the game had (silent), so sounds still go somewhere harmless.
            // Said once, to the player as well as to the log.
            const std::string msg = noAudioDeviceMessage(why);
            log::line(msg);
            std::cerr << msg << "\n";
            ownMixer.reset();
            return;
        }
        if (engine.audio != mixer) {
            previousAudio = engine.audio;
            engine.audio = mixer;
            audioSwapped = true;
        }
    }
};

}  // namespace

namespace {

// Mesa's software rasteriser starts a thread per core of the machine unless told otherwise; on a
// process allowed fewer cores those threads only push each other (and the game) off them.
// The cores this process may run on (none when they cannot be read).
std::vector<int> allowedCores() {
    std::vector<int> cores;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    return cores;
}

void rasteriserThreadsToAllowedCores() {
    if (std::getenv("LP_NUM_THREADS")) return;
    const size_t n = allowedCores().size();
    if (n > 0) setenv("LP_NUM_THREADS", std::to_string(std::min<size_t>(n, 16)).c_str(), 0);
}

// Each of Mesa's rasteriser threads ("llvmpipe-N") on a core of its own among those the game may
// run on. A frame's tiles are shared out between them; when the scheduler wakes both on the one
// core (next to the thread that woke them) the frame waits for one of them to be moved, and is
// drawn by one core instead of two: about one frame in twenty on two cores took half as long
// again. Threads named otherwise are left alone.
void rasteriserThreadsOnCoresOfTheirOwn() {
    const std::vector<int> cores = allowedCores();
    if (cores.size() < 2) return;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        std::getline(in, name);
        if (name.rfind("llvmpipe-", 0) != 0) continue;
        const int k = std::atoi(name.c_str() + 9);
        const pid_t tid = pid_t(std::atol(task.path().filename().c_str()));
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[size_t(k) % cores.size()], &one);
        sched_setaffinity(tid, sizeof one, &one);
    }
}

// Seconds since this process was started (to the kernel's clock tick): a start-up measured from
// inside still counts the loading of the program and its libraries.
double secondsSinceLaunch() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {}
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::atof(field.c_str()) / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec) - started;
}

// BRAWLPITCH_START_PROBE set: the run says when the first frame of the game scene with its menus
// up (sprites drawn) reached the screen and how smoothly the frames came until then, and ends
// there.
struct StartProbe {
    bool on = std::getenv("BRAWLPITCH_START_PROBE") != nullptr;
    double windowUp = -1, firstFrame = -1, longestLoadingFrame = 0;
    int loadingFrames = 0;
    std::chrono::steady_clock::time_point lastFrame{};

    // After each swap; true once the game scene's menus are on the screen.
    bool frameShown(const Engine& engine, int spritesDrawn) {
        if (!on) return false;
        const auto now = std::chrono::steady_clock::now();
        double thisFrame = 0;
        if (firstFrame < 0) {
            firstFrame = secondsSinceLaunch();
        } else {
            thisFrame = std::chrono::duration<double>(now - lastFrame).count();
            longestLoadingFrame = std::max(longestLoadingFrame, thisFrame);
        }
        lastFrame = now;
        if (engine.activeSceneIndex() != 1 || spritesDrawn == 0) {
            ++loadingFrames;
            return false;
        }
        std::printf("start probe: the game scene's menus on the screen %.0f ms after launch (window and renderer up at %.0f ms, "
                    "first frame at %.0f ms; %d frames before, the longest %.0f ms; this one %.0f ms)\n",
                    secondsSinceLaunch() * 1000, windowUp * 1000, firstFrame * 1000, loadingFrames,
                    longestLoadingFrame * 1000, thisFrame * 1000);
        std::fflush(stdout);
        return true;
    }
};

float scaleSetting(const WindowOptions& opts) {
    if (const char* e = std::getenv("BRAWLPITCH_RENDER_SCALE")) {
        const float v = float(std::atof(e));
        if (v > 0.f) return std::clamp(v, 0.25f, 1.f);
        return 0.f;  // "auto" or nonsense: the automatic choice
    }
    return opts.renderScale;
}

}  // namespace

void RenderScaleChooser::frame(double seconds, double budget) {
    if (fixed_ > 0 || budget <= 0) return;
    window_.push_back(seconds);
    if (window_.size() < kWindow) return;
    std::vector<double> s = window_;
    window_.clear();
    std::nth_element(s.begin(), s.begin() + long(s.size() / 2), s.end());
    const double median = s[s.size() / 2];
    if (scale_ >= 1.f) {
        if (median > budget && !gaveUp_) {
            fullSizeMedian_ = median;
            scale_ = 0.5f;
        }
    } else if (median > 0.75 * fullSizeMedian_) {
        // Drawing small and stretching did not pay here (on some rasterisers the stretch costs
        // what the smaller picture saves): back to full size, for good.
        scale_ = 1.f;
        gaveUp_ = true;
    } else if (median < 0.5 * budget) {
        scale_ = 1.f;
    }
}

int runWindowed(Engine& engine, const WindowOptions& opts) {
    rasteriserThreadsToAllowedCores();
    // Fingers arrive as touches only, and the mouse only as the mouse, so nothing is pressed twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");

    WindowRun run(engine);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(noDisplayMessage(SDL_GetError()));
    run.videoUp = true;
    // The pictures the first frames of the game will draw are made while the window opens and
    // the loading scene shows, on threads of their own, rather than in the frame that first
    // draws them. Not before the video starts: it may fork (a session bus started on demand),
    // and a child forked while those threads hold the allocator's lock never gets it.
    TextureLibrary::instance().prepareInBackground();
    prepareUiAtlasInBackground();
    // With no display SDL falls back to drivers that draw nowhere; a player would face a game
    // that runs unseen. They are used only when asked for by name (SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked))
        return fail(noDisplayMessage("no display found; DISPLAY and WAYLAND_DISPLAY are not set"));
    run.padsUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    const bool shooting = !opts.screenshotPath.empty();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    run.window = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, opts.width), std::max(1, opts.height), flags);
    if (!run.window) return fail(noDisplayMessage(SDL_GetError()));
    run.context = SDL_GL_CreateContext(run.window);
    if (!run.context)
        return fail(std::string("brawlpitch: OpenGL 3.3 is not available here (") + SDL_GetError() +
                    "). Run with --headless to play without a window.");
    SDL_GL_MakeCurrent(run.window, run.context);
    bool vsynced = opts.vsync && !shooting && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsynced) SDL_GL_SetSwapInterval(0);
    SDL_DisableScreenSaver();

    run.renderer = std::make_unique<Renderer>();
    if (!run.renderer->init()) return fail("brawlpitch: the renderer cannot start on this OpenGL driver; see the log.");
    if (run.renderer->world().softwareRasteriser()) rasteriserThreadsOnCoresOfTheirOwn();
    // A real GPU keeps the full size unless a share is asked for; so do pictures, which must not
    // depend on how fast the machine that takes them is.
    const float scaleAsked = scaleSetting(opts);
    RenderScaleChooser scaler(scaleAsked > 0 ? scaleAsked
                              : shooting || !run.renderer->world().softwareRasteriser() ? 1.f
                                                                                        : 0.f);
    run.renderer->world().setWorldScale(scaler.scale());
    run.openAudio();
    StartProbe probe;
    if (probe.on) probe.windowUp = secondsSinceLaunch();

    auto updateScreen = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(run.window, &w, &h);
        Input::setScreen(ScreenFit::of(w, h));
    };
    Input::reset();
    updateScreen();

    bool closed = false, shot = false, shotFailed = false;
    engine.pollInput = [&] {
        Input::beginFrame();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) closed = true;
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateScreen();
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                bool full = SDL_GetWindowFlags(run.window) & SDL_WINDOW_FULLSCREEN;
                SDL_SetWindowFullscreen(run.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                updateScreen();
            }
            Input::handle(e);
        }
    };
    FrameTiming timing;
    engine.render = [&] {
        auto t0 = std::chrono::steady_clock::now();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(run.window, &w, &h);
        run.renderer->draw(engine.scene(), engine.clock().deltaTime(), engine.clock().unscaledTime(), w, h);
        if (shooting && !shot && engine.clock().time() + 1e-9 >= opts.screenshotAt) {
            glFinish();
            shot = true;
            shotFailed = !writeScreenshot(opts.screenshotPath);
        }
        timing.draw = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };

    if (opts.onReady) opts.onReady(engine);

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double dt = 1.0 / 60.0;
    for (int frame = 0; !closed && !engine.quitRequested && !shot && frame != opts.maxFrames; ++frame) {
        auto frameStart = clock::now();
        timing = {};
        engine.runFrame(shooting ? 1.0 / 60.0 : opts.fixedFrameTime > 0 ? opts.fixedFrameTime : dt);
        if (shot) break;
        auto swapStart = clock::now();
        if (!(SDL_GetWindowFlags(run.window) & SDL_WINDOW_MINIMIZED)) SDL_GL_SwapWindow(run.window);
        timing.swap = std::chrono::duration<double>(clock::now() - swapStart).count();
        timing.frame = std::chrono::duration<double>(clock::now() - frameStart).count();
        if (opts.onFrame) opts.onFrame(timing);
        if (probe.frameShown(engine, run.renderer->stats().sprites)) break;
        scaler.frame(timing.draw + timing.swap,
                     engine.targetFrameRate > 0 ? 1.0 / engine.targetFrameRate : 1.0 / 60.0);
        run.renderer->world().setWorldScale(scaler.scale());
        // The frame-rate target holds even where the swap does not wait for the display.
        if (!shooting && engine.targetFrameRate > 0) {
            auto next = frameStart + std::chrono::duration_cast<clock::duration>(
                                         std::chrono::duration<double>(1.0 / engine.targetFrameRate));
            auto now = clock::now();
            if (now < next) std::this_thread::sleep_for(next - now);
        }
        auto now = clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    if (shooting && !shot)
        return fail("brawlpitch: the game ended before the screenshot time " + std::to_string(opts.screenshotAt) + " s");
    return shotFailed ? 1 : 0;
}

}  // namespace bp
