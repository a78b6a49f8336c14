// Every service the platform library supplies, by the name the call journal records and
// failures on demand are asked for by. The services name themselves through `Service`,
// checked against this table when the library compiles, so a name outside it is a typo:
// fail_call refuses it rather than waiting for a call that never comes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::detail {

inline constexpr std::string_view SERVICE_NAMES[] = {
    // memory, windows, message boxes and the system's own libraries
    "GlobalAlloc", "GlobalFree", "GetActiveWindow", "MessageBoxA", "GetModuleHandleA", "GetProcAddress",
    // files by descriptor and by name
    "_sopen", "_read", "_write", "_close", "_unlink", "MoveFileA", "MoveFileExA",
    // multimedia files
    "mmioOpenA", "mmioClose", "mmioRead", "mmioSeek", "mmioDescend", "mmioAscend", "mmioGetInfo", "mmioSetInfo",
    "mmioAdvance",
    // audio compression metrics and the sound device
    "acmMetrics", "DirectSoundCreate",
    "IDirectSound::QueryInterface", "IDirectSound::AddRef", "IDirectSound::Release", "IDirectSound::CreateSoundBuffer",
    "IDirectSound::GetCaps", "IDirectSound::DuplicateSoundBuffer", "IDirectSound::SetCooperativeLevel",
    "IDirectSound::Compact", "IDirectSound::GetSpeakerConfig", "IDirectSound::SetSpeakerConfig",
    "IDirectSound::Initialize",
    // the sound device's buffers
    "IDirectSoundBuffer::QueryInterface", "IDirectSoundBuffer::AddRef", "IDirectSoundBuffer::Release",
    "IDirectSoundBuffer::GetCaps", "IDirectSoundBuffer::GetCurrentPosition", "IDirectSoundBuffer::GetFormat",
    "IDirectSoundBuffer::GetVolume", "IDirectSoundBuffer::GetPan", "IDirectSoundBuffer::GetFrequency",
    "IDirectSoundBuffer::GetStatus", "IDirectSoundBuffer::Initialize", "IDirectSoundBuffer::Lock",
    "IDirectSoundBuffer::Play", "IDirectSoundBuffer::SetCurrentPosition", "IDirectSoundBuffer::SetFormat",
    "IDirectSoundBuffer::SetVolume", "IDirectSoundBuffer::SetPan", "IDirectSoundBuffer::SetFrequency",
    "IDirectSoundBuffer::Stop", "IDirectSoundBuffer::Unlock", "IDirectSoundBuffer::Restore",
};

inline constexpr std::size_t SERVICE_COUNT = std::size(SERVICE_NAMES);

// A name's place in the table, or none.
constexpr std::optional<std::size_t> find_service(std::string_view name) {
    for (std::size_t index = 0; index < SERVICE_COUNT; ++index) {
        if (SERVICE_NAMES[index] == name) return index;
    }
    return std::nullopt;
}

// A service of the table, named by a literal where it is called.
class Service {
public:
    // Does not compile for a name outside the table.
    consteval Service(const char* name) : index_(find_service(name).value()) {}

    std::size_t index() const { return index_; }
    std::string_view name() const { return SERVICE_NAMES[index_]; }

private:
    std::size_t index_;
};

} // namespace platform::detail
