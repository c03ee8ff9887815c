#include "tools/video/media_writer.h"

#include <algorithm>

#include "tools/video/frame_painter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace love::video {
namespace {

struct DictionaryFree {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

// Sound is made and encoded in pieces of this many sample frames.
constexpr std::int64_t kSoundChunk = 4096;

}  // namespace

// One encoder and the stream its packets go to.
class MediaWriter::Stream {
public:
    Stream(AVStream* stream, ffmpeg::CodecContextPtr codec)
        : stream_(stream), codec_(std::move(codec)), packet_(av_packet_alloc()) {}

    AVCodecContext& codec() { return *codec_; }

    // Sends a frame (null: the end) and writes every packet that comes out; 0 or an error code.
    int send(AVFormatContext& container, const AVFrame* frame) {
        if (!packet_) return AVERROR(ENOMEM);
        int result = avcodec_send_frame(codec_.get(), frame);
        if (result < 0) return result;
        for (;;) {
            result = avcodec_receive_packet(codec_.get(), packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
            if (result < 0) return result;
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            result = av_interleaved_write_frame(&container, packet_.get());
            if (result < 0) return result;
        }
    }

private:
    AVStream* stream_;
    ffmpeg::CodecContextPtr codec_;
    ffmpeg::PacketPtr packet_;
};

bool MediaWriter::fail(const std::string& what, int code) {
    if (!failed_) error_ = code == 0 ? what : what + ": " + ffmpeg::errorText(code);
    failed_ = true;
    return false;
}

std::unique_ptr<MediaWriter> MediaWriter::open(const std::string& path, const VideoFormat& format,
                                               std::optional<MusicTrack> music, std::string& error) {
    std::unique_ptr<MediaWriter> writer(new MediaWriter());
    MediaWriter& w = *writer;
    w.format_ = format;
    w.music_ = std::move(music);
    const EncoderSettings settings = encoderSettings(format.container);
    const auto failed = [&](const std::string& what, int code) {
        w.fail(what, code);
        error = w.error_;
        return nullptr;
    };

    AVFormatContext* container = nullptr;
    int result = avformat_alloc_output_context2(&container, nullptr, settings.muxer, path.c_str());
    if (result < 0 || container == nullptr) return failed(std::string("no ") + settings.muxer + " writer", result);
    w.container_.reset(container);
    const bool globalHeader = (container->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    // The picture.
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(settings.videoEncoder);
    if (videoCodec == nullptr) return failed(std::string("no ") + settings.videoEncoder + " encoder in this FFmpeg", 0);
    ffmpeg::CodecContextPtr video(avcodec_alloc_context3(videoCodec));
    if (!video) return failed("out of memory", AVERROR(ENOMEM));
    video->width = format.width;
    video->height = format.height;
    video->time_base = AVRational{1, format.fps};
    video->framerate = AVRational{format.fps, 1};
    video->sample_aspect_ratio = AVRational{1, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = format.fps * kKeyframeSeconds;
    video->colorspace = kColourSpace;
    video->color_primaries = kColourPrimaries;
    video->color_trc = kColourTransfer;
    video->color_range = kColourRange;
    if (globalHeader) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* rawOptions = nullptr;
    for (const auto& [name, value] : settings.videoOptions) av_dict_set(&rawOptions, name.c_str(), value.c_str(), 0);
    result = avcodec_open2(video.get(), videoCodec, &rawOptions);
    const std::unique_ptr<AVDictionary, DictionaryFree> leftOver(rawOptions);
    if (result < 0) return failed(std::string("cannot start the ") + settings.videoEncoder + " encoder", result);
    if (av_dict_count(leftOver.get()) > 0) {
        return failed(std::string("the ") + settings.videoEncoder + " encoder took not every option", 0);
    }
    AVStream* videoStream = avformat_new_stream(container, nullptr);
    if (videoStream == nullptr) return failed("out of memory", AVERROR(ENOMEM));
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    result = avcodec_parameters_from_context(videoStream->codecpar, video.get());
    if (result < 0) return failed("cannot describe the picture stream", result);
    w.video_ = std::make_unique<Stream>(videoStream, std::move(video));

    // The sound.
    if (w.music_) {
        const AVCodec* soundCodec = avcodec_find_encoder_by_name(settings.audioEncoder);
        if (soundCodec == nullptr)
            return failed(std::string("no ") + settings.audioEncoder + " encoder in this FFmpeg", 0);
        ffmpeg::CodecContextPtr sound(avcodec_alloc_context3(soundCodec));
        if (!sound) return failed("out of memory", AVERROR(ENOMEM));
        sound->sample_fmt = soundCodec->sample_fmts != nullptr ? soundCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = settings.audioRate;
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&sound->ch_layout, &stereo);
        sound->bit_rate = settings.audioBitRate;
        sound->time_base = AVRational{1, settings.audioRate};
        if (format.container == Container::Mp4) sound->profile = FF_PROFILE_AAC_LOW;
        if (globalHeader) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(sound.get(), soundCodec, nullptr);
        if (result < 0) return failed(std::string("cannot start the ") + settings.audioEncoder + " encoder", result);

        result = w.soundFrames_.open(*sound, w.music_->channels(), w.music_->sampleRate());
        if (result < 0) return failed("cannot convert the music", result);

        AVStream* soundStream = avformat_new_stream(container, nullptr);
        if (soundStream == nullptr) return failed("out of memory", AVERROR(ENOMEM));
        soundStream->time_base = sound->time_base;
        result = avcodec_parameters_from_context(soundStream->codecpar, sound.get());
        if (result < 0) return failed("cannot describe the sound stream", result);
        w.sound_ = std::make_unique<Stream>(soundStream, std::move(sound));
    }

    result = avio_open(&container->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return failed("cannot open " + path, result);
    AVDictionary* muxOptions = nullptr;
    // The index goes to the front, so the file plays while it downloads.
    if (format.container == Container::Mp4) av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    result = avformat_write_header(container, &muxOptions);
    av_dict_free(&muxOptions);
    if (result < 0) return failed("cannot write the file's header", result);
    return writer;
}

MediaWriter::~MediaWriter() = default;

bool MediaWriter::writeSoundUntil(std::int64_t sampleFrame) {
    if (!sound_ || failed_) return !failed_;
    const SoundFrames::Send send = [this](AVFrame& frame) { return sound_->send(*container_, &frame); };
    while (musicFramesDone_ < sampleFrame) {
        const std::int64_t count = std::min(kSoundChunk, sampleFrame - musicFramesDone_);
        music_->render(musicFramesDone_, count, pcm_);
        musicFramesDone_ += count;
        const int result = soundFrames_.push(pcm_.data(), count, send);
        if (result < 0) return fail("cannot encode the sound", result);
    }
    return true;
}

bool MediaWriter::writeFrame(AVFrame& picture, std::int64_t index) {
    if (failed_) return false;
    if (music_ && !writeSoundUntil(music_->sampleFramesFor(index, format_.fps))) return false;
    picture.pts = index;
    const int result = video_->send(*container_, &picture);
    if (result < 0) return fail("cannot encode the picture", result);
    return true;
}

void MediaWriter::showEnded(std::int64_t micros) {
    if (music_) music_->fadeOutAfter(micros);
}

bool MediaWriter::finish(std::int64_t frameCount) {
    if (failed_) return false;
    int result = 0;
    if (sound_) {
        if (!writeSoundUntil(music_->sampleFramesFor(frameCount, format_.fps))) return false;
        result = soundFrames_.flush([this](AVFrame& frame) { return sound_->send(*container_, &frame); });
        if (result < 0) return fail("cannot encode the sound", result);
        result = sound_->send(*container_, nullptr);
        if (result < 0) return fail("cannot encode the sound", result);
    }
    result = video_->send(*container_, nullptr);
    if (result < 0) return fail("cannot encode the picture", result);
    result = av_write_trailer(container_.get());
    if (result < 0) return fail("cannot finish the file", result);
    // Errors of the last writes show only now.
    result = avio_closep(&container_->pb);
    if (result < 0) return fail("cannot write the file", result);
    return true;
}

}  // namespace love::video
