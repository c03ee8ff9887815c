#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/box/box_style.h"
#include "platform/host_text.h"

namespace love::platform::headless {

int runToExit(const std::function<void()>& program) {
    try {
        program();
    } catch (const Terminated& terminated) {
        return terminated.exitCode;
    }
    throw std::logic_error("headless: the program returned without ending the process");
}

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::scriptMessageBoxAnswers(std::vector<int> answers) {
    answers_.assign(answers.begin(), answers.end());
}

void HeadlessPlatform::scheduleClose(std::uint64_t atMs, NativeHandle window) {
    ScheduledAction action{atMs, Message{Message::Kind::Close, window}};
    scheduled_.insert(std::upper_bound(scheduled_.begin(), scheduled_.end(), atMs,
                                       [](std::uint64_t t, const ScheduledAction& a) { return t < a.atMs; }),
                      action);
}

void HeadlessPlatform::scheduleEscape(std::uint64_t atMs) {
    ScheduledAction action{atMs, Message{Message::Kind::Escape, 0}};
    scheduled_.insert(std::upper_bound(scheduled_.begin(), scheduled_.end(), atMs,
                                       [](std::uint64_t t, const ScheduledAction& a) { return t < a.atMs; }),
                      action);
}

void HeadlessPlatform::setAudio(bool present, AudioOpener open) {
    audioPresent_ = present;
    openAudio_ = std::move(open);
}

std::vector<NativeHandle> HeadlessPlatform::topLevelWindows() const {
    std::vector<NativeHandle> windows;
    for (const auto& [handle, record] : records_) {
        if (!record.isSurface) windows.push_back(handle);
    }
    return windows;
}

bool HeadlessPlatform::isColourKeyed(NativeHandle window) const {
    const Record* record = find(window);
    return record != nullptr && record->colourKeyed;
}

std::uint32_t HeadlessPlatform::colourKey(NativeHandle window) const {
    const Record* record = find(window);
    return record != nullptr && record->colourKeyed ? record->colourKeyColorref() : 0;
}

bool HeadlessPlatform::timerRunning(NativeHandle window, std::uint32_t timerId) const {
    return timers_.contains({window, timerId});
}

void HeadlessPlatform::requestPaint(NativeHandle handle) {
    if (std::find(paintsPending_.begin(), paintsPending_.end(), handle) == paintsPending_.end()) {
        paintsPending_.push_back(handle);
    }
}

void HeadlessPlatform::resizePixels(Record& record) {
    const auto w = static_cast<std::size_t>(std::max(record.rect.width, 0));
    const auto h = static_cast<std::size_t>(std::max(record.rect.height, 0));
    record.pixels.assign(w * h, 0);
}

void HeadlessPlatform::log(WindowOperation operation) {
    operation.atMs = nowMs_;
    windowLog_.push_back(std::move(operation));
}

NativeHandle HeadlessPlatform::createWindow(const WindowSpec& windowSpec) {
    if (windowSpec.owner != 0 && !records_.isWindow(windowSpec.owner)) return 0;
    const NativeHandle handle = nextHandle_++;
    Record& record = records_.add(handle);
    record.owner = windowSpec.owner;
    record.rect = windowSpec.rect;
    record.style = windowSpec.style;
    record.enabled = !windowSpec.style.disabled;
    record.minimised = windowSpec.style.startMinimised;
    record.maximised = windowSpec.style.startMaximised;
    if (record.maximised) record.rect = Rect{0, 0, screen_.width, screen_.height};
    resizePixels(record);
    log({.kind = WindowOperation::Kind::Create, .handle = handle, .windowSpec = windowSpec, .rect = record.rect});
    if (createdHook_) createdHook_(handle);
    return handle;
}

NativeHandle HeadlessPlatform::createSurface(NativeHandle parent, Rect rect, bool visible) {
    if (!records_.isWindow(parent)) return 0;
    const NativeHandle handle = nextHandle_++;
    resizePixels(records_.add(handle, records_.newSurface(parent, rect, visible)));
    log({.kind = WindowOperation::Kind::CreateSurface,
         .handle = handle,
         .parent = parent,
         .rect = rect,
         .flag = visible});
    if (records_.onScreen(handle)) requestPaint(handle);
    return handle;
}

void HeadlessPlatform::destroy(NativeHandle windowOrSurface) {
    if (!records_.contains(windowOrSurface)) return;
    // What a window takes with it: its surfaces and the windows it owns, oldest first.
    std::vector<NativeHandle> dependants = records_.surfacesOf(windowOrSurface);
    const std::vector<NativeHandle> owned = records_.ownedBy(windowOrSurface);
    dependants.insert(dependants.end(), owned.begin(), owned.end());
    std::sort(dependants.begin(), dependants.end());
    for (NativeHandle dependant : dependants) destroy(dependant);
    log({.kind = WindowOperation::Kind::Destroy, .handle = windowOrSurface});
    records_.erase(windowOrSurface);
    libraries_.forgetWindow(windowOrSurface);
    std::erase_if(timers_, [&](const auto& entry) { return entry.first.first == windowOrSurface; });
    std::erase_if(queue_, [&](const Message& m) { return m.window == windowOrSurface; });
    std::erase(paintsPending_, windowOrSurface);
    if (active_ == windowOrSurface) active_ = 0;
}

void HeadlessPlatform::show(NativeHandle window, ShowCommand command) {
    Record* record = find(window);
    if (record == nullptr || record->isSurface) return;
    const bool wasOnScreen = record->visible;
    log({.kind = WindowOperation::Kind::Show, .handle = window, .show = command});
    switch (command) {
        case ShowCommand::Hide:
            record->visible = false;
            if (active_ == window) active_ = 0;
            return;
        case ShowCommand::Normal:
            record->minimised = false;
            record->maximised = false;
            break;
        case ShowCommand::Minimised:
            record->minimised = true;
            record->maximised = false;
            break;
        case ShowCommand::Maximised:
            record->minimised = false;
            record->maximised = true;
            if (record->rect != Rect{0, 0, screen_.width, screen_.height}) {
                record->rect = Rect{0, 0, screen_.width, screen_.height};
                resizePixels(*record);
            }
            break;
    }
    record->visible = true;
    active_ = window;
    if (!wasOnScreen) {
        requestPaint(window);
        for (const NativeHandle surface : record->surfaces) {
            if (records_.visible(surface)) requestPaint(surface);
        }
    }
}

void HeadlessPlatform::activate(NativeHandle window) {
    const Record* record = find(window);
    if (record == nullptr || record->isSurface) return;
    log({.kind = WindowOperation::Kind::Activate, .handle = window});
    active_ = window;
}

void HeadlessPlatform::setRect(NativeHandle windowOrSurface, Rect rect) {
    Record* record = find(windowOrSurface);
    if (record == nullptr) return;
    log({.kind = WindowOperation::Kind::SetRect, .handle = windowOrSurface, .rect = rect});
    const bool resized = rect.width != record->rect.width || rect.height != record->rect.height;
    const bool moved = rect.x != record->rect.x || rect.y != record->rect.y;
    record->rect = rect;
    if (!record->isSurface) record->maximised = false;
    if (resized) resizePixels(*record);
    // A moved surface shows its area afresh; a window keeps its content when it only moves.
    if ((resized || (moved && record->isSurface)) && records_.onScreen(windowOrSurface)) requestPaint(windowOrSurface);
}

void HeadlessPlatform::enable(NativeHandle window, bool enabled) {
    if (!records_.contains(window)) return;
    log({.kind = WindowOperation::Kind::Enable, .handle = window, .flag = enabled});
    records_.enable(window, enabled);
}

void HeadlessPlatform::setVisible(NativeHandle surface, bool visible) {
    Record* record = find(surface);
    if (record == nullptr || !record->isSurface) return;
    log({.kind = WindowOperation::Kind::SetVisible, .handle = surface, .flag = visible});
    const bool was = record->visible;
    record->visible = visible;
    if (visible && !was && records_.onScreen(surface)) requestPaint(surface);
}

PixelView HeadlessPlatform::pixels(NativeHandle windowOrSurface) {
    Record* record = find(windowOrSurface);
    if (record == nullptr || record->pixels.empty()) return {};
    return PixelView{record->pixels.data(), record->rect.width, record->rect.height};
}

void HeadlessPlatform::present(NativeHandle windowOrSurface, Rect area) {
    presentations_.push_back({windowOrSurface, area, std::nullopt});
}

void HeadlessPlatform::presentFill(NativeHandle windowOrSurface, Rect area, std::uint32_t rgb) {
    presentations_.push_back({windowOrSurface, area, rgb});
}

void HeadlessPlatform::postDestroyRequest(NativeHandle window) {
    if (find(window) != nullptr) queue_.push_back(Message{Message::Kind::Destroy, window});
}

void HeadlessPlatform::startTimer(NativeHandle window, std::uint32_t timerId, std::uint32_t periodMs) {
    if (find(window) == nullptr || periodMs == 0) return;
    timers_[{window, timerId}] = Timer{periodMs, nowMs_ + periodMs};
}

void HeadlessPlatform::stopTimer(NativeHandle window, std::uint32_t timerId) { timers_.erase({window, timerId}); }

void HeadlessPlatform::takeDueActions() {
    while (!scheduled_.empty() && scheduled_.front().atMs <= nowMs_) {
        Message message = scheduled_.front().message;
        scheduled_.erase(scheduled_.begin());
        if (message.kind == Message::Kind::Escape) message.window = active_;  // the focus is where Esc goes
        if (find(message.window) != nullptr) queue_.push_back(message);
    }
}

void HeadlessPlatform::deliver(const Message& message) {
    if (sink_ == nullptr) return;
    switch (message.kind) {
        case Message::Kind::Destroy:
            sink_->destroyRequested(message.window);
            break;
        case Message::Kind::Close:
            sink_->closeRequested(message.window, CloseCause::CloseBox);
            break;
        case Message::Kind::Escape:
            sink_->closeRequested(message.window, CloseCause::EscapeKey);
            break;
    }
}

bool HeadlessPlatform::dispatchOne(bool stopAtQuit) {
    takeDueActions();
    if (!queue_.empty()) {
        const Message message = queue_.front();
        queue_.pop_front();
        deliver(message);
        return true;
    }
    if (stopAtQuit && quitPosted_) return false;
    while (!paintsPending_.empty()) {
        const NativeHandle handle = paintsPending_.front();
        paintsPending_.erase(paintsPending_.begin());
        if (!records_.onScreen(handle)) continue;
        const Rect area{0, 0, find(handle)->rect.width, find(handle)->rect.height};
        if (sink_ != nullptr) sink_->paintRequested(handle, area);
        return true;
    }
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.dueMs <= nowMs_ && (due == timers_.end() || it->second.dueMs < due->second.dueMs)) due = it;
    }
    if (due == timers_.end()) return false;
    // One pending tick however many periods went by; the next comes at the next period boundary.
    Timer& timer = due->second;
    timer.dueMs += ((nowMs_ - timer.dueMs) / timer.periodMs + 1) * timer.periodMs;
    const auto [window, timerId] = due->first;
    if (sink_ != nullptr) sink_->timerTicked(window, timerId);
    return true;
}

std::optional<std::uint64_t> HeadlessPlatform::nextEventTime() const {
    std::optional<std::uint64_t> next;
    if (!scheduled_.empty()) next = scheduled_.front().atMs;
    for (const auto& [key, timer] : timers_) {
        if (!next || timer.dueMs < *next) next = timer.dueMs;
    }
    return next;
}

bool HeadlessPlatform::waitAndDispatch() {
    for (;;) {
        if (dispatchOne(true)) return true;
        if (quitPosted_) {
            quitPosted_ = false;
            return false;
        }
        const std::optional<std::uint64_t> next = nextEventTime();
        if (!next || *next > timeLimitMs_) throw Stalled{nowMs_};
        nowMs_ = std::max(nowMs_, *next);
    }
}

void HeadlessPlatform::dispatchPending() {
    while (dispatchOne(true)) {
    }
}

int HeadlessPlatform::messageBox(std::string_view gbkText, std::string_view gbkTitle, std::uint32_t style) {
    boxes_.push_back({std::string(gbkText), std::string(gbkTitle), style, nowMs_});
    const MessageBoxRecord record = boxes_.back();
    // The box's own modal loop turns the queue while it is up.
    dispatchPending();
    if (boxHandler_) return boxHandler_(record);
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return box::buttonsForStyle(style).defaultId();
}

void HeadlessPlatform::terminate(int exitCode) { throw Terminated{exitCode}; }

std::unique_ptr<Font> HeadlessPlatform::createFont(const FontRequest& request) { return host::createFont(request); }

std::u32string HeadlessPlatform::decodeGbk(std::string_view gbk) const { return host::decodeGbk(gbk); }

std::unique_ptr<AudioOutput> HeadlessPlatform::openAudio(std::span<const std::uint8_t> format, AudioDoneCallback done) {
    if (!audioPresent_ || !openAudio_) return nullptr;
    return openAudio_(format, std::move(done));
}

bool HeadlessPlatform::isWindow(NativeHandle window) const { return records_.isWindow(window); }

void HeadlessPlatform::setColourKey(NativeHandle window, std::uint32_t colorref) {
    Record* record = find(window);
    if (record == nullptr) return;
    record->setColourKey(colorref);
    log({.kind = WindowOperation::Kind::ColourKey, .handle = window, .colorref = colorref});
}

}  // namespace love::platform::headless

namespace love::platform {

std::unique_ptr<Platform> createPlatform() { return std::make_unique<headless::HeadlessPlatform>(); }

}  // namespace love::platform
