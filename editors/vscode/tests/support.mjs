// What the extension's tests share: the CMake build folder that the
// extension was built from (TAVRIN_BUILD_DIR), the built .vsix and its files,
// the grammar's own classification of lines, and VS Code's TextMate engine.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateRawSync } from "node:zlib";

const require = createRequire(import.meta.url);
export const extensionDir = dirname(dirname(fileURLToPath(import.meta.url)));
export const repoDir = dirname(dirname(extensionDir));

export function buildDir() {
  const dir = process.env.TAVRIN_BUILD_DIR;
  if (!dir) throw new Error("TAVRIN_BUILD_DIR must name the CMake build folder the extension was built from");
  return dir;
}

// The .vsix that tavrin_build_vscode wrote (scripts/common.sh).
export function vsixPath() {
  const out = join(repoDir, "build", "vscode");
  const found = readdirSync(out).filter((name) => name.endsWith(".vsix"));
  if (found.length !== 1) throw new Error(`expected one .vsix in ${out}, found ${found.join(", ")}`);
  return join(out, found[0]);
}

// The files of a zip archive (a .vsix is one), by name, read from its
// central directory; stored or deflated entries.
export function readZip(path) {
  const zip = readFileSync(path);
  let end = zip.length - 22;
  while (end >= 0 && zip.readUInt32LE(end) !== 0x06054b50) --end;
  if (end < 0) throw new Error(`${path} is not a zip archive`);
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const files = new Map();
  for (let i = 0; i < count; ++i) {
    if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error(`${path}: broken central directory`);
    const method = zip.readUInt16LE(at + 10);
    const size = zip.readUInt32LE(at + 20);
    const nameLength = zip.readUInt16LE(at + 28);
    const extraLength = zip.readUInt16LE(at + 30);
    const commentLength = zip.readUInt16LE(at + 32);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.toString("utf8", at + 46, at + 46 + nameLength);
    const data = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const raw = zip.subarray(data, data + size);
    files.set(name, method === 0 ? raw : inflateRawSync(raw));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return files;
}

// How the grammar classifies each line of the bytes: [{ text, words:
// [[start, length, scope]] }], lines as the assembler cuts them.
export function classifyLines(bytes) {
  const output = execFileSync(join(buildDir(), "tests", "editors", "classify_lines"), {
    input: bytes,
    maxBuffer: 64 << 20,
  });
  return JSON.parse(output.toString("utf8"));
}

// The grammar and language configuration as the build writes them now.
export function writtenLanguageFiles(folder) {
  execFileSync(join(buildDir(), "editors", "write_editor_language"), [folder]);
  return {
    grammar: readFileSync(join(folder, "tavrin.tmLanguage.json"), "utf8"),
    configuration: readFileSync(join(folder, "language-configuration.json"), "utf8"),
  };
}

// A TextMate grammar loaded into VS Code's own engine.
export async function loadTextMateGrammar(grammarText) {
  const textmate = require("vscode-textmate");
  const oniguruma = require("vscode-oniguruma");
  const wasm = readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm"));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === "source.tavrin" ? textmate.parseRawGrammar(grammarText, "tavrin.tmLanguage.json") : null,
  });
  const grammar = await registry.loadGrammar("source.tavrin");
  return {
    // The scope of each character of each line (null where no word is), as
    // VS Code colours them, the lines tokenized in order.
    scopesOfLines(lines) {
      let state = textmate.INITIAL;
      return lines.map((line) => {
        const result = grammar.tokenizeLine(line, state);
        state = result.ruleStack;
        const scopes = new Array(line.length).fill(null);
        for (const token of result.tokens) {
          const innermost = token.scopes.length > 1 ? token.scopes[token.scopes.length - 1] : null;
          for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); ++i) scopes[i] = innermost;
        }
        return scopes;
      });
    },
  };
}

// The scope of each character of a classified line.
export function scopesOfWords(line) {
  const scopes = new Array(line.text.length).fill(null);
  for (const [start, length, scope] of line.words) scopes.fill(scope, start, start + length);
  return scopes;
}

// "LDAU 5" with its scopes as readable runs: "LDAU=keyword… 5=constant…".
export function describe(text, scopes) {
  const runs = [];
  for (let i = 0; i < text.length; ) {
    let j = i;
    while (j < text.length && scopes[j] === scopes[i]) ++j;
    runs.push(`${JSON.stringify(text.slice(i, j))}=${scopes[i] ?? "-"}`);
    i = j;
  }
  return runs.join(" ");
}
