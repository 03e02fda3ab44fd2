// The source file: the command-line argument, the file dialog's filter, reading
// the file whole, and the name shown after "Programmed: ".
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>

#include "session/source_file.h"

namespace tavrin {

// Shown as "*.TXT, *.ASM"; matches .txt and .asm in any letter case.
inline constexpr const char* kSourceFilter = "*.TXT, *.ASM (*.[tT][xX][tT] *.[aA][sS][mM])";
inline constexpr const char* kSourceFilterName = "*.TXT, *.ASM";
bool MatchesSourceFilter(const QString& fileName);

// The first argument after the program name when it names an existing file
// that is not a folder; else the empty text.
QString ArgumentSourceFile(const QStringList& arguments);

// The whole file as bytes through the session's one reader, or nullopt when
// it cannot be read (see ReadSourceFile of session/source_file.h).
std::optional<std::string> ReadSourceFile(const QString& path);

// The text after the last "\" or "/", surrounding double quotes dropped.
QString FilePart(const QString& name);

}  // namespace tavrin
