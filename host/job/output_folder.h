// The job's output folder: the job replaces only what it wrote there itself, as its
// manifest (.paneljob) records, and a run leaves either every output it writes or none.
// Outputs are written into a staging folder beside them and take their real names only
// when all are complete; an output of an earlier run that this run does not write (the
// frames of a run before a --no-frames run) goes then too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace job {

class OutputFolder {
public:
    // Every output name the job may write; `frames` is a folder of frame_NNNNN.png files.
    static const std::vector<std::string>& output_names();
    static constexpr const char* MANIFEST = ".paneljob";
    static constexpr const char* FRAMES = "frames";
    static constexpr const char* TRACE = "trace.csv";
    static constexpr const char* VIDEO_WEBM = "flight.webm"; // VP9 or AV1
    static constexpr const char* VIDEO_MP4 = "flight.mp4";   // H.264
    static constexpr const char* PAGE = "index.html";
    static constexpr const char* SOUND = "alert.wav";
    static constexpr const char* ANIMATION = "animation.png";
    static constexpr const char* POSTER = "poster.png"; // the video's opening picture

    // Claims the folder for a run writing `outputs` (a subset of output_names()). Throws
    // std::runtime_error naming every path the job did not write that it would replace;
    // then nothing in the folder is touched.
    OutputFolder(const std::filesystem::path& folder, std::vector<std::string> outputs);
    // Removes the staging folder with whatever was not committed.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where an output is written until commit.
    std::filesystem::path staged(const std::string& name) const { return staging_ / name; }
    // Gives every output its real name and retires the earlier run's other outputs.
    void commit();

private:
    // Refuses when an output this run writes would replace what the job did not write;
    // forgets earlier outputs that are no longer as the job left them.
    void claim();

    std::filesystem::path folder_;
    std::vector<std::string> outputs_;
    std::vector<std::string> owned_; // what the manifest says an earlier run wrote
    std::filesystem::path staging_;
};

} // namespace job
