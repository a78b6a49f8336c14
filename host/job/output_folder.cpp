#include "output_folder.h"

#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>

namespace job {

namespace fs = std::filesystem;

namespace {

constexpr char MANIFEST_HEADER[] = "paneljob outputs";
constexpr std::size_t MAX_MANIFEST_BYTES = 4096;

bool listed(const std::vector<std::string>& names, const std::string& name) { return std::ranges::find(names, name) != names.end(); }

// The manifest's output names, or nothing when there is none; throws when something else
// stands under its name.
std::vector<std::string> read_manifest(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return {};
    std::string content;
    try {
        content = host::read_input_file(path.string(), MAX_MANIFEST_BYTES);
    } catch (const host::InputError& problem) {
        throw std::runtime_error(path.string() + " " + problem.what() + ": it is not paneljob's record of its outputs");
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) names.push_back(content.substr(start, end - start));
    if (names.empty() || names.front() != MANIFEST_HEADER) {
        throw std::runtime_error(path.string() + " is not paneljob's record of its outputs: move it away or choose another output folder");
    }
    names.erase(names.begin());
    std::erase_if(names, [](const std::string& name) { return !listed(OutputFolder::output_names(), name); });
    return names;
}

// Whether an output standing at `path` is one the job wrote: a regular file, or for the
// frames a folder of nothing but frame pictures.
bool looks_written_by_the_job(const fs::path& path, const std::string& name) {
    const fs::file_status status = fs::symlink_status(path);
    if (name != OutputFolder::FRAMES) return fs::is_regular_file(status);
    if (!fs::is_directory(status)) return false;
    static const std::regex FRAME_NAME("frame_[0-9]{5,}\\.png");
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        if (!entry.is_regular_file() || entry.is_symlink() || !std::regex_match(entry.path().filename().string(), FRAME_NAME)) return false;
    }
    return true;
}

void write_manifest(const fs::path& staging, const fs::path& path, const std::vector<std::string>& names) {
    const fs::path draft = staging / OutputFolder::MANIFEST;
    {
        std::ofstream out(draft, std::ios::trunc);
        out << MANIFEST_HEADER << '\n';
        for (const std::string& name : names) out << name << '\n';
        out.close();
        if (!out) throw std::runtime_error(draft.string() + ": cannot be written: " + std::strerror(errno));
    }
    fs::rename(draft, path);
}

} // namespace

const std::vector<std::string>& OutputFolder::output_names() {
    // animation.html opened the animation of earlier versions; it stays listed so that an
    // earlier run's copy is retired with the rest.
    static const std::vector<std::string> names = {FRAMES, TRACE, VIDEO_WEBM, VIDEO_MP4, POSTER, PAGE, SOUND, ANIMATION, "animation.html"};
    return names;
}

OutputFolder::OutputFolder(const fs::path& folder, std::vector<std::string> outputs) : folder_(folder), outputs_(std::move(outputs)) {
    fs::create_directories(folder_);
    owned_ = read_manifest(folder_ / MANIFEST);
    claim();
    std::string pattern = (folder_ / ".paneljob-staging-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error(folder_.string() + ": cannot be written: " + std::strerror(errno));
    staging_ = pattern;
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    fs::remove_all(staging_, ignored);
}

void OutputFolder::claim() {
    std::string refused;
    for (const std::string& name : output_names()) {
        const fs::path path = folder_ / name;
        if (!fs::exists(fs::symlink_status(path))) continue;
        const bool ours = listed(owned_, name) && looks_written_by_the_job(path, name);
        if (listed(outputs_, name) && !ours) refused += "\n  " + fs::absolute(path).string();
        // An earlier output someone has changed since is no longer ours to retire.
        if (!ours) std::erase(owned_, name);
    }
    if (!refused.empty()) {
        throw std::runtime_error("the output folder holds what paneljob did not write; it is left untouched:" + refused +
                                 "\nmove these away or choose another output folder");
    }
}

void OutputFolder::commit() {
    claim(); // again: the folder may have changed while the job ran
    const fs::path retired = staging_ / ".retired";
    fs::create_directory(retired);
    // The manifest names old and new outputs while they change places, so an interrupted
    // commit never leaves an output of ours unclaimed.
    std::vector<std::string> both = owned_;
    for (const std::string& name : outputs_) {
        if (!listed(both, name)) both.push_back(name);
    }
    write_manifest(staging_, folder_ / MANIFEST, both);
    for (const std::string& name : owned_) {
        if (fs::exists(fs::symlink_status(folder_ / name))) fs::rename(folder_ / name, retired / name);
    }
    for (const std::string& name : outputs_) fs::rename(staged(name), folder_ / name);
    write_manifest(staging_, folder_ / MANIFEST, outputs_);
}

} // namespace job
