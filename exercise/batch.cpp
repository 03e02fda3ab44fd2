/*
 * Checks submitted files against one exercise, either one after another on the calling thread or
 * on a pool of worker threads. CheckFile reads a file and passes its bytes to CheckSource; a read
 * failure becomes a result in which every test fails. CheckFileOrTellWhyNot turns an exception
 * into that file's failure. With threads, workers take file indices from a shared atomic counter
 * and store each result in its own slot under a mutex, while the calling thread waits slot by slot
 * so the callback sees results in file order.
 */
#include "exercise/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "session/source_file.h"

namespace tavrin::exercise {

SubmissionResult CheckFile(const Exercise& exercise, const std::string& path) {
    const SourceRead source = ReadSourceFile(path);
    SubmissionResult result =
        source.bytes ? CheckSource(exercise, *source.bytes)
                     : FailEveryTest(exercise, "cannot read the file: " + source.error);
    // The path is set on both the checked result and the read-failure result, so each result names
    // its file.
    result.file = path;
    return result;
}

namespace {

// On a worker thread nothing may escape: whatever goes wrong with one file
// (no memory for it, say) is that file's failure, and the others go on.
SubmissionResult CheckFileOrTellWhyNot(const Exercise& exercise, const std::string& path) {
    try {
        return CheckFile(exercise, path);
    } catch (const std::exception& error) {
        SubmissionResult result =
            FailEveryTest(exercise, std::string("internal error: ") + error.what());
        result.file = path;
        return result;
    }
}

// One file after the other on the calling thread.
std::vector<SubmissionResult> CheckOneByOne(
    const Exercise& exercise, const std::vector<std::string>& paths,
    const std::function<void(const SubmissionResult&)>& inOrder) {
    std::vector<SubmissionResult> results;
    results.reserve(paths.size());
    for (const std::string& path : paths) {
        results.push_back(CheckFileOrTellWhyNot(exercise, path));
        // On this path the callback gets each result right after it is checked.
        if (inOrder) inOrder(results.back());
    }
    return results;
}

}  // namespace

std::vector<SubmissionResult> CheckFiles(
    const Exercise& exercise, const std::vector<std::string>& paths, unsigned jobs,
    const std::function<void(const SubmissionResult&)>& inOrder) {
#ifdef __EMSCRIPTEN__
    // The WebAssembly build (the runner under Node) has no threads.
    static_cast<void>(jobs);
    return CheckOneByOne(exercise, paths, inOrder);
#else
    // A jobs value of 0 goes this way too and starts no threads.
    if (jobs <= 1) return CheckOneByOne(exercise, paths, inOrder);
    // One slot per path, indexed like paths. Each slot is filled once, by the worker that claimed
    // that index, so results land at their file's position whatever order they finish in.
    std::vector<std::optional<SubmissionResult> > done(paths.size());
    // fetch_add gives each index to exactly one worker; an index at or past paths.size() ends that
    // worker's loop.
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    {
        // The jthreads join when this block ends, so no worker still runs when done is read below.
        std::vector<std::jthread> workers;
        // Never more workers than files, and at least one: jobs 8 with 3 paths starts 3 workers;
        // with 0 paths it starts 1, which finds nothing to claim.
        const std::size_t count =
            std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(paths.size(), 1));
        for (std::size_t i = 0; i < count; ++i) {
            workers.emplace_back([&] {
                for (std::size_t index; (index = next.fetch_add(1)) < paths.size();) {
                    SubmissionResult result = CheckFileOrTellWhyNot(exercise, paths[index]);
                    {
                        std::lock_guard lock(mutex);
                        done[index] = std::move(result);
                    }
                    // The waiter re-checks its own slot under the mutex, so a notification for
                    // some other slot just sends it back to waiting.
                    finished.notify_all();
                }
            });
        }
        // If file 2 finishes before file 0, its result waits in done until files 0 and 1 have been
        // handed on.
        for (std::size_t index = 0; index < paths.size(); ++index) {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return done[index].has_value(); });
            lock.unlock();
            // Each slot is written once, before the notification that let us here.
            if (inOrder) inOrder(*done[index]);
        }
    }
    std::vector<SubmissionResult> results;
    results.reserve(done.size());
    // Every slot holds a value here, because the loop above waited for each one.
    for (auto& result : done) results.push_back(std::move(*result));
    return results;
#endif
}

}  // namespace tavrin::exercise
