// The WAV reader: the formats the game loads, and every way a file can be
// broken refused with its reason, never read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/wav.hpp"
#include "tests/engine/audio/audio_test_support.hpp"

namespace talmesa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little builders, so each case reads as the file it is.
void put16(Bytes& b, std::uint16_t v) {
    // Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12.
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
// The header takes the declared size as given, while the bytes and the padding follow the real
// size of the body.
Bytes chunk(const char* id, const Bytes& body, std::uint32_t declared) {
    Bytes b(id, id + 4);
    put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    // RIFF chunks start on even offsets. The pad byte is not counted in the size field, so a
    // 3-byte body says 3 but takes up 8 + 3 + 1 = 12 bytes.
    if (body.size() & 1) b.push_back(0);
    return b;
}
Bytes chunk(const char* id, const Bytes& body) { return chunk(id, body, static_cast<std::uint32_t>(body.size())); }
Bytes fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    put32(b, rate * channels * bits / 8);
    put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    put16(b, bits);
    return b;
}
// The layout OpenAL's wave writer uses: WAVE_FORMAT_EXTENSIBLE with a sub-type GUID.
Bytes fmt_extensible(std::uint16_t subtype, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b = fmt(0xFFFE, channels, rate, bits);
    // The count of bytes that follow in the extension: 2 for the valid bits, 4 for the speaker
    // mask and 16 for the GUID.
    put16(b, 22);
    put16(b, bits);
    // Speaker mask: front centre for mono, front left and right for the rest.
    put32(b, channels == 1 ? 0x4 : 0x3);
    // The format tag forms the first two bytes of the GUID and the tail below the other fourteen,
    // so a reader finds the real codec here and not in the leading tag.
    put16(b, subtype);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    b.insert(b.end(), tail, tail + 14);
    return b;
}
// A declared size of zero means the true one, which counts from WAVE onwards and leaves out the 8
// bytes before it. Another value is written as it stands, even if the file is shorter.
Bytes riff(const std::vector<Bytes>& chunks, std::uint32_t declared = 0) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    put32(b, declared ? declared : static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes int16_samples(std::initializer_list<std::int16_t> v) {
    Bytes b;
    for (auto s : v) put16(b, static_cast<std::uint16_t>(s));
    return b;
}
Bytes float_samples(std::initializer_list<float> v) {
    Bytes b;
    for (float f : v) {
        std::uint32_t u;
        // Copies the bit pattern, so NaN and infinity reach the file unchanged. A value cast would
        // convert the number instead.
        std::memcpy(&u, &f, 4);
        put32(b, u);
    }
    return b;
}

TEST(AudioWav, Reads16BitMonoSampleForSample) {
    const Bytes file = riff({chunk("fmt ", fmt(1, 1, 44100, 16)),
                             chunk("data", int16_samples({0, 16384, -32768, 32767, -1}))});
    const WavResult r = parse_wav(file, "blip");
    // Stops the test here on failure, since the lines below dereference the clip.
    ASSERT_TRUE(r) << r.error;
    const AudioClip& c = *r.clip;
    EXPECT_EQ(c.name(), "blip");
    EXPECT_EQ(c.format(), SampleFormat::int16);
    EXPECT_EQ(c.channels(), 1);
    EXPECT_EQ(c.sample_rate(), 44100);
    ASSERT_EQ(c.frame_count(), 5u);
    // Samples are scaled by 32768: 16384 reads as 0.5 and -32768 as exactly -1.
    EXPECT_FLOAT_EQ(c.sample(1), 0.5f);
    EXPECT_FLOAT_EQ(c.sample(2), -1.0f);
    // The stored integers are compared as well, so a loss in the 16-bit data cannot hide behind
    // the float tolerance above.
    EXPECT_EQ(c.int16_samples()[3], 32767);
    EXPECT_EQ(c.int16_samples()[4], -1);
    EXPECT_DOUBLE_EQ(c.length(), 5.0 / 44100.0);
}

TEST(AudioWav, ReadsFloatStereoWithChannelsInOrder) {
    // The fact chunk sits between the two that matter and has to be stepped over. Six floats in
    // two channels make three frames, left before right in each.
    const Bytes file = riff({chunk("fmt ", fmt(3, 2, 48000, 32)), chunk("fact", {4, 0, 0, 0}),
                             chunk("data", float_samples({0.25f, -0.25f, 1.0f, -0.75f, 0.0f, 0.5f}))});
    const WavResult r = parse_wav(file, "pad");
    ASSERT_TRUE(r) << r.error;
    const AudioClip& c = *r.clip;
    EXPECT_EQ(c.format(), SampleFormat::float32);
    EXPECT_EQ(c.channels(), 2);
    EXPECT_EQ(c.sample_rate(), 48000);
    ASSERT_EQ(c.frame_count(), 3u);
    EXPECT_FLOAT_EQ(c.sample(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(c.sample(0, 1), -0.25f);
    EXPECT_FLOAT_EQ(c.sample(1, 1), -0.75f);
    EXPECT_FLOAT_EQ(c.sample(2, 1), 0.5f);
}

// Unsigned bytes have their middle at 128, so a sample is (v - 128) / 128: 128 gives 0, 255 gives
// 127/128 and 0 gives -1.
TEST(AudioWav, Reads8BitAsCentredSigned) {
    const WavResult r = parse_wav(riff({chunk("fmt ", fmt(1, 1, 44100, 8)), chunk("data", {128, 255, 0})}), "u8");
    ASSERT_TRUE(r) << r.error;
    EXPECT_FLOAT_EQ(r.clip->sample(0), 0.0f);
    EXPECT_FLOAT_EQ(r.clip->sample(1), 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(r.clip->sample(2), -1.0f);
    EXPECT_EQ(r.clip->frame_count(), 3u);  // the odd data chunk's pad byte is not a sample
}

TEST(AudioWav, ReadsTheStreamingWritersExtensibleHeaderAndSkipsOtherChunks) {
    // As OpenAL's wave writer leaves it: a placeholder RIFF size, the
    // extensible fmt, and here an odd-sized LIST chunk with its pad byte first.
    const Bytes file = riff({chunk("LIST", {'a', 'b', 'c'}), chunk("fmt ", fmt_extensible(3, 2, 44100, 32)),
                             chunk("data", float_samples({0.5f, -0.5f}))},
                            0xFFFFFFFF);
    // The RIFF size claims far more than the file holds, so the reader must go by the bytes it was
    // given. Skipping 11 bytes for LIST and not 12 would make it look for the next chunk id one
    // byte too early.
    const WavResult r = parse_wav(file, "mix");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->channels(), 2);
    EXPECT_FLOAT_EQ(r.clip->sample(0, 1), -0.5f);
}

TEST(AudioWav, NonFiniteFloatSamplesBecomeSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const WavResult r = parse_wav(riff({chunk("fmt ", fmt(3, 1, 44100, 32)), chunk("data", float_samples({nan, inf, 0.5f}))}), "x");
    ASSERT_TRUE(r) << r.error;
    // Exact comparison, as the replacement is a plain zero. Passed on, a NaN would spread to each
    // sum it was added to. The finite sample beside them must come through untouched.
    EXPECT_EQ(r.clip->sample(0), 0.0f);
    EXPECT_EQ(r.clip->sample(1), 0.0f);
    EXPECT_EQ(r.clip->sample(2), 0.5f);
}

struct BadFile {
    const char* what;
    Bytes bytes;
    const char* reason;  // part of the error
};

std::vector<BadFile> bad_files() {
    const Bytes pcm16 = chunk("fmt ", fmt(1, 1, 44100, 16));
    const Bytes four = int16_samples({1, 2, 3, 4});
    Bytes truncated = riff({pcm16, chunk("data", four)});
    // The data body is 8 bytes and loses 3, while its header still says 8. These are the 8 and 5
    // the expected message names.
    truncated.resize(truncated.size() - 3);
    Bytes cut_in_fmt = riff({pcm16, chunk("data", four)});
    // Keeps the 12-byte RIFF header, the 8-byte chunk header and 10 of the 16 fmt bytes.
    cut_in_fmt.resize(12 + 8 + 10);
    Bytes rifx = riff({pcm16, chunk("data", four)});
    rifx[3] = 'X';
    Bytes avi = riff({pcm16, chunk("data", four)});
    // Offset 8 holds the form type, right after the RIFF id and the size.
    std::memcpy(avi.data() + 8, "AVI ", 4);
    Bytes bad_block = fmt(1, 2, 44100, 16);
    // Byte 12 is the low byte of the block size, after tag (2), channels (2), rate (4) and bytes
    // per second (4).
    bad_block[12] = 2;  // a stereo 16-bit frame is 4 bytes
    // Reasons are matched as substrings, so some stop partway through the message, as in the
    // 24-bit case with its open bracket. The rows also tell near neighbours apart: a missing data
    // chunk is not an empty one, and 6 bytes of stereo 16-bit data are one frame and a half.
    return {
        {"truncated data chunk", truncated, "truncated data chunk (8 bytes declared, 5 present)"},
        {"cut inside the fmt chunk", cut_in_fmt, "truncated 'fmt ' chunk"},
        {"not RIFF", rifx, "not a RIFF/WAVE file"},
        {"RIFF but not WAVE", avi, "not a RIFF/WAVE file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF/WAVE file"},
        {"shorter than a header", Bytes{'R', 'I', 'F', 'F', 0}, "not a RIFF/WAVE file"},
        {"empty", Bytes{}, "not a RIFF/WAVE file"},
        {"IMA ADPCM", riff({chunk("fmt ", fmt(0x11, 1, 44100, 4)), chunk("data", four)}), "unsupported codec (IMA ADPCM)"},
        {"mu-law", riff({chunk("fmt ", fmt(7, 1, 44100, 8)), chunk("data", four)}), "unsupported codec (mu-law)"},
        {"extensible of an unknown kind", riff({chunk("fmt ", fmt_extensible(0x55, 1, 44100, 16)), chunk("data", four)}),
         "unsupported codec (MP3)"},
        {"24-bit PCM", riff({chunk("fmt ", fmt(1, 1, 44100, 24)), chunk("data", {1, 2, 3, 4, 5, 6})}),
         "unsupported sample size (24-bit PCM"},
        {"64-bit float", riff({chunk("fmt ", fmt(3, 1, 44100, 64)), chunk("data", Bytes(8, 0))}),
         "unsupported sample size (64-bit float"},
        {"six channels", riff({chunk("fmt ", fmt(1, 6, 44100, 16)), chunk("data", Bytes(12, 0))}),
         "unsupported channel count 6"},
        {"22 kHz", riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", four)}), "unsupported sample rate 22050"},
        {"block size that does not add up", riff({chunk("fmt ", bad_block), chunk("data", four)}), "block size 2"},
        {"short fmt chunk", riff({chunk("fmt ", Bytes(14, 0)), chunk("data", four)}), "fmt chunk is 14 bytes"},
        {"data before fmt", riff({chunk("data", four), pcm16}), "data chunk comes before the fmt chunk"},
        {"no data", riff({pcm16}), "no data chunk"},
        {"no fmt", riff({chunk("LIST", four)}), "no fmt chunk"},
        {"empty data", riff({pcm16, chunk("data", {})}), "data chunk holds no samples"},
        {"half a stereo frame", riff({chunk("fmt ", fmt(1, 2, 44100, 16)), chunk("data", int16_samples({1, 2, 3}))}),
         "not a whole number of 4-byte frames"},
    };
}

TEST(AudioWav, BrokenAndUnsupportedFilesAreRefusedWithTheirReason) {
    for (const BadFile& f : bad_files()) {
        SCOPED_TRACE(f.what);
        // Its own exact-size allocation, so a sanitizer sees any read past the end.
        const Bytes copy(f.bytes);
        const WavResult r = parse_wav(copy, "bad");
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(f.reason), std::string::npos) << r.error;
        // rfind from position 0 can match only at the very start, so the error must open with the
        // name given to parse_wav.
        EXPECT_EQ(r.error.rfind("bad: ", 0), 0u) << r.error;
    }
}

// The file is 12 + 12 + 24 + 24 = 72 bytes. Cuts at 12, 24 and 48 fall between chunks, where no
// chunk is damaged and only the lack of a needed one can give the file away.
TEST(AudioWav, EveryCutShortCopyOfAGoodFileIsRefused) {
    const Bytes good = riff({chunk("LIST", {'x', 'y', 'z'}), chunk("fmt ", fmt(3, 2, 44100, 32)),
                             chunk("data", float_samples({0.1f, 0.2f, 0.3f, 0.4f}))});
    // The whole file has to load first, or the cuts could be refused for a fault they all share.
    ASSERT_TRUE(parse_wav(good, "good"));
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(parse_wav(cut, "cut")) << "cut to " << n << " bytes";
    }
}

TEST(AudioWav, SavedClipsLoadBackTheSame) {
    audio_test::TempDir dir;
    // Includes both ends of the 16-bit range, where a careless scale or clamp would show.
    const auto ints = AudioClip::from_int16("i", 48000, 2, {0, 1, -2, 300, 32767, -32768});
    // 1.5 lies outside the usual -1 to 1 and must survive, so saving floats may not clamp them.
    const auto floats = AudioClip::from_float("f", 44100, 1, {0.0f, 0.5f, -0.125f, 1.5f, -1.0f});
    for (const auto& clip : {ints, floats}) {
        const auto path = dir.path() / (clip->name() + ".wav");
        std::string error;
        ASSERT_TRUE(save_wav(path, *clip, &error)) << error;
        const WavResult back = load_wav(path);
        ASSERT_TRUE(back) << back.error;
        // Only the path is handed to load_wav, and the clip's name comes back as the file name
        // without its extension.
        EXPECT_EQ(back.clip->name(), clip->name());
        EXPECT_EQ(back.clip->format(), clip->format());
        EXPECT_EQ(back.clip->channels(), clip->channels());
        EXPECT_EQ(back.clip->sample_rate(), clip->sample_rate());
        ASSERT_EQ(back.clip->frame_count(), clip->frame_count());
        for (std::size_t i = 0; i < clip->frame_count(); ++i)
            for (int ch = 0; ch < clip->channels(); ++ch) EXPECT_EQ(back.clip->sample(i, ch), clip->sample(i, ch));
    }
}

TEST(AudioWav, MissingAndUnreadableFilesSayWhichFile) {
    audio_test::TempDir dir;
    const auto missing = dir.path() / "nothing.wav";
    const WavResult r = load_wav(missing);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(missing.string()), std::string::npos) << r.error;

    const auto junk = dir.path() / "junk.wav";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // load_wav opens the file.
    std::ofstream(junk) << "this is not a sound";
    const WavResult j = load_wav(junk);
    EXPECT_FALSE(j);
    EXPECT_NE(j.error.find(junk.string() + ": not a RIFF/WAVE file"), std::string::npos) << j.error;
}

TEST(AudioClipMaking, RefusesWhatTheEngineCannotPlay) {
    EXPECT_THROW(AudioClip::from_int16("x", 22050, 1, {0}), std::invalid_argument);
    EXPECT_THROW(AudioClip::from_float("x", 44100, 3, {0, 0, 0}), std::invalid_argument);
    // Three samples cannot fill stereo frames evenly.
    EXPECT_THROW(AudioClip::from_float("x", 44100, 2, {0, 0, 0}), std::invalid_argument);
    const auto ok = AudioClip::from_float("x", 48000, 2, std::vector<float>(48000 * 2, 0.0f));
    EXPECT_DOUBLE_EQ(ok->length(), 1.0);
    EXPECT_EQ(ok->length_ns(), 1'000'000'000);
}

// A deferred clip is counted with by its declared length and makes its
// samples once, on first use, fitted to that length.
TEST(AudioClipMaking, ADeferredClipMakesItsSamplesOnceOnFirstUseAtItsDeclaredLength) {
    struct Case {
        const char* what;
        std::size_t made_frames;
    };
    for (const Case& c : {Case{"exact", 100}, Case{"short", 60}, Case{"long", 140}}) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        // The maker captures calls and c by reference, so it must run before this pass of the loop
        // ends.
        const ClipPtr clip = AudioClip::deferred("d", 44100, 2, 100, [&] {
            ++calls;
            return std::vector<float>(c.made_frames * 2, 0.25f);
        });
        EXPECT_EQ(clip->frame_count(), 100u);
        EXPECT_EQ(clip->channels(), 2);
        // The LL matters: 100 * 1,000,000,000 does not fit in 32 bits. The division drops the
        // fraction, giving 2,267,573 ns.
        EXPECT_EQ(clip->length_ns(), 100LL * 1'000'000'000 / 44100);
        EXPECT_EQ(clip->data_bytes(), 100u * 2 * sizeof(float));
        EXPECT_FALSE(clip->samples_ready());
        // None of the questions above may run the maker; length and size come from the declaration
        // alone.
        EXPECT_EQ(calls, 0);

        // First use. Two channels of 100 frames make 200 values, whether the maker returned 120,
        // 200 or 280.
        ASSERT_EQ(clip->float_samples().size(), 200u);
        EXPECT_TRUE(clip->samples_ready());
        // Frame 59 is the last one the short maker fills, so its samples must be kept right up to
        // their end.
        EXPECT_FLOAT_EQ(clip->sample(59, 1), 0.25f);
        // What the maker did not make is silence, not garbage.
        EXPECT_FLOAT_EQ(clip->sample(99, 1), c.made_frames >= 100 ? 0.25f : 0.0f);
        EXPECT_NE(clip->data(), nullptr);
        // Several reads later the maker has still run just once.
        EXPECT_EQ(calls, 1);
    }
    // A bad rate or a null maker is refused when the clip is made, not at its first use.
    EXPECT_THROW(AudioClip::deferred("x", 22050, 1, 10, [] { return std::vector<float>{}; }), std::invalid_argument);
    EXPECT_THROW(AudioClip::deferred("x", 44100, 1, 10, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace talmesa
