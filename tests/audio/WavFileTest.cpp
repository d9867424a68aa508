/*
 * Checks decoding, saving and loading of WAV sounds and the clip library built on them. WavBuilder
 * assembles file images in memory, valid unless a test changes a field, and DecodeWav reads them
 * without touching the disk. Tests that need real files create a TempDir, which gives them a
 * private directory and removes it afterwards. Failures are expected to come back as a false or
 * empty result with the reason in an error string, and the tests check that text as well.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/WavFile.h"

namespace {

using namespace engine::audio;
namespace fs = std::filesystem;

// Builds WAV bytes field by field, so each test can break exactly one thing.
struct WavBuilder {
    // Format 1 is uncompressed PCM. The defaults describe a valid 16-bit mono header, but data
    // starts empty, so a test must add samples to get a loadable file.
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    std::vector<uint8_t> data;
    std::vector<uint8_t> extraChunkBeforeData;  // a whole chunk, header included
    // Clearing one of these leaves the whole chunk out, header included, which is a different
    // defect from a chunk of length zero.
    bool writeFormat = true, writeData = true;
    // Changes the size field alone, not the bytes: 8 bytes of data with an adjustment of 1000 are
    // announced as 1008.
    long dataSizeAdjust = 0;  // lies about the data chunk's size

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        // Copies exactly four characters and no terminator, which is why the format tag carries a
        // trailing space.
        auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
        // WAV numbers are stored low byte first; shifting them out gives that order on any host.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        tag("RIFF");
        u32(0);  // patched below
        tag("WAVE");
        if (writeFormat) {
            tag("fmt ");
            u32(16);
            u16(format);
            u16(channels);
            u32(rate);
            // Bytes per second: 22050 × 1 × 16 / 8 = 44100 with the defaults.
            u32(rate * channels * bits / 8);
            // Bytes per frame, one sample for every channel: 8-bit stereo gives 2.
            u16(uint16_t(channels * bits / 8));
            u16(bits);
        }
        b.insert(b.end(), extraChunkBeforeData.begin(), extraChunkBeforeData.end());
        if (writeData) {
            tag("data");
            u32(uint32_t(long(data.size()) + dataSizeAdjust));
            b.insert(b.end(), data.begin(), data.end());
        }
        // The RIFF size leaves out its own tag and size field, 8 bytes. With the defaults and four
        // samples the file has 12 + 24 + 16 = 52 bytes, so 44 is stored.
        const uint32_t riff = uint32_t(b.size() - 8);
        std::memcpy(b.data() + 4, &riff, 4);
        return b;
    }
};

// Going through uint16_t keeps the bit pattern of negative samples: -2 becomes 0xFFFE and is
// stored as FE FF.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> b;
    for (int16_t s : v) {
        b.push_back(uint8_t(uint16_t(s)));
        b.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return b;
}

class TempDir {
public:
    TempDir() {
        // The process id and test name keep parallel runs apart. current_test_info() is null
        // outside a running test, so a TempDir must be created inside one.
        path_ = fs::temp_directory_path() / ("strikefeed-audio-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an aborted run under the same id would otherwise be counted by directory
        // loads.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. Binary mode prevents newline translation.
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

private:
    fs::path path_;
};

TEST(WavFile, ClipsSurviveASaveAndLoad) {
    TempDir dir;
    // The samples include both 16-bit extremes and values next to zero, where scaling, clipping or
    // sign errors would show.
    const SoundClip clips[] = {
        SoundClip("mono", 44100, 1, {0, 1, -1, 32767, -32768, 1234, -4321}),
        SoundClip("stereo", 22050, 2, {100, -100, 32767, -32768, 7, 8}),
    };
    for (const SoundClip& original : clips) {
        std::string error;
        ASSERT_TRUE(SaveWavFile(original, dir.File(original.Name() + ".wav"), error)) << error;
        auto loaded = LoadWavFile(dir.File(original.Name() + ".wav"), original.Name(), error);
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(loaded->Channels(), original.Channels());
        EXPECT_EQ(loaded->SampleRate(), original.SampleRate());
        EXPECT_EQ(loaded->Samples(), original.Samples())
            << "a saved " << original.Name() << " sound came back altered";
    }
}

TEST(WavFile, EightBitSamplesAreCentredAndOtherChunksSkipped) {
    WavBuilder w;
    w.bits = 8;
    w.channels = 2;
    // 8-bit WAV samples are unsigned around 128 and widen as (v − 128) × 256: 0 gives -32768, 128
    // gives 0 and 255 gives 32512. Four interleaved bytes make two stereo frames.
    w.data = {0, 128, 255, 128};
    // A metadata chunk of odd length: readers must step over it and its pad byte.
    w.extraChunkBeforeData = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    std::string error;
    auto clip = DecodeWav(w.Bytes(), "eight", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->FrameCount(), 2u);
    EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{-32768, 0, 32512, 0}))
        << "8-bit sounds would play with a DC offset or wrong loudness";
}

TEST(WavFile, BadFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Starts from a valid file of four samples and applies one change, so the reported reason can
    // be traced to that change.
    auto with = [](auto change) {
        WavBuilder w;
        w.data = Pcm16({1, 2, 3, 4});
        change(w);
        return w.Bytes();
    };
    const std::string text = "this is a text file";
    // The empty change yields a valid file; bytes 8 to 11, which say what kind of RIFF file it is,
    // are then overwritten.
    std::vector<uint8_t> avi = with([](WavBuilder&) {});
    std::memcpy(avi.data() + 8, "AVI ", 4);
    const Case cases[] = {
        {"an empty file", {}, "not a WAV file"},
        {"a text file", std::vector<uint8_t>(text.begin(), text.end()), "not a WAV file"},
        {"a RIFF file of another kind", avi, "not a WAV file"},
        {"no format chunk", with([](WavBuilder& w) { w.writeFormat = false; }), "no format chunk"},
        {"ADPCM data", with([](WavBuilder& w) { w.format = 2; }), "compressed"},
        {"float data", with([](WavBuilder& w) { w.format = 3; }), "compressed"},
        {"24-bit samples", with([](WavBuilder& w) { w.bits = 24; }), "24-bit"},
        {"six channels", with([](WavBuilder& w) { w.channels = 6; }), "6 channels"},
        {"a silly sample rate", with([](WavBuilder& w) { w.rate = 5; }), "sample rate"},
        {"no sample data", with([](WavBuilder& w) { w.writeData = false; }), "no sample data"},
        {"an empty data chunk", with([](WavBuilder& w) { w.data.clear(); }), "no samples"},
        {"a file cut short", with([](WavBuilder& w) { w.dataSizeAdjust = 1000; }), "cut short"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = DecodeWav(c.bytes, "bad", error);
        EXPECT_FALSE(clip) << c.what << " was accepted as a sound";
        EXPECT_NE(error.find(c.reason), std::string::npos)
            << c.what << ": the error \"" << error << "\" does not say \"" << c.reason << "\"";
    }
}

TEST(ClipLibrary, ABadFileKeepsTheClipItWouldReplaceAndNamesTheFile) {
    TempDir dir;
    dir.Write("Horn.wav", [] {
        WavBuilder w;
        w.data = Pcm16({5, 6, 7});
        return w.Bytes();
    }());
    // The RIFF tag is right, but the file ends inside the size field that follows it.
    dir.Write("Broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    dir.Write("notes.txt", {'h', 'i'});

    ClipLibrary library;
    std::vector<std::string> errors;
    // An empty name makes File return the directory itself. The count covers the clips loaded;
    // Broken.wav adds an error, while notes.txt is passed over without one.
    EXPECT_EQ(library.LoadDirectory(dir.File(""), errors), 1);
    ASSERT_TRUE(library.Contains("Horn"));
    EXPECT_FALSE(library.Contains("Broken"));
    EXPECT_FALSE(library.Contains("notes"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken.wav"), std::string::npos)
        << "the error does not name the bad file: " << errors[0];

    std::string error;
    EXPECT_FALSE(library.LoadWav(dir.File("Broken.wav"), "Horn", error));
    ASSERT_TRUE(library.Contains("Horn")) << "a bad file wiped out the working horn sound";
    // Three frames are the original 5, 6, 7, so the failed load neither removed nor replaced the
    // clip.
    EXPECT_EQ(library.Find("Horn")->FrameCount(), 3u);

    EXPECT_FALSE(library.LoadWav(dir.File("Missing.wav"), "Missing", error));
    EXPECT_NE(error.find("Missing.wav"), std::string::npos) << error;
}

}  // namespace
