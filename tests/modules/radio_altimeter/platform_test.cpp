// The platform services the radio altimeter relies on where Windows is absent: Windows
// paths, the RIFF chunk walk, and a sound device that keeps time and records.
#include "radio_altimeter_support.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <gmock/gmock.h>

namespace {

class PlatformTest : public ::testing::Test {
protected:
    FreshDirectory directory;
    void TearDown() override { EXPECT_EQ(platform::open_objects().total(), 0u); }
};

TEST_F(PlatformTest, WindowsPathsMatchEachComponentWithoutRegardToCase) {
    write_file("Sound/Ra_Beep.wav", {1, 2, 3});
    char path[] = ".\\SOUND\\\\ra_beep.WAV";
    HMMIO file = mmioOpenA(path, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(file, nullptr);
    char bytes[4] = {};
    EXPECT_EQ(mmioRead(file, bytes, 4), 3);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    char missing[] = ".\\Sound\\none.wav";
    EXPECT_EQ(mmioOpenA(missing, nullptr, MMIO_READ), nullptr);
}

// As on Windows 95, 98 and ME, MoveFileExA may be only a stub that moves nothing.
// (What the real services share with the platform: services_test.cpp.)
TEST_F(PlatformTest, PlaysTheReplacingMoveStubOfOlderWindowsOnDemand) {
    write_file("a", {1});
    write_file("b", {2});
    platform::set_replacing_move(false);
    EXPECT_FALSE(MoveFileExA("a", "b", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(read_file("b"), Bytes{2});
    platform::reset();
    EXPECT_TRUE(MoveFileExA("a", "b", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_file("b"), Bytes{1});
}

class MisspeltServiceTest : public PlatformTest, public ::testing::WithParamInterface<const char*> {};

// Failures are asked for by the services' own names: a name no service has is refused
// rather than left waiting for a call that never comes, and makes no call fail.
TEST_P(MisspeltServiceTest, IsRefusedAndFailsNoCall) {
    EXPECT_THROW(platform::fail_call(GetParam()), std::invalid_argument);
    HGLOBAL block = GlobalAlloc(GPTR, 4);
    EXPECT_NE(block, nullptr);
    GlobalFree(block);
    EXPECT_NO_THROW(platform::fail_call("GlobalAlloc"));
    EXPECT_EQ(GlobalAlloc(GPTR, 4), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, MisspeltServiceTest,
                         ::testing::Values("globalalloc", "GlobalAlloc ", "GlobalAllocate", "", "mmioDescent",
                                           "IDirectSound::Lock", "IDirectSoundBuffer.Lock"));

TEST_F(PlatformTest, TextModeOpensAreRefused) {
    write_file("settings", {1});
    EXPECT_EQ(_sopen("settings", _O_RDONLY, _SH_DENYNO), -1);
}

struct OddFile {
    const char* name;
    std::function<void(const char*)> make;
};

class OddFileTest : public PlatformTest, public ::testing::WithParamInterface<OddFile> {};

// A FIFO, a device or a folder where a module expects its file neither blocks nor is read
// for ever: it is refused as Windows refuses to open it.
TEST_P(OddFileTest, IsRefusedWithoutBlocking) {
    GetParam().make("odd");
    errno = 0;
    EXPECT_EQ(_sopen("odd", _O_RDONLY | _O_BINARY, _SH_DENYNO), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_sopen("odd", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE), -1);
    char path[] = "odd";
    EXPECT_EQ(mmioOpenA(path, nullptr, MMIO_ALLOCBUF | MMIO_READ), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddFileTest,
                         ::testing::Values(OddFile{"folder", [](const char* p) { std::filesystem::create_directory(p); }},
                                           OddFile{"fifo", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0600), 0); }},
                                           OddFile{"device", [](const char* p) { std::filesystem::create_symlink("/dev/zero", p); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformTest, FindChunkSkipsPaddedChunksAndStaysInsideItsParent) {
    write_file("a.wav", riff_file("WAVE", {{"odd ", Bytes(3, 9)}, {"fmt ", pcm_format()}}));
    char path[] = "a.wav";
    HMMIO file = mmioOpenA(path, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO chunk{};
    std::memcpy(&chunk.ckid, "fmt ", 4);
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(chunk.dwDataOffset, 12u + 8 + 4 + 8);
    EXPECT_EQ(chunk.cksize, 16u);
    ASSERT_EQ(mmioAscend(file, &chunk, 0), MMSYSERR_NOERROR);
    std::memcpy(&chunk.ckid, "data", 4);
    EXPECT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(file, 0);
}

TEST_F(PlatformTest, RecordsWhatThePlayedBufferSoundsAtTheClocksMoments) {
    const std::string recording = "take.wav";
    platform::set_clock(100.0);
    ASSERT_TRUE(platform::start_recording(recording));
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    DSBUFFERDESC description{20, DSBCAPS_STATIC, 800, 0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    void* region = nullptr;
    DWORD region_bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 800, &region, &region_bytes, nullptr, nullptr, 0), DS_OK);
    const Bytes tone = tone_samples(800);
    std::memcpy(region, tone.data(), 800);
    ASSERT_EQ(buffer->Unlock(region, 800, nullptr, 0), DS_OK);

    platform::set_clock(100.5); // sample 4000 of the recording
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    platform::set_clock(100.55); // 400 samples in (by the clock's decimal time), start again
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    platform::set_clock(102.0);
    DWORD status = 1;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_TRUE(platform::stop_recording());
    buffer->Release();
    device->Release();

    const Bytes file = read_file(recording);
    ASSERT_EQ(file.size(), 44u + 16000);
    const Bytes data(file.begin() + 44, file.end());
    EXPECT_EQ(data[3999], 0x80); // silence before
    EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + 400, data.begin() + 4000));
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), data.begin() + 4400)); // no second copy mixed in
    EXPECT_EQ(data[5200], 0x80);
}

struct RecordingCase {
    const char* name;
    WAVEFORMATEX format;      // of the buffer that plays; a zero rate: nothing plays
    double seconds;           // how long the recording runs
    std::uint64_t data_bytes; // what the file's data chunk holds; 0 with `refused`
    bool refused;
};

class RecordingLength : public PlatformTest, public ::testing::WithParamInterface<RecordingCase> {};

// Whatever its length the recording is a correct WAV file, or none at all with the
// reason: never one whose size fields wrapped, never one cut short.
TEST_P(RecordingLength, GivesACorrectFileOrNoneWithTheReason) {
    const RecordingCase& take = GetParam();
    platform::set_clock(0);
    ASSERT_TRUE(platform::start_recording("take.wav"));
    IDirectSound* device = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    const bool plays = take.format.nSamplesPerSec != 0;
    if (plays) {
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        WAVEFORMATEX format = take.format;
        DSBUFFERDESC description{20, DSBCAPS_STATIC, 4u * format.nBlockAlign, 0, &format};
        ASSERT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    }
    platform::set_clock(take.seconds);
    platform::RecordingReport report;
    EXPECT_EQ(platform::stop_recording(&report), !take.refused) << report.problem;
    EXPECT_EQ(report.sound_recorded, plays);
    if (plays) {
        buffer->Release();
        device->Release();
    }
    if (take.refused) {
        EXPECT_THAT(report.problem, ::testing::HasSubstr("longer than the 4 GiB a WAV file can hold"));
        EXPECT_FALSE(std::filesystem::exists("take.wav"));
        return;
    }
    const auto size = std::filesystem::file_size("take.wav");
    EXPECT_EQ(size, 44 + take.data_bytes + take.data_bytes % 2);
    Bytes header(44);
    std::ifstream("take.wav", std::ios::binary).read(reinterpret_cast<char*>(header.data()), 44);
    auto u32_at = [&](std::size_t at) { return std::uint32_t(header[at] | header[at + 1] << 8 | header[at + 2] << 16 | std::uint32_t(header[at + 3]) << 24); };
    EXPECT_EQ(u32_at(4), size - 8);
    EXPECT_EQ(u32_at(40), take.data_bytes);
    std::filesystem::remove("take.wav");
}

constexpr WAVEFORMATEX NOTHING_PLAYS{};
constexpr WAVEFORMATEX MONO_8K{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
constexpr WAVEFORMATEX STEREO_200K{WAVE_FORMAT_PCM, 2, 200000, 800000, 4, 16, 0};

INSTANTIATE_TEST_SUITE_P(
    Lengths, RecordingLength,
    ::testing::Values(RecordingCase{"empty", NOTHING_PLAYS, 0, 0, false},
                      RecordingCase{"silence", NOTHING_PLAYS, 1, 44100, false},
                      RecordingCase{"odd_bytes", MONO_8K, 1.000125, 8001, false},
                      RecordingCase{"an_hour", MONO_8K, 3600, 28800000, false},
                      RecordingCase{"past_4_GiB", STEREO_200K, 5368.8, 0, true},
                      RecordingCase{"a_day", STEREO_200K, 86400, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
