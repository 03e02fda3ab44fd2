// Checks many submitted files against one exercise on several threads, for
// grading a whole class at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exercise/checker.h"

namespace tavrin::exercise {

// Reads and checks one file; a file that cannot be read fails every test
// with the reason.
SubmissionResult CheckFile(const Exercise& exercise, const std::string& path);

// Checks every file with up to `jobs` files at a time (at least one) and hands
// each result to inOrder on the calling thread, in the order of the files, as
// soon as it and all before it are done. Returns every result in that order.
std::vector<SubmissionResult> CheckFiles(
    const Exercise& exercise, const std::vector<std::string>& paths, unsigned jobs,
    const std::function<void(const SubmissionResult&)>& inOrder = {});

}  // namespace tavrin::exercise
