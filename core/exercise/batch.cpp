/*
 * Checks submission files against an exercise, either one file or many in parallel. ReadSource
 * turns a path into the file's text or a short error, and CheckFile grades that text with
 * CheckSource; when the file could not be read, it fails every test with the error. CheckFiles
 * shares the paths among worker threads that take indices from one atomic counter. Meanwhile the
 * calling thread hands each result to the callback strictly in path order, as soon as that result
 * is ready.
 */
#include "core/exercise/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace tavrin::exercise {

namespace {

// Far beyond any program the 1024-record memory can hold.
constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;

// Either text holds the whole file, or error holds the reason it could not be read.
struct Source {
    std::optional<std::string> text;
    std::string error;
};

Source ReadSource(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {std::nullopt, "cannot read the file"};
    if (std::filesystem::file_size(path, error) > kMaxSourceBytes)
        return {std::nullopt, "not a program (larger than 16 MiB)"};
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return {std::nullopt, "cannot read the file"};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {std::nullopt, "cannot read the file"};
    return {std::move(text), {}};
}

}  // namespace

SubmissionResult CheckFile(const Exercise& exercise, const std::string& path) {
    const Source source = ReadSource(path);
    SubmissionResult result =
        source.text ? CheckSource(exercise, *source.text) : FailEveryTest(exercise, source.error);
    result.file = path;
    return result;
}

std::vector<SubmissionResult> CheckFiles(
    const Exercise& exercise, const std::vector<std::string>& paths, unsigned jobs,
    const std::function<void(const SubmissionResult&)>& inOrder) {
    std::vector<std::optional<SubmissionResult>> done(paths.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    {
        std::vector<std::jthread> workers;
        // At least one worker and never more than there are paths: jobs 8 with 3 paths starts 3
        // workers, jobs 0 starts 1, and an empty path list still starts 1 that finds nothing to
        // do.
        const std::size_t count =
            std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(paths.size(), 1));
        for (std::size_t i = 0; i < count; ++i) {
            workers.emplace_back([&] {
                for (std::size_t index; (index = next.fetch_add(1)) < paths.size();) {
                    SubmissionResult result = CheckFile(exercise, paths[index]);
                    {
                        std::lock_guard lock(mutex);
                        done[index] = std::move(result);
                    }
                    finished.notify_all();
                }
            });
        }
        for (std::size_t index = 0; index < paths.size(); ++index) {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return done[index].has_value(); });
            lock.unlock();
            // Each slot is written once, before the notification that let us here.
            if (inOrder) inOrder(*done[index]);
        }
    }
    // Every worker has been joined when the block above closes, so every slot holds a value here.
    std::vector<SubmissionResult> results;
    results.reserve(done.size());
    for (auto& result : done) results.push_back(std::move(*result));
    return results;
}

}  // namespace tavrin::exercise
