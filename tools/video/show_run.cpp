#include "tools/video/show_run.h"

#include "platform/headless/headless_platform.h"
#include "show/program.h"
#include "tools/video/show_recorder.h"

namespace love::video {

ShowRunResult runShow(const ShowRunSettings& settings, FramePainter* painter, FrameSink* sink) {
    platform::headless::HeadlessPlatform platform;
    platform.setScreenSize({settings.width, settings.height});
    platform.setStartTick(settings.startTick);
    ShowRecorder recorder(platform, VideoTimeline(settings.fps, settings.width), painter, sink);
    recorder.listenForMusic();

    ShowRunResult result;
    int exitCode = 0;
    try {
        exitCode = platform::headless::runToExit([&] { show::runProgram(platform, &recorder, settings.card); });
    } catch (const platform::headless::Stalled& stalled) {
        result.problem = "the show stopped making progress at " + std::to_string(stalled.atMs) + " ms";
        return result;
    }
    if (exitCode != 0 || !recorder.ended()) {
        result.problem = "the show ended with exit code " + std::to_string(exitCode);
        return result;
    }
    result.ok = true;
    result.frames = recorder.framesRecorded();
    result.showEndMicros = recorder.showEndMicros();
    return result;
}

}  // namespace love::video
