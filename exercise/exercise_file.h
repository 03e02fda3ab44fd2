// Reads an exercise file: TOML with a title, an optional description and step
// limit, and one or more [[test]] tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exercise/exercise.h"

namespace tavrin::exercise {

struct LoadedExercise {
    std::optional<Exercise> exercise;
    // When refused: one line per problem, "<file>:<line>: <key>: <problem>",
    // in line order.
    std::string error;
};

// fileName only names the file in the messages.
LoadedExercise ParseExercise(std::string_view text, std::string_view fileName);

LoadedExercise LoadExerciseFile(const std::string& path);

}  // namespace tavrin::exercise
