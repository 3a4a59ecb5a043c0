/*
 * Converts between WAV file images and audio clips. Reading walks the chunks in memory, checks the
 * fmt chunk, and builds the clip from the first data chunk after it; 8-bit samples are widened to
 * 16 bits and floats stay floats. A failure travels back as a reason without a source, and
 * parse_wav adds the clip's name to it while load_wav adds the path. Writing builds the whole
 * image in memory before save_wav puts it on disk.
 */
#include "engine/audio/wav.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

namespace talmesa {

// Sample blocks are copied to and from the file without swapping bytes. The header helpers work
// byte by byte and do not depend on this.
static_assert(std::endian::native == std::endian::little, "the WAV code reads little-endian samples in place");

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Game assets are short; a file this big is a mistake, not a sound.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

// The tail shared by the KSDATAFORMAT sub-type GUIDs of PCM and float.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// Reading single bytes works at any alignment. The caller must have checked the length. Bytes 0x80
// 0xBB give 0xBB80, or 48000.
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t read32(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would otherwise run
    // into the sign bit of an int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The name comes straight from the file, so bytes that are not printable ASCII become '?' to keep
// the error message readable.
std::string chunk_name(const std::uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

std::string codec_name(std::uint16_t tag) {
    switch (tag) {
        case 0x0002: return "MS ADPCM";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0055: return "MP3";
        default: break;
    }
    // Tags without a name here are shown in hex, so 0x0161 reads as "0x0161".
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(tag));
    return buf;
}

struct Format {
    std::uint16_t tag = 0;  // PCM or float once the extensible wrapper is removed
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int block_align = 0;
};

WavResult fail(std::string why) { return WavResult{nullptr, std::move(why)}; }

// Checks the fmt chunk; returns the reason it cannot be used, or nothing.
std::optional<std::string> read_format(const std::uint8_t* p, std::uint32_t size, Format& f) {
    // The fields read below reach up to byte 15.
    if (size < 16) return "fmt chunk is " + std::to_string(size) + " bytes (at least 16 expected)";
    f.tag = read16(p);
    f.channels = read16(p + 2);
    // Capped so that a huge value stays positive as an int and reaches the rate check below.
    f.rate = static_cast<int>(std::min<std::uint32_t>(read32(p + 4), std::numeric_limits<int>::max()));
    f.block_align = read16(p + 12);
    f.bits = read16(p + 14);
    if (f.tag == kFormatExtensible) {
        // 40 bytes are the 16 basic ones, a 2-byte extension size and the 22-byte extension, whose
        // GUID fills bytes 24 to 39.
        if (size < 40 || read16(p + 16) < 22) return "extensible fmt chunk is too short";
        const std::uint8_t* guid = p + 24;
        // The first two GUID bytes hold the real codec tag; the other 14 must match the shared
        // tail for that tag to mean anything.
        if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0) return "unsupported codec (unknown sub-format)";
        f.tag = read16(guid);
        const int valid_bits = read16(p + 18);
        // Zero counts as not stated. Samples padded into a larger container, such as 24 valid bits
        // in 32, are refused.
        if (valid_bits != 0 && valid_bits != f.bits)
            return "unsupported sample packing (" + std::to_string(valid_bits) + " of " + std::to_string(f.bits) + " bits)";
    }
    // Runs after the wrapper is removed, so plain and extensible headers pass the same checks.
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) return "unsupported codec (" + codec_name(f.tag) + ")";
    if (f.tag == kFormatPcm && f.bits != 8 && f.bits != 16)
        return "unsupported sample size (" + std::to_string(f.bits) + "-bit PCM; 8 or 16 only)";
    if (f.tag == kFormatFloat && f.bits != 32)
        return "unsupported sample size (" + std::to_string(f.bits) + "-bit float; 32 only)";
    if (!AudioClip::supported_channels(f.channels))
        return "unsupported channel count " + std::to_string(f.channels) + " (mono or stereo only)";
    if (!AudioClip::supported_rate(f.rate))
        return "unsupported sample rate " + std::to_string(f.rate) + " Hz (44100 or 48000 only)";
    // The data chunk is later divided into frames by this value, so it has to agree with the other
    // fields: 2 channels of 16 bits make 4 bytes.
    if (f.block_align != f.channels * f.bits / 8)
        return "block size " + std::to_string(f.block_align) + " does not match " + std::to_string(f.channels) +
               " channels of " + std::to_string(f.bits) + " bits";
    return std::nullopt;
}

// The reason alone; the callers say which file it was.
WavResult parse_image(std::span<const std::uint8_t> bytes, std::string name) {
    const std::size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    // The length test comes first because the comparisons read up to byte 11.
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    // The RIFF size is not trusted: writers that stream (OpenAL's own) leave a
    // placeholder there until they close. Chunks are walked to the end instead.
    std::optional<Format> format;
    std::size_t pos = 12;
    // Each step needs a full 8-byte chunk header; fewer bytes at the end are ignored. A 5-byte
    // chunk body is followed by one pad byte, so the walk moves 6 past its start.
    while (pos + 8 <= n) {
        const std::uint8_t* head = b + pos;
        const std::uint32_t size = read32(head + 4);
        const std::size_t body = pos + 8;
        const std::size_t left = n - body;
        const bool is_data = std::memcmp(head, "data", 4) == 0;
        // Compared with what is left, not added to the position, so a huge declared size cannot
        // overflow. It must come before anything reads the body.
        if (size > left) {
            if (is_data)
                return fail("truncated data chunk (" + std::to_string(size) + " bytes declared, " +
                                      std::to_string(left) + " present)");
            return fail("truncated '" + chunk_name(head) + "' chunk");
        }
        if (std::memcmp(head, "fmt ", 4) == 0) {
            Format f;
            if (auto why = read_format(b + body, size, f)) return fail(*why);
            format = f;
        } else if (is_data) {
            // Without a format the bytes cannot be interpreted, so the order of the two chunks
            // matters.
            if (!format) return fail("data chunk comes before the fmt chunk");
            const Format& f = *format;
            if (size == 0) return fail("data chunk holds no samples");
            // A partial frame would leave the channels uneven: 10 bytes of 4-byte frames are
            // refused.
            if (size % static_cast<std::uint32_t>(f.block_align) != 0)
                return fail("data chunk of " + std::to_string(size) + " bytes is not a whole number of " +
                                      std::to_string(f.block_align) + "-byte frames");
            const std::uint8_t* d = b + body;
            // Counts single samples over all channels, so 8 bytes of 16-bit stereo are 4 samples,
            // or 2 frames.
            const std::size_t samples = size / static_cast<std::uint32_t>(f.bits / 8);
            if (f.tag == kFormatFloat) {
                std::vector<float> out(samples);
                std::memcpy(out.data(), d, samples * sizeof(float));
                // A NaN would poison the mixer; a broken sample becomes silence.
                for (float& v : out)
                    if (!std::isfinite(v)) v = 0.0f;
                return WavResult{AudioClip::from_float(std::move(name), f.rate, f.channels, std::move(out)), {}};
            }
            std::vector<std::int16_t> out(samples);
            if (f.bits == 16) {
                std::memcpy(out.data(), d, samples * sizeof(std::int16_t));
            } else {
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>((d[i] - 128) * 256);
            }
            return WavResult{AudioClip::from_int16(std::move(name), f.rate, f.channels, std::move(out)), {}};
        }
        // Chunks are padded to an even length.
        pos = body + size + (size & 1u);
    }
    // Reached only when the walk ends without a data chunk; the message says whether a usable fmt
    // chunk was seen.
    return fail(format ? "no data chunk" : "no fmt chunk");
}

}  // namespace

WavResult parse_wav(std::span<const std::uint8_t> bytes, std::string name) {
    // Copied because the name is moved into the parser before an error message may need it.
    const std::string label = name;
    WavResult r = parse_image(bytes, std::move(name));
    if (!r) r.error = label + ": " + r.error;
    return r;
}

WavResult load_wav(const std::filesystem::path& path) {
    // The clip is named by the file name without folder or extension, so sounds/door.wav becomes
    // "door", while errors show the full path.
    std::string name = path.stem().string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const std::string label = path.string();
    if (ec) return fail(label + ": cannot read (" + ec.message() + ")");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) return fail(label + ": file of " + std::to_string(size) + " bytes is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(label + ": cannot open");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that became shorter after its size was taken, as well as a read error.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return fail(label + ": read failed");
    // Calls the parser directly, not parse_wav, so the message is prefixed with the path alone.
    WavResult r = parse_image(bytes, std::move(name));
    if (!r) r.error = label + ": " + r.error;
    return r;
}

namespace {
// Low byte first, the mirror of read16: 48000 is written as 0x80 0xBB.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}
void put_id(std::vector<std::uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}
}  // namespace

std::vector<std::uint8_t> encode_wav(const AudioClip& clip) {
    const bool is_float = clip.format() == SampleFormat::float32;
    const std::uint16_t bits = is_float ? 32 : 16;
    const auto channels = static_cast<std::uint16_t>(clip.channels());
    const auto rate = static_cast<std::uint32_t>(clip.sample_rate());
    const auto data_bytes = static_cast<std::uint32_t>(clip.data_bytes());
    // Float files carry the cbSize field and a fact chunk, as the format asks.
    const std::uint32_t fmt_size = is_float ? 18 : 16;
    // This size includes the chunk's own 8-byte header, while fmt_size is the body alone; the RIFF
    // size below therefore adds 8 only to the latter.
    const std::uint32_t fact_size = is_float ? 12 : 0;
    std::vector<std::uint8_t> out;
    // 44 bytes are the RIFF header (12), a plain fmt chunk (24) and the data header (8). The last
    // 2 cover the longer float fmt chunk.
    out.reserve(44 + fact_size + data_bytes + 2);
    put_id(out, "RIFF");
    // Counts everything after this field. A 16-bit clip with 100 data bytes gives 4 + 24 + 0 + 108
    // = 136 for a file of 144.
    put32(out, 4 + (8 + fmt_size) + fact_size + (8 + data_bytes) + (data_bytes & 1u));
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    put32(out, fmt_size);
    put16(out, is_float ? kFormatFloat : kFormatPcm);
    put16(out, channels);
    put32(out, rate);
    // Bytes per second: 48000 Hz in 16-bit stereo gives 192000.
    put32(out, rate * channels * bits / 8);
    put16(out, static_cast<std::uint16_t>(channels * bits / 8));
    put16(out, bits);
    if (is_float) {
        // An extension size of zero: no further format bytes follow.
        put16(out, 0);
        put_id(out, "fact");
        put32(out, 4);
        // The fact chunk counts frames, so a stereo pair counts once.
        put32(out, static_cast<std::uint32_t>(clip.frame_count()));
    }
    put_id(out, "data");
    put32(out, data_bytes);
    const auto* p = static_cast<const std::uint8_t*>(clip.data());
    out.insert(out.end(), p, p + data_bytes);
    // The pad byte is part of the RIFF size but not of the data chunk's own size.
    if (data_bytes & 1u) out.push_back(0);
    return out;
}

bool save_wav(const std::filesystem::path& path, const AudioClip& clip, std::string* error) {
    // Encoded before the file is opened, because opening it discards the old contents.
    const auto bytes = encode_wav(clip);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so a failed write such as a full disk shows in the test
    // below; left to the destructor, it would go unreported.
    if (out) out.flush();
    if (!out) {
        if (error) *error = path.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace talmesa
