/*
 * Names each halt kind for messages and exercise files, and sums the points of an exercise's
 * tests.
 */
#include "exercise/exercise.h"

namespace tavrin::exercise {

std::string_view HaltName(Halt halt) {
    switch (halt) {
        case Halt::Stop:
            return "stop";
        case Halt::Fault:
            return "fault";
        case Halt::Limit:
            return "limit";
    }
    // Reached only by a value outside the three enumerators, which then reads as stop.
    return "stop";
}

std::int64_t Exercise::MaxPoints() const {
    std::int64_t total = 0;
    for (const TestCase& test : tests) total += test.points;
    return total;
}

}  // namespace tavrin::exercise
