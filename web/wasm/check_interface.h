// The interface of the tavrin_check module as the page's check worker sees it:
// the C functions it calls. The build writes their TypeScript declarations
// from this header (web/interface/write_module_interface.cpp) and hands the
// export list to the linker. Both answer JSON in UTF-8 (check_exports.cpp).
#pragma once

#include <type_traits>

// EXPORT(name, type with the parameters' names, which the page's declarations
// take over).
#define TAVRIN_CHECK_EXPORTS(EXPORT)                                                               \
    EXPORT(tavrin_exercise_parse, const char*(const char* text, int length, const char* fileName)) \
    EXPORT(tavrin_exercise_check,                                                                  \
           const char*(const char* exercise, int exerciseLength, const char* fileName,             \
                       const char* source, int sourceLength))

// Declared here, so that a definition of another type does not compile.
#define TAVRIN_DECLARE_EXPORT(name, type) std::type_identity_t<type> name;
extern "C" {
TAVRIN_CHECK_EXPORTS(TAVRIN_DECLARE_EXPORT)
}
#undef TAVRIN_DECLARE_EXPORT
