// A source file as the editor holds it: one text line per source line (one
// character per byte), and the bytes that ended each line, so that a file
// comes back byte for byte when it is saved unchanged.
import type { ChangeSet, Text } from "@codemirror/state";
import type { Grammar } from "./grammar";

// A CR that ends no line is an ordinary character to the assembler; the
// editor would break the line there, so it shows this sign instead.
export const LONE_CR = "\u240d";

export interface SourceLines {
  lines: string[];
  // ends[i] ends lines[i] ("\n", "\r\n", "\n\r" or "\r\n\r"); the last line
  // has none.
  ends: string[];
}

const latin1 = (bytes: Uint8Array, start: number, length: number) => {
  let text = "";
  for (let i = start; i < start + length; ++i) text += String.fromCharCode(bytes[i]);
  return text;
};

// Cut where the assembler sees line ends, so that the line numbers are its.
export function splitSource(grammar: Grammar, bytes: Uint8Array): SourceLines {
  const source: SourceLines = { lines: [], ends: [] };
  for (const span of grammar.splitLines(bytes)) {
    source.lines.push(latin1(bytes, span.start, span.length).replaceAll("\r", LONE_CR));
    if (span.endLength > 0) source.ends.push(latin1(bytes, span.start + span.length, span.endLength));
  }
  return source;
}

// The line end that a new line gets: the file's first one, or LF.
export const defaultLineEnd = (ends: readonly string[]) => ends[0] ?? "\n";

// A character that no source byte can stand for; line and column 1-based.
export interface Unencodable {
  line: number;
  column: number;
  character: string;
}

// The bytes of the lines with their ends, or the first character that has none.
export function joinSource(doc: Text, ends: readonly string[], newEnd: string): Uint8Array | Unencodable {
  const bytes: number[] = [];
  for (let n = 1; n <= doc.lines; ++n) {
    const text = doc.line(n).text;
    for (let c = 0; c < text.length; ++c) {
      const code = text.charCodeAt(c);
      if (text[c] === LONE_CR) bytes.push(13);
      else if (code <= 0xff) bytes.push(code);
      else return { line: n, column: c + 1, character: String.fromCodePoint(text.codePointAt(c)!) };
    }
    if (n < doc.lines) for (const ch of ends[n - 1] ?? newEnd) bytes.push(ch.charCodeAt(0));
  }
  return Uint8Array.from(bytes);
}

// The line ends after an edit. A line broken in two keeps its end on the
// second half and the first half gets `fresh`; lines joined keep the end of
// the last of them; every other line keeps its own.
export function mapLineEnds(ends: readonly string[], changes: ChangeSet, oldDoc: Text, fresh: string): string[] {
  const mapped: string[] = [];
  let next = 1; // the first old line whose end is not yet placed
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    const first = oldDoc.lineAt(fromA).number;
    const last = oldDoc.lineAt(toA).number;
    for (; next < first; ++next) mapped.push(ends[next - 1]);
    for (let i = 1; i < inserted.lines; ++i) mapped.push(fresh);
    next = last;
  });
  for (; next < oldDoc.lines; ++next) mapped.push(ends[next - 1]);
  return mapped;
}
