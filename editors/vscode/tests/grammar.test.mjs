// The generated TextMate grammar, run in VS Code's own engine, gives every
// character the scope of the word class that the assembler's grammar
// (ClassifySourceLine) gives it, and the language configuration's word
// pattern and comment fit the same grammar.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { before, test } from "node:test";
import {
  classifyLines,
  describe,
  loadTextMateGrammar,
  repoDir,
  scopesOfWords,
  writtenLanguageFiles,
} from "./support.mjs";

// Lines where a regular expression could part from the grammar: each
// statement form, operands of each kind, numbers at their edges, letter case,
// separators, comments, blanks, 8-bit characters.
const TRICKY_LINES = [
  "loop:",
  "  loop2:   # a comment after a label",
  "my label:",
  ":",
  "JMP x = 3",
  "LDAU 5:",
  "JMP loop",
  "jmp   loop   extra",
  "JMP 12",
  "JMP $",
  "jz %",
  "CALL sub;RET;ret 5",
  "LDAU 5",
  "ldau $FF",
  "LDAU %101",
  "LDAU %102",
  "LDAU $g",
  "LDAU -5",
  "LDAU 5x",
  "LDAU x",
  "LdAd count",
  "IN",
  "IN x",
  "STOP",
  "NOT 1",
  "RETN 2",
  "IF 3",
  "IFN 3; IN; INX",
  "CONST max 10",
  "const max %11",
  "CONST",
  "CONST a",
  "CONST a b c",
  "CONST a $",
  "CONSTX a 1",
  "x = 5",
  "x=-5",
  "y = +$1F",
  "y = -",
  "z = 12abc",
  "w = 5 = 6",
  " = 5",
  "a b = 3",
  "x = ;LDAU 1",
  "foo bar",
  "FOO 1; LDAU 2",
  "LDAU 1 ; ; LDAU 2",
  ";;;",
  "# only a comment",
  "LDAU 1#no blank",
  "LDAU 1;#",
  "CONST#c",
  "\tLDAU\t7\t",
  "LDAUX 5",
  "café = 3",
  "LDAU é",
  "JMP ünter",
  "",
];

function exampleFiles() {
  const files = [];
  for (const dir of ["examples", "examples/exercises"]) {
    for (const name of readdirSync(join(repoDir, dir)).sort())
      if (name.endsWith(".asm")) files.push(join(repoDir, dir, name));
  }
  return files;
}

let grammarFiles;
let grammar;

before(async () => {
  grammarFiles = writtenLanguageFiles(mkdtempSync(join(tmpdir(), "tavrin-grammar-")));
  grammar = await loadTextMateGrammar(grammarFiles.grammar);
});

function assertSameScopes(lines, where) {
  const actual = grammar.scopesOfLines(lines.map((line) => line.text));
  lines.forEach((line, i) => {
    const expected = scopesOfWords(line);
    assert.equal(
      describe(line.text, actual[i]),
      describe(line.text, expected),
      `${where}, line ${i + 1}: the TextMate grammar (actual) and the assembler's grammar (expected) differ`,
    );
  });
}

test("the tricky lines get the assembler's classes", () => {
  const lines = classifyLines(Buffer.from(TRICKY_LINES.join("\n"), "latin1"));
  assert.equal(lines.length, TRICKY_LINES.length);
  assertSameScopes(lines, "tricky lines");
});

test("every example program gets the assembler's classes", () => {
  const files = exampleFiles();
  assert.ok(files.length >= 10, `examples found: ${files.length}`);
  for (const file of files) assertSameScopes(classifyLines(readFileSync(file)), file);
});

test("the word pattern takes each name, mnemonic and number of the examples whole", () => {
  const { wordPattern } = JSON.parse(grammarFiles.configuration);
  // As VS Code reads it: a JavaScript expression, searched from a position.
  const pattern = new RegExp(wordPattern, "y");
  let checked = 0;
  for (const file of exampleFiles()) {
    for (const line of classifyLines(readFileSync(file))) {
      for (const [start, length, scope] of line.words) {
        if (scope.startsWith("comment.")) continue;
        let word = line.text.slice(start, start + length);
        if (word.endsWith(":")) word = word.slice(0, -1); // a label definition's mark
        pattern.lastIndex = start;
        const match = pattern.exec(line.text);
        assert.equal(match?.[0], word, `${file}: "${line.text}" at ${start}`);
        ++checked;
      }
    }
  }
  assert.ok(checked > 100, `words checked: ${checked}`);
});

test("the line comment makes a whole line a comment for the assembler", () => {
  const { comments } = JSON.parse(grammarFiles.configuration);
  const commented = `${comments.lineComment} LDAU 5; x = 3: CONST a 1`;
  const [line] = classifyLines(Buffer.from(commented, "latin1"));
  assert.deepEqual(line.words, [[0, commented.length, "comment.line.tavrin"]]);
});
